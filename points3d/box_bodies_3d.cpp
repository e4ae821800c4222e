#include "points3d/box_bodies_3d.h"

#include "platform/graph.h"
#include "platform/runtime.h"

namespace box_bodies_3d {

void Setup(State& s) {
  OpenGraphWindow(3, 4, "DRAMELKO");
  s.page = 0;
  SeedRandomFromClock();
  ClearBoxBody(s.body);
  StartFlyCamera(s.camera, kCamera);
  BoxPreset(s.body);
}

void DrawBox(const State& s) {
  SetDrawColor(ColorFromRGB(255, 128, 128));
  const FlyCamera& c = s.camera;
  constexpr double h = kBoxEdge;
  // The square at z = -h, then the one at z = +h, each from (-h, -h) round to (-h, -h) again.
  for (double z : {-h, h}) {
    Line3D(c, -h, -h, z, -h, h, z);
    Line3D(c, -h, h, z, h, h, z);
    Line3D(c, h, h, z, h, -h, z);
    Line3D(c, h, -h, z, -h, -h, z);
  }
  // The four edges along z.
  Line3D(c, -h, -h, -h, -h, -h, h);
  Line3D(c, -h, h, -h, -h, h, h);
  Line3D(c, h, h, -h, h, h, h);
  Line3D(c, h, -h, -h, h, -h, h);
}

void DrawLinks(const State& s) {
  SetDrawColor(ColorFromRGB(144, 238, 144));
  constexpr double k = kBoxDrawScale;
  for (int32_t i = 0; i < s.body.linkCount; ++i) {
    const BoxPoint& a = s.body.points[s.body.links[i].a];
    const BoxPoint& b = s.body.points[s.body.links[i].b];
    Line3D(s.camera, k * a.x, k * a.y, k * a.z, k * b.x, k * b.y, k * b.z);
  }
}

bool Frame(State& s) {
  FlyCameraFrame(s.camera);
  SelectDrawPage(s.page);
  s.page = 1 - s.page;
  ShowPage(s.page);
  ClearWindow();
  BoxStep(s.body);
  DrawBox(s);
  DrawLinks(s);
  if (GetAsyncKeyState(32) < 0) SpacePull(s.body, kPull);
  if (GetAsyncKeyState(27) < 0 || GetAsyncKeyState(13) < 0) {
    PauseMs(kEndPauseMs);
    // Esc decides after the pause: released by then, it changes the body like Enter.
    if (GetAsyncKeyState(27) < 0) return false;
    BoxPreset(s.body);  // the camera keeps its place
  }
  return true;
}

}  // namespace box_bodies_3d

void BoxBodies3D() {
  static box_bodies_3d::State s;
  box_bodies_3d::Setup(s);
  while (box_bodies_3d::Frame(s)) {
  }
  CloseGraphWindow();
  EndProgram();
}
