#include "fluids/fluid_cube_wire.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/fp_env.h"
#include "platform/graph.h"
#include "platform/test_hooks.h"
#include "tests/support/random_input.h"

namespace {

using fluid_cube_wire::State;

TEST(FluidCubeWireMouse, PullBetween4And32PushWithin32NeitherWithBothButtons) {
  struct Case {
    int buttons;
    Vec3 d;      // particle minus mouse point
    Vec3 shift;  // what the mouse stage adds
  };
  const Case cases[] = {
      {1, {5, 0, 0}, {-0.1 * 5 / 25, 0, 0}},
      {1, {0, -31, 0}, {0, 0.1 * 31 / 961, 0}},
      {1, {0, 0, 4}, {0, 0, 0}},  // distance 4: not pulled
      {1, {2, 0, 0}, {0, 0, 0}},
      {1, {32, 0, 0}, {0, 0, 0}},  // distance 32: out of reach
      {2, {0, 0, 0}, {0, 0, 0}},   // pushed by d / 64: nothing at M itself
      {2, {16, 0, 0}, {0.25, 0, 0}},
      {2, {0, -31.5, 0}, {0, -31.5 / 64, 0}},
      {2, {0, 0, 32}, {0, 0, 0}},
      {3, {5, 0, 0}, {0, 0, 0}},  // both buttons: neither pull nor push
      {1 | 8, {5, 0, 0}, {0, 0, 0}},
      {2 | 16, {5, 0, 0}, {0, 0, 0}},
      {0, {5, 0, 0}, {0, 0, 0}},
  };
  auto s = std::make_unique<State>();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "buttons " << c.buttons << " d " << c.d.x << " " << c.d.y << " " << c.d.z);
    s->mouse = {1, 2, 3};
    fluid_cube_wire::ReadMouse(*s, {125, 130, c.buttons});
    const Vec3 m = c.buttons != 0 ? Vec3{125, 120, 100} : Vec3{1, 2, 3};
    EXPECT_EQ(s->mouse.x, m.x);
    EXPECT_EQ(s->mouse.y, m.y);
    EXPECT_EQ(s->mouse.z, m.z);
    FluidParticle<Vec3> p;
    p.pos = m + c.d;
    p.shift = {0, 0, 0};
    fluid_cube_wire::MouseForces(*s, p);
    EXPECT_DOUBLE_EQ(p.shift.x, c.shift.x);
    EXPECT_DOUBLE_EQ(p.shift.y, c.shift.y);
    EXPECT_DOUBLE_EQ(p.shift.z, c.shift.z);
  }
}

class FluidCubeWire : public ::testing::Test {
 protected:
  void SetUp() override {
    testhooks::EnterTestMode();
    s = std::make_unique<State>();
    fluid_cube_wire::Setup(*s);
    // This program keeps the run-time's floating-point traps: its frames must not trip them.
    EnableFloatTraps();
  }
  void TearDown() override {
    MaskFloatTraps();
    testhooks::ClearInput();
    CloseGraphWindow();
  }
  std::unique_ptr<State> s;
};

// Seeded random flying, turning, pulling and pushing with the traps on (set in the fixture): no
// frame ends with a run-time error.
TEST_F(FluidCubeWire, RandomInputNeverTraps) {
  testsupport::RandomInputPlan plan;
  plan.heldKeys = {37, 38, 39, 40, 65, 90};
  plan.buttonSets = {0, 1, 2, 3, 2 | 8, 1 | 16};
  EXPECT_EQ(
      testsupport::RunRandomInput(3, 1200, plan, [this] { return fluid_cube_wire::Frame(*s); }),
      1200);
}

TEST_F(FluidCubeWire, DrawsColouredStreaksInsideTheWhiteCube) {
  ASSERT_TRUE(fluid_cube_wire::Frame(*s));
  const int page = testhooks::DrawPageIndex();
  EXPECT_EQ(testhooks::ShownPageIndex(), 1 - page);
  const Color white = ColorFromRGB(255, 255, 255);
  const Color hues[] = {ColorFromRGB(255, 0, 0), ColorFromRGB(255, 0, 255),
                        ColorFromRGB(0, 0, 255), ColorFromRGB(0, 255, 255),
                        ColorFromRGB(0, 255, 0), ColorFromRGB(255, 255, 0)};
  int whitePixels = 0, huePixels = 0;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      const Color c = testhooks::PageValue(page, x, y);
      whitePixels += c == white;
      for (Color h : hues) huePixels += c == h;
    }
  }
  EXPECT_GT(whitePixels, 1000);  // twelve edges of the cube
  EXPECT_GT(huePixels, 1000);    // 1728 streaks three pixels thick
}

TEST_F(FluidCubeWire, OnlyEscHeldAtTheEndOfAFrameEnds) {
  testhooks::InjectKeyCodes({27, 0, 107});
  EXPECT_TRUE(fluid_cube_wire::Frame(*s));
  EXPECT_TRUE(KeyWaiting());  // the key ring is never read
  testhooks::SetHeldKey(27, true);
  const int16_t page = s->page;
  EXPECT_FALSE(fluid_cube_wire::Frame(*s));
  EXPECT_NE(s->page, page);  // the frame that sees Esc held is still stepped, flipped and drawn
}

TEST_F(FluidCubeWire, RightDragTurnsAndPushesAStillRightClickOnlyPushes) {
  testhooks::InjectMouse(125, 125, 2);
  ASSERT_TRUE(fluid_cube_wire::Frame(*s));
  EXPECT_DOUBLE_EQ(s->camera.yaw, 125.0 / 256);  // first frame: from (0, 0)
  EXPECT_TRUE(s->push);
  EXPECT_EQ(s->mouse.x, 125);
  EXPECT_EQ(s->mouse.y, 125);
  ASSERT_TRUE(fluid_cube_wire::Frame(*s));
  EXPECT_EQ(s->camera.yaw, 0.0);
  EXPECT_TRUE(s->push);
  testhooks::InjectMouse(300, 40, 0);  // released: M stays where it was
  ASSERT_TRUE(fluid_cube_wire::Frame(*s));
  EXPECT_FALSE(s->push);
  EXPECT_EQ(s->mouse.x, 125);
}

TEST_F(FluidCubeWire, LeftButtonPullsOnlyParticlesWithinReachOfTheMousePoint) {
  ASSERT_TRUE(fluid_cube_wire::Frame(*s));
  std::vector<Vec3> still(fluid_cube_wire::kParticles);
  for (int i = 0; i < fluid_cube_wire::kParticles; ++i) still[i] = s->particles[i].shift;
  MaskFloatTraps();
  CloseGraphWindow();
  fluid_cube_wire::Setup(*s);
  EnableFloatTraps();
  testhooks::InjectMouse(125, 125, 1);  // M = (125, 125, 100), in the middle of the block
  ASSERT_TRUE(fluid_cube_wire::Frame(*s));
  int pulled = 0;
  for (int i = 0; i < fluid_cube_wire::kParticles; ++i) {
    const FluidParticle<Vec3>& p = s->particles[i];
    const Vec3 d = p.pos - s->mouse;  // the first step starts at rest: pos is the predicted place
    const double d2 = Dot(d, d);
    const Vec3 change = p.shift - still[i];
    if (d2 <= 16 || d2 >= 1024) {
      EXPECT_NEAR(Length(change), 0.0, 1e-15) << i;
    } else {
      EXPECT_LT(Dot(change, d), 0.0) << i;  // towards M
      EXPECT_NEAR(Length(change), 0.1 / std::sqrt(d2), 1e-12) << i;
      ++pulled;
    }
  }
  EXPECT_GT(pulled, 10);
}

}  // namespace
