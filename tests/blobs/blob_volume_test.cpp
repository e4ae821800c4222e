#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "blobs/blob_volume_gl.h"
#include "blobs/blob_volume_wire.h"
#include "platform/fp_env.h"
#include "platform/gl_api.h"
#include "platform/graph.h"
#include "platform/test_hooks.h"
#include "tests/support/gl_program_test.h"
#include "tests/support/random_input.h"

namespace {

class BlobVolumeGl
    : public testsupport::GLProgramTest<blob_volume_gl::State, blob_volume_gl::Setup> {
 protected:
  void Release(blob_volume_gl::State& st) override {
    DeleteSphereList(st.sphere);
    glu::DeleteQuadric(st.quadric);
  }
};

TEST_F(BlobVolumeGl, BandSpheresInColourOver256InsideTheWhiteCube) {
  ASSERT_TRUE(blob_volume_gl::Frame(*s));
  EXPECT_GT(s->drawn, 2000);
  EXPECT_EQ(s->field.n, 1);
  const testhooks::RgbImage& image = testhooks::LastGLFrame();
  int white = 0, coloured = 0, full = 0, clamped = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = image.At(x, y);
      if (p[0] == 255 && p[1] == 255 && p[2] == 255) {
        ++white;
        continue;
      }
      if (p[0] != 0 || p[1] != 0 || p[2] != 0) ++coloured;
      full += p[0] == 255 || p[1] == 255 || p[2] == 255;
      clamped += p[0] == 254 || p[1] == 254 || p[2] == 254;
    }
  }
  EXPECT_GT(white, 500);      // the cube, drawn with exactly (1, 1, 1)
  EXPECT_GT(coloured, 5000);  // the band
  EXPECT_EQ(full, 0);         // a sphere's clamped 255 reaches OpenGL as 255 / 256
  EXPECT_GT(clamped, 100);
}

TEST_F(BlobVolumeGl, HeldKeysZoomAndTurnFiveAFrameAndTheRightDragOneDegreeAPixel) {
  struct Case {
    int key;
    double distance, yaw;
  };
  const Case cases[] = {{38, 115, 0}, {40, 125, 0}, {37, 120, -5}, {39, 120, 5}, {'A', 120, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    StartOrbitCamera(s->camera, BlobVolumeGlOrbit);
    testhooks::ClearInput();
    testhooks::SetHeldKey(c.key, true);
    ASSERT_TRUE(blob_volume_gl::Frame(*s));
    EXPECT_EQ(s->camera.distance, c.distance);
    EXPECT_EQ(s->camera.yaw, c.yaw);
    EXPECT_EQ(s->camera.pitch, 0);
  }
  StartOrbitCamera(s->camera, BlobVolumeGlOrbit);
  testhooks::ClearInput();
  testhooks::SetHeldKey(38, true);
  for (int f = 0; f < 24; ++f) ASSERT_TRUE(blob_volume_gl::Frame(*s));
  EXPECT_EQ(s->camera.distance, 0);  // no bound
  testhooks::ClearInput();
  StartOrbitCamera(s->camera, BlobVolumeGlOrbit);
  testhooks::InjectMouse(400, 300, 2);  // the first drag jumps from (0, 0)
  ASSERT_TRUE(blob_volume_gl::Frame(*s));
  EXPECT_EQ(s->camera.yaw, 400);
  EXPECT_EQ(s->camera.pitch, 300);
  testhooks::InjectMouse(410, 290, 2 | 8);  // with Shift: no turn
  ASSERT_TRUE(blob_volume_gl::Frame(*s));
  EXPECT_EQ(s->camera.yaw, 400);
}

TEST_F(BlobVolumeGl, OnlyEscHeldAtTheEndOfAFrameEnds) {
  testhooks::InjectKeyCodes({27, 0, 107});  // typed Esc and the close box are never read
  EXPECT_TRUE(blob_volume_gl::Frame(*s));
  EXPECT_TRUE(KeyWaiting());
  testhooks::SetHeldKey(27, true);
  EXPECT_FALSE(blob_volume_gl::Frame(*s));
  EXPECT_EQ(s->field.n, 2);  // the frame that sees Esc is still drawn
}

// The centres of the band's spheres in a frame of the field, where the frame draws them.
std::vector<Vec3> BandCentres(BlobVolumeField field) {
  std::vector<Vec3> centres;
  VoxelPass(field, [&centres](int x, int y, int z, const RatioColorState&) {
    centres.push_back({x - kVoxelShift, y - kVoxelShift, z - kVoxelShift});
  });
  return centres;
}

// Every frame of the program, drawn one after another in its own context as a run draws them, is
// compared with the plain form of the same frame drawn in a fresh context, and leaves OpenGL's
// culling as its guard chose; the guard may cull only when no band sphere reaches the near plane
// OpenGL used for the frame.
TEST_F(BlobVolumeGl, FramesMatchThePlainFormOnBothSidesOfTheCullingGuard) {
  ASSERT_NE(s->sphere.list, 0u);
  testsupport::RandomInputPlan plan;
  plan.heldKeys = {37, 38, 39, 40};
  plan.maxHold = 10;
  testsupport::RunRandomInput(17, 20, plan, [this] { return blob_volume_gl::Frame(*s); });
  testhooks::ClearInput();
  struct View {
    int16_t n;  // the frame counter: the full band at 0, a thin one at 25, after the wrap
    double yaw, pitch, distance;
  };
  // From afar down to among the spheres (distance 8 and 20: the eye inside the grid), the up
  // vector parallel to the view (pitch 90), and no near plane at all (distances 0 and below),
  // in an order where frames that must not cull follow frames that do.
  std::vector<View> views = {{0, 0, 0, 120},      {0, 35, -20, 80},   {25, 200, 120, 60},
                             {0, 90, 45, 40},     {333, 0, 0, 30},    {-32768, 300, 30, 160},
                             {0, 0, 0, 8},        {25, 45, 30, 20},   {0, 120, -60, 15},
                             {-32000, 10, 10, 5}, {0, 0, 90, 120},    {0, 10, 10, 0},
                             {25, 0, 0, -60},     {32767, 60, 5, 400}};
  // The eye on the centre of a band voxel, inside its sphere: culling would open it up.
  const Vec3 voxel = BandCentres(BlobVolumeField{}).back();
  const double radius = Length(voxel), toDegrees = 180 / std::numbers::pi;
  views.push_back({0, std::atan2(-voxel.x, voxel.z) * toDegrees,
                   std::asin(voxel.y / radius) * toDegrees, radius});
  const SphereList listed = s->sphere;
  SphereList plain = listed;
  plain.list = 0;  // gluSphere for every voxel
  plain.cullWhenSafe = false;
  auto prepare = [this](const View& v, const SphereList& sphere) {
    auto st = std::make_unique<blob_volume_gl::State>(*s);
    st->field.n = v.n;
    st->camera.yaw = v.yaw;
    st->camera.pitch = v.pitch;
    st->camera.distance = v.distance;
    st->sphere = sphere;
    return st;
  };
  auto trace = [&views](size_t k) {
    const View& v = views[k];
    return ::testing::Message() << "n " << v.n << " yaw " << v.yaw << " pitch " << v.pitch
                                << " distance " << v.distance;
  };

  // The program's frames, in its own context.
  std::vector<testhooks::RgbImage> frames;
  std::vector<bool> culled;
  for (size_t k = 0; k < views.size(); ++k) {
    SCOPED_TRACE(trace(k));
    auto st = prepare(views[k], listed);
    ASSERT_TRUE(blob_volume_gl::Frame(*st));
    ASSERT_GT(st->drawn, 500);
    frames.push_back(testhooks::LastGLFrame());
    culled.push_back(st->backFacesCulled);
    testsupport::ExpectCullingState(st->backFacesCulled);
    if (st->backFacesCulled) {
      const testsupport::FrameNearPlane plane = testsupport::ReadFrameNearPlane();
      EXPECT_TRUE(plane.usable);
      BlobVolumeField field = s->field;
      field.n = views[k].n;
      for (Vec3 centre : BandCentres(field)) {
        ASSERT_GT(plane.Clearance(centre, blob_volume_gl::kSphereRadius), 0)
            << "culled with the sphere at " << centre.x << ", " << centre.y << ", " << centre.z
            << " on the near plane";
      }
    }
  }

  // The plain form of each frame, each in a context no frame has drawn in before.
  for (size_t k = 0; k < views.size(); ++k) {
    SCOPED_TRACE(trace(k));
    testsupport::OpenFreshGLWindow();
    auto st = prepare(views[k], plain);
    ASSERT_TRUE(blob_volume_gl::Frame(*st));
    ASSERT_FALSE(st->backFacesCulled);
    testsupport::ExpectSameFrame(frames[k], testhooks::LastGLFrame());
  }
  const testsupport::CullingTally tally = testsupport::TallyCulling(culled);
  EXPECT_GE(tally.culled, 7);
  EXPECT_GE(tally.whole, 5);
  // Culling left on from the frame before shows only in a frame that must not cull.
  EXPECT_GE(tally.culledThenWhole, 3);
}

// The guard of the band takes the box of every voxel centre the grid has. Over oblique views that
// bring the near plane onto the grid from every side, the box passes exactly when every voxel's
// sphere does: its corners decide, whichever of them lies nearest the eye.
TEST(BandGuard, GridCornersDecideForEveryVoxelInObliqueViews) {
  const Vec3 lo{-kVoxelShift, -kVoxelShift, -kVoxelShift};
  const Vec3 hi{kVoxelSize - 1 - kVoxelShift, kVoxelSize - 1 - kVoxelShift,
                kVoxelSize - 1 - kVoxelShift};
  const double r = blob_volume_gl::kSphereRadius;
  OrbitCamera camera;
  StartOrbitCamera(camera, BlobVolumeGlOrbit);
  int passed = 0, failed = 0;
  for (double yaw : {20, 70, 110, 160, 200, 250, 290, 340}) {
    for (double pitch : {-60, -25, 30, 65, 150}) {
      for (double distance : {34, 38, 42, 46, 55}) {
        camera.yaw = yaw;
        camera.pitch = pitch;
        camera.distance = distance;
        const NearPlane plane = OrbitNearPlane(camera);
        bool every = true;
        for (int z = 0; z < kVoxelSize && every; ++z) {
          for (int y = 0; y < kVoxelSize && every; ++y) {
            for (int x = 0; x < kVoxelSize && every; ++x) {
              every = SphereBeyondNearPlane(plane,
                                            {x - kVoxelShift, y - kVoxelShift, z - kVoxelShift}, r);
            }
          }
        }
        EXPECT_EQ(BoxOfSpheresBeyondNearPlane(plane, lo, hi, r), every)
            << "yaw " << yaw << " pitch " << pitch << " distance " << distance;
        (every ? passed : failed) += 1;
      }
    }
  }
  EXPECT_GE(passed, 20);
  EXPECT_GE(failed, 20);
}

class BlobVolumeWire : public ::testing::Test {
 protected:
  void SetUp() override {
    testhooks::EnterTestMode();
    s = std::make_unique<blob_volume_wire::State>();
    blob_volume_wire::Setup(*s);
    EnableFloatTraps();  // this program keeps the run-time's traps
  }
  void TearDown() override {
    MaskFloatTraps();
    testhooks::ClearInput();
    CloseGraphWindow();
  }
  std::unique_ptr<blob_volume_wire::State> s;
};

TEST_F(BlobVolumeWire, WireSpheresInPaletteColoursInsideTheWhiteCube) {
  ASSERT_TRUE(blob_volume_wire::Frame(*s));
  EXPECT_GT(s->drawn, 2000);
  const int page = testhooks::DrawPageIndex();
  EXPECT_EQ(testhooks::ShownPageIndex(), 1 - page);
  const Color white = ColorFromRGB(255, 255, 255), black = ColorFromRGB(0, 0, 0);
  int whitePixels = 0, coloured = 0;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      const Color c = testhooks::PageValue(page, x, y);
      whitePixels += c == white;
      coloured += c != white && c != black;
    }
  }
  EXPECT_GT(whitePixels, 1000);  // the cube from (0, 1, 80): its near face fills much of the view
  EXPECT_GT(coloured, 5000);
}

TEST_F(BlobVolumeWire, HeldKeysFlyRightDragTurnsOnlyEscHeldEnds) {
  const Vec3 start = s->camera.position, forward = s->camera.forward;
  testhooks::SetHeldKey(38, true);  // Up: forward by 2.1
  testhooks::InjectKeyCodes({27, 0, 107});
  ASSERT_TRUE(blob_volume_wire::Frame(*s));
  EXPECT_NEAR(s->camera.position.x, start.x + 2.1 * forward.x, 1e-12);
  EXPECT_NEAR(s->camera.position.y, start.y + 2.1 * forward.y, 1e-12);
  EXPECT_NEAR(s->camera.position.z, start.z + 2.1 * forward.z, 1e-12);
  EXPECT_TRUE(KeyWaiting());
  testhooks::ClearInput();
  testhooks::InjectMouse(128, 0, 2);
  ASSERT_TRUE(blob_volume_wire::Frame(*s));
  EXPECT_DOUBLE_EQ(s->camera.yaw, 0.5);  // 256 pixels a radian, from (0, 0)
  testhooks::SetHeldKey(27, true);
  EXPECT_FALSE(blob_volume_wire::Frame(*s));
}

TEST_F(BlobVolumeWire, SeededRandomInputAcrossTheCounterWrapWithTrapsOn) {
  testsupport::RandomInputPlan plan;
  plan.heldKeys = {38, 40, 37, 39, 'A', 'Z'};
  plan.keys = {{'x'}, {13}, {0, 72}};  // typed keys are never read
  s->field.n = 32767 - 600;
  const int frames =
      testsupport::RunRandomInput(2026, 1200, plan, [this] { return blob_volume_wire::Frame(*s); });
  EXPECT_EQ(frames, 1200);
  EXPECT_EQ(s->field.n, -32768 + 599);
}

}  // namespace
