/*
 * Draws the same voxel shell as the OpenGL volume, but with wire spheres and 3-D lines projected
 * through a fly camera onto flipped pages. Each Frame moves the camera first, then draws the band
 * from the current counter, advances it and adds the white cube.
 */
#include "blobs/blob_volume_wire.h"

#include "platform/graph.h"
#include "platform/runtime.h"
#include "water/wire_sphere.h"

namespace blob_volume_wire {

void Setup(State& s) {
  OpenGraphWindow(3, 6, "TRUNDEL");
  s.page = 0;
  StartFlyCamera(s.camera, kCamera);
  s.field = {};
  s.drawn = 0;
}

void DrawBand(State& s) {
  s.drawn = VoxelPass(s.field, [&s](int x, int y, int z, const RatioColorState& c) {
    // The carried components are rounded ties-to-even into integers for ColorFromRGB.
    SetDrawColor(
        ColorFromRGB(RoundComponent(c.red), RoundComponent(c.green), RoundComponent(c.blue)));
    WireSphere(s.camera, {x - kVoxelShift, y - kVoxelShift, z - kVoxelShift}, kSphereRadius,
               kSphereDivisions);
  });
}

void DrawFrameCube(const State& s) {
  SetDrawColor(ColorFromRGB(255, 255, 255));
  for (const auto& edge : kFrameCubeEdges) {
    // Each edge is projected through the camera, from its first corner to its second.
    Line3D(s.camera, FrameCubeCorner(edge[0]), FrameCubeCorner(edge[1]));
  }
}

bool Frame(State& s) {
  FlyCameraFrame(s.camera);
  SelectDrawPage(s.page);
  s.page = static_cast<int16_t>(1 - s.page);
  ShowPage(s.page);
  ClearWindow();
  DrawBand(s);
  s.field.n = NextFrameCount(s.field.n);
  DrawFrameCube(s);
  return GetAsyncKeyState(27) >= 0;  // Esc held at the end of the frame ends the program
}

}  // namespace blob_volume_wire

void BlobVolumeWire() {
  static blob_volume_wire::State s;
  blob_volume_wire::Setup(s);
  while (blob_volume_wire::Frame(s)) {
  }
  CloseGraphWindow();
  EndProgram();
}
