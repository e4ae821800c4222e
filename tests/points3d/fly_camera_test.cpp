#include "points3d/fly_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/graph.h"
#include "platform/test_hooks.h"

namespace {

void ExpectNear4(Vec3 got, Vec3 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 5e-5) << what;
  EXPECT_NEAR(got.y, want.y, 5e-5) << what;
  EXPECT_NEAR(got.z, want.z, 5e-5) << what;
}

struct StartCase {
  const char* program;
  const FlyCameraSettings* settings;
  Vec3 start, position, forward, right, down;
  double step;
  int turnButton;
  double nearPlane;
  bool signedPointer;
};

TEST(StartFlyCamera, SettingsOfTheFivePrograms) {
  const StartCase cases[] = {
      {"box_bodies_3d",
       &BoxBodies3dFly,
       {0, -500, -10},
       {0, 10, -500},
       {0, -0.02, 0.9998},
       {1, 0, 0},
       {0, 0.9998, 0.02},
       1.1,
       1,
       5.0,
       false},
      {"fluid_cube_wire",
       &FluidCubeWireFly,
       {300, 500, -200},
       {300, 200, 500},
       {-0.4867, -0.3244, -0.8111},
       {-0.8575, 0, 0.5145},
       {-0.1669, 0.9459, -0.2782},
       5.5,
       2,
       10.0,
       false},
      {"wave_tank",
       &WaveTankFly,
       {0, 50, 50},
       {0, -50, 50},
       {0, 0.7071, -0.7071},
       {-1, 0, 0},
       {0, 0.7071, 0.7071},
       5.5,
       2,
       5.0,
       true},
      {"wave_sheet_wire",
       &WaveSheetWireFly,
       {0, -500, 0},
       {0, 0, -500},
       {0, 0, 1},
       {1, 0, 0},
       {0, 1, 0},
       2.1,
       1,
       1.0,
       false},
      {"blob_volume_wire",
       &BlobVolumeWireFly,
       {0, 1, 80},
       {0, -80, 1},
       {0, 0.9999, -0.0125},
       {-1, 0, 0},
       {0, 0.0125, 0.9999},
       2.1,
       2,
       2.0,
       true},
  };
  for (const StartCase& c : cases) {
    SCOPED_TRACE(c.program);
    const FlyCameraSettings& settings = *c.settings;
    EXPECT_EQ(settings.startPoint.x, c.start.x);
    EXPECT_EQ(settings.startPoint.y, c.start.y);
    EXPECT_EQ(settings.startPoint.z, c.start.z);
    EXPECT_EQ(settings.step, c.step);
    EXPECT_EQ(settings.turnButton, c.turnButton);
    EXPECT_EQ(settings.nearPlane, c.nearPlane);
    EXPECT_EQ(settings.signedPointer, c.signedPointer);
    FlyCamera cam;
    StartFlyCamera(cam, settings);
    // The camera looks at the origin with the axes of the program's start.
    ExpectNear4(cam.position, c.position, "position");
    ExpectNear4(cam.forward, c.forward, "forward");
    ExpectNear4(cam.right, c.right, "right");
    ExpectNear4(cam.down, c.down, "down");
    EXPECT_DOUBLE_EQ(Length(cam.right), 1.0);
    EXPECT_EQ(cam.step, c.step);
    EXPECT_EQ(cam.turnButton, c.turnButton);
    EXPECT_EQ(cam.nearPlane, c.nearPlane);
    EXPECT_EQ(cam.signedPointer, c.signedPointer);
  }
}

TEST(StartFlyCamera, DegenerateStartsStillGiveUnitOrthogonalAxes) {
  // The origin and a start on the vertical view axis have no horizontal right axis of their own.
  for (Vec3 start : {Vec3{0, 0, 0}, Vec3{0, 0, 40}, Vec3{0, 0, -7}}) {
    FlyCamera cam;
    StartFlyCamera(cam, {start, 1, 1, 1, false});
    for (Vec3 axis : {cam.right, cam.down, cam.forward}) {
      ASSERT_TRUE(std::isfinite(axis.x) && std::isfinite(axis.y) && std::isfinite(axis.z));
      EXPECT_NEAR(Length(axis), 1.0, 1e-15);
    }
    EXPECT_NEAR(Dot(cam.right, cam.forward), 0.0, 1e-15);
  }
}

// A camera at the origin looking along +z with right = +x and down = +y.
FlyCamera AxisCamera(double nearPlane) {
  FlyCamera cam;
  cam.position = {0, 0, 0};
  cam.right = {1, 0, 0};
  cam.down = {0, 1, 0};
  cam.forward = {0, 0, 1};
  cam.nearPlane = nearPlane;
  return cam;
}

struct ProjectCase {
  const char* what;
  Vec3 a, b;
  bool drawn;
  PixelSegment want;
};

TEST(ProjectSegment, NearPlaneCutAndProjectionIn800x600) {
  const ProjectCase cases[] = {
      {"both ends behind the plane", {0, 0, 9.99}, {50, 50, 2}, false, {}},
      // (-30, 0, 0)-(30, 20, 20) is cut at t = 1/2, at (0, 10, 10): x = 399.5 rounds to 400.
      {"first end behind: cut exactly at the plane",
       {-30, 0, 0},
       {30, 20, 20},
       true,
       {400, 699, 999, 699}},
      {"second end behind: cut exactly at the plane",
       {30, 20, 20},
       {-30, 0, 0},
       true,
       {999, 699, 400, 699}},
      // Both ends exactly at depth 10: neither counts as behind, so the segment is drawn.
      {"both ends exactly on the plane", {10, 0, 10}, {-10, 4, 10}, true, {799, 300, 0, 459}},
      {"points on the axis land on the centre",
       {0, 0, 10},
       {0, 0, 1e6},
       true,
       {400, 300, 400, 300}},
      // One end just past the plane and far off the axis: clipped to the window (8-pixel margin).
      {"huge projection is clipped, not wrapped",
       {1e6, 0, 10},
       {0, 0, 100},
       true,
       {807, 300, 400, 300}},
      {"huge diagonal keeps its slope", {-1e6, -1e6, 10}, {1e6, 1e6, 10}, true, {92, -8, 707, 607}},
      {"huge and wholly off the window draws nothing", {1e6, 1e6, 10}, {1e6, 2e6, 10}, false, {}},
  };
  const FlyCamera cam = AxisCamera(10.0);
  for (const ProjectCase& c : cases) {
    SCOPED_TRACE(c.what);
    PixelSegment s;
    ASSERT_EQ(ProjectSegment(cam, c.a, c.b, 799, 599, s), c.drawn);
    if (!c.drawn) continue;
    EXPECT_EQ(s.x1, c.want.x1);
    EXPECT_EQ(s.y1, c.want.y1);
    EXPECT_EQ(s.x2, c.want.x2);
    EXPECT_EQ(s.y2, c.want.y2);
  }
}

TEST(ProjectSegment, AxisPointLandsOnTheCentreOf640x480) {
  FlyCamera cam = AxisCamera(2.0);
  cam.position = {5, -3, 100};
  PixelSegment s;
  ASSERT_TRUE(ProjectSegment(cam, {5, -3, 102}, {5, -3, 5000}, 639, 479, s));
  EXPECT_EQ(s.x1, 320);
  EXPECT_EQ(s.y1, 240);
  EXPECT_EQ(s.x2, 320);
  EXPECT_EQ(s.y2, 240);
}

TEST(TurnFlyCamera, FirstFrameDragJumpsFromTheOrigin) {
  FlyCamera cam;
  StartFlyCamera(cam, {{0, -500, 0}, 2.1, 1, 1.0, false});  // right x, down y, forward z
  TurnFlyCamera(cam, 400, 300, 1);
  EXPECT_DOUBLE_EQ(cam.yaw, 1.5625);
  EXPECT_DOUBLE_EQ(cam.pitch, 1.171875);
  // New forward = sin yaw cos pitch right + sin pitch down + cos yaw cos pitch forward.
  const double sw = std::sin(1.5625), cw = std::cos(1.5625);
  const double sp = std::sin(1.171875), cp = std::cos(1.171875);
  EXPECT_NEAR(cam.forward.x, sw * cp, 1e-15);
  EXPECT_NEAR(cam.forward.y, sp, 1e-15);
  EXPECT_NEAR(cam.forward.z, cw * cp, 1e-15);
  // New right = cos yaw right - sin yaw forward, already of unit length.
  EXPECT_NEAR(cam.right.x, cw, 1e-15);
  EXPECT_NEAR(cam.right.y, 0.0, 1e-15);
  EXPECT_NEAR(cam.right.z, -sw, 1e-15);
  EXPECT_EQ(cam.previousX, 400);
  EXPECT_EQ(cam.previousY, 300);
}

TEST(TurnFlyCamera, OnlyTheTurnButtonAloneTurnsAndLaterDragsUseTheLastFrame) {
  struct Case {
    int turnButton, buttons;
    bool turns;
  };
  const Case cases[] = {
      {2, 2, true},  {2, 2 | 8, false}, {2, 2 | 16, false}, {2, 3, false}, {2, 1, false},
      {2, 0, false}, {1, 1, true},      {1, 1 | 8, false},  {1, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "turn button " << c.turnButton << ", buttons " << c.buttons);
    FlyCamera cam;
    StartFlyCamera(cam, {{300, 500, -200}, 5.5, c.turnButton, 10.0, false});
    const Vec3 forward = cam.forward;
    TurnFlyCamera(cam, 120, 80, c.buttons);
    EXPECT_EQ(cam.yaw != 0 || cam.pitch != 0, c.turns);
    if (!c.turns) {
      EXPECT_NEAR(Length(cam.forward - forward), 0.0, 1e-15);
    }
    // The previous pointer follows the pointer whatever the buttons: a drag now turns by 10 pixels.
    TurnFlyCamera(cam, 130, 80, c.turnButton);
    EXPECT_DOUBLE_EQ(cam.yaw, 10.0 / 256);
    EXPECT_DOUBLE_EQ(cam.pitch, 0.0);
  }
}

TEST(TurnFlyCamera, RightStaysUnitAndDownFollowsOverManyTurns) {
  FlyCamera cam;
  StartFlyCamera(cam, {{0, 1, 80}, 2.1, 2, 2.0, true});
  int x = 0, y = 0;
  for (int frame = 0; frame < 500; ++frame) {
    x += (frame * 37) % 23 - 11;
    y += (frame * 53) % 19 - 9;
    TurnFlyCamera(cam, x, y, 2);
    ASSERT_NEAR(Length(cam.right), 1.0, 1e-15);
    const Vec3 down = Cross(cam.forward, cam.right);
    ASSERT_EQ(cam.down.x, down.x);
    ASSERT_EQ(cam.down.y, down.y);
    ASSERT_EQ(cam.down.z, down.z);
  }
}

TEST(PointerCoordinate, SignedOrUnsigned16Bit) {
  EXPECT_EQ(PointerCoordinate(-5, true), -5);
  EXPECT_EQ(PointerCoordinate(-5, false), 65531);
  EXPECT_EQ(PointerCoordinate(70000, false), 4464);
  EXPECT_EQ(PointerCoordinate(40000, true), 40000 - 65536);
}

// Held keys and drawing go through the window kit.
class FlyCameraWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    testhooks::EnterTestMode();
    OpenGraphWindow(3, 6, "TEST");
  }
  void TearDown() override { CloseGraphWindow(); }
};

TEST_F(FlyCameraWindow, HeldKeysMoveByStepAndAddUp) {
  struct Case {
    std::vector<int> keys;
    double alongForward, alongDown, alongRight;
  };
  const Case cases[] = {
      {{}, 0, 0, 0},       {{38}, 1, 0, 0},          {{40}, -1, 0, 0}, {{38, 40}, 0, 0, 0},
      {{65}, 0, -1, 0},    {{90}, 0, 1, 0},          {{37}, 0, 0, -1}, {{39}, 0, 0, 1},
      {{38, 39}, 1, 0, 1}, {{65, 90, 37}, 0, 0, -1},
  };
  for (const Case& c : cases) {
    FlyCamera cam;
    StartFlyCamera(cam, {{300, 500, -200}, 5.5, 2, 10.0, false});
    const Vec3 start = cam.position;
    testhooks::ClearInput();
    for (int key : c.keys) testhooks::SetHeldKey(key, true);
    MoveFlyCamera(cam);
    const Vec3 moved = cam.position - start;
    SCOPED_TRACE(::testing::Message() << "keys held: " << c.keys.size());
    EXPECT_NEAR(Dot(moved, cam.forward), 5.5 * c.alongForward, 1e-12);
    EXPECT_NEAR(Dot(moved, cam.down), 5.5 * c.alongDown, 1e-12);
    EXPECT_NEAR(Dot(moved, cam.right), 5.5 * c.alongRight, 1e-12);
  }
  testhooks::ClearInput();
}

TEST_F(FlyCameraWindow, Line3DDrawsClippedSegmentsWithoutWrapping) {
  FlyCamera cam = AxisCamera(10.0);
  ClearWindow();
  const int page = testhooks::DrawPageIndex();
  const Color back = testhooks::PageValue(page, 0, 0);
  SetDrawColor(15);
  // From far right of the window (x about 4e7) to the centre: the pixels right of the centre on
  // row 300 are drawn up to the window's edge, nothing left of it.
  Line3D(cam, 1e6, 0, 10, 0, 0, 100);
  EXPECT_EQ(testhooks::PageValue(page, 799, 300), 15u);
  EXPECT_EQ(testhooks::PageValue(page, 600, 300), 15u);
  EXPECT_EQ(testhooks::PageValue(page, 399, 300), back);
  EXPECT_EQ(testhooks::PageValue(page, 0, 300), back);
  // The focal length and the centre are WindowMaxX / 2 and WindowMaxY / 2 (399.5, 299.5), not half
  // the width and height: (1, 1, 10) lands on (439.45, 339.45), not on (440, 340).
  ClearWindow();
  Line3D(cam, 1, 1, 10, 1, 1, 10);
  EXPECT_EQ(testhooks::PageValue(page, 439, 339), 15u);
  EXPECT_EQ(testhooks::PageValue(page, 440, 340), back);
  // Wholly behind the plane: this segment would run from (320, 379) to (444, 344) if it were drawn.
  Line3D(cam, -1, 1, 5, 1, 1, 9);
  EXPECT_EQ(testhooks::PageValue(page, 320, 379), back);
  EXPECT_EQ(testhooks::PageValue(page, 444, 344), back);
}

}  // namespace
