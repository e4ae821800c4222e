// The hanging cord: the start line as drawn, the step on a hand-worked fixture, the fixed nail, the
// end on any key and a long run with the floating-point traps on.
#include "springs/hanging_cord.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/fp_env.h"
#include "platform/graph.h"
#include "platform/test_hooks.h"
#include "tests/support/random_input.h"

namespace hc = hanging_cord;

namespace {

class HangingCordTest : public testing::Test {
 protected:
  void SetUp() override {
    testhooks::EnterTestMode();
    hc::Setup(s);
  }
  void TearDown() override {
    MaskFloatTraps();
    testhooks::ClearInput();
    CloseGraphWindow();
  }
  hc::State s;
};

TEST_F(HangingCordTest, FirstFrameDrawsTheSlantedStartLineFromTheNail) {
  ASSERT_TRUE(hc::Frame(s));
  EXPECT_EQ(testhooks::DrawPageIndex(), 0);
  EXPECT_EQ(testhooks::ShownPageIndex(), 1);
  const auto page = testhooks::ReadPage(0);
  // 50 links, each 1 px across and 2 px down, from (399, 0) (399 = 799 div 2) to (449, 100).
  for (int i = 0; i <= 50; ++i) EXPECT_TRUE(page.Is(399 + i, 2 * i, 255, 255, 255)) << i;
  int white = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) white += page.Is(x, y, 255, 255, 255);
  EXPECT_EQ(white, 101);  // three pixels a link, ends shared
  EXPECT_TRUE(page.Is(400, 0, 0, 0, 0));

  // Later frames show the cord swung down and in from its slanted start.
  for (int f = 0; f < 30; ++f) ASSERT_TRUE(hc::Frame(s));
  const auto later = testhooks::ReadPage(testhooks::DrawPageIndex());
  EXPECT_TRUE(later.Is(399, 0, 255, 255, 255));
  EXPECT_FALSE(later.Is(449, 100, 255, 255, 255));
}

// Points 0..49 hang straight down at rest length 1 and point 50 sits 3 units right of point 49:
// its only link (to 49) pulls (-1, 0) (3 - 1); with gravity f = (-2, 0.1), v = 0.2 f.
// Point 49 feels the mirror pull (2, 0) plus gravity; points 1..48 feel gravity only.
TEST_F(HangingCordTest, StepOnAHandWorkedFixture) {
  for (int i = 0; i < hc::kPoints; ++i) s.cordNow[i] = {0, double(i), 0, 0};
  s.cordNow[50] = {3, 49, 0.5, -1};
  const hc::CordTable before = s.cordNow;
  hc::StepCord(s);

  struct Case {
    int i;
    hc::CordPoint p;
  };
  const Case cases[] = {
      {1, {0, 1.02, 0, 0.02}},
      {48, {0, 48.02, 0, 0.02}},
      {49, {0.4, 49.02, 0.4, 0.02}},
      {50, {3 + 0.4995 - 0.4, 49 - 0.999 + 0.02, 0.4995 - 0.4, -0.999 + 0.02}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.i);
    EXPECT_NEAR(s.cordNow[c.i].x, c.p.x, 1e-12);
    EXPECT_NEAR(s.cordNow[c.i].y, c.p.y, 1e-12);
    EXPECT_NEAR(s.cordNow[c.i].vx, c.p.vx, 1e-12);
    EXPECT_NEAR(s.cordNow[c.i].vy, c.p.vy, 1e-12);
  }
  // The tables traded: the old state is now the one to be overwritten, and in the swap table.
  for (int i = 0; i < hc::kPoints; ++i) {
    EXPECT_EQ(s.cordNext[i].x, before[i].x);
    EXPECT_EQ(s.cordNext[i].vy, before[i].vy);
    EXPECT_EQ(s.cordSwap[i].y, before[i].y);
  }
}

TEST_F(HangingCordTest, LinkOnOnePlaceAddsNothing) {
  for (int i = 0; i < hc::kPoints; ++i) s.cordNow[i] = {0, double(i), 0, 0};
  s.cordNow[50] = s.cordNow[49];
  double fx = 1, fy = 1;
  EnableFloatTraps();
  hc::CordForce(s.cordNow, 50, fx, fy);
  MaskFloatTraps();
  EXPECT_EQ(fx, 0);
  EXPECT_EQ(fy, 0.1);
}

TEST_F(HangingCordTest, NailNeverMovesAndTheCordSwingsDown) {
  for (int f = 0; f < 500; ++f) {
    ASSERT_TRUE(hc::Frame(s));
    for (const hc::CordTable* t : {&s.cordNow, &s.cordNext}) {
      const hc::CordPoint& p = (*t)[0];
      ASSERT_TRUE(p.x == 0 && p.y == 0 && p.vx == 0 && p.vy == 0) << f;
    }
  }
  EXPECT_GT(s.cordNow[50].y, 50);  // hanging, stretched by its own weight
}

TEST_F(HangingCordTest, AnyKeyEndsWithoutBeingTaken) {
  for (auto codes : {std::vector<int>{'a'}, std::vector<int>{0, 107}, std::vector<int>{27}}) {
    testhooks::ClearInput();
    ASSERT_TRUE(hc::Frame(s));
    testhooks::InjectKeyCodes(codes);
    EXPECT_FALSE(hc::Frame(s));
    EXPECT_EQ(NextKey(), codes[0]);
  }
}

TEST(HangingCordProgram, AKeyEndsTheProgramWithExitCodeZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testhooks::EnterTestMode();
        testhooks::InjectKeyCodes({'q'});
        HangingCord();
      },
      testing::ExitedWithCode(0), "");
}

// The cord reads no mouse; a long run under mouse input checks that its own motion never traps.
TEST_F(HangingCordTest, LongRunNeverTrapsAndStaysFinite) {
  EnableFloatTraps();
  testsupport::RandomInputPlan plan;
  const int frames =
      testsupport::RunRandomInput(20261214, 4000, plan, [&] { return hc::Frame(s); });
  MaskFloatTraps();
  EXPECT_EQ(frames, 4000);
  for (const hc::CordPoint& p : s.cordNow)
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.vx));
}

}  // namespace
