// burst_cloud driven headless: the cloud's points and pixels, the page order of the first frames,
// the 167-frame bursts and the end on any key.
#include "points3d/burst_cloud.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/fp_env.h"
#include "platform/graph.h"
#include "platform/test_hooks.h"

namespace bc = burst_cloud;

namespace {

TEST(BurstCloudPoints, PointZeroFallsOnTheAxisAndTheLastLiesJustPastThePole) {
  for (double t : {0.03, 1.5, 4.98}) {
    SCOPED_TRACE(t);
    const bc::CloudPoint p = bc::CloudPosition(0, t);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, t * t / 2);
    EXPECT_EQ(p.z, 5);
    // Point 3500: u = 3501 / 3499, r = sqrt(u^2 - 1) (about 0.0338) times its distance rho from
    // the centre, found from z = rho u + 5.
    const bc::CloudPoint q = bc::CloudPosition(3500, t);
    const double u = 3501.0 / 3499, rho = (q.z - 5) / u;
    ASSERT_GT(rho, 0);
    EXPECT_NEAR(std::hypot(q.x, q.y - t * t / 2) / rho, 0.0338, 5e-5);
    EXPECT_NEAR(std::sqrt(u * u - 1), 0.0338, 5e-5);
    // rho = 4 sqrt(|sin(i sin(0.01 i + 0.0002 t))| t) lies between 0 and 4 sqrt(t): the cloud
    // fills a ball of that radius about its falling centre (a little more only past the pole).
    double farthest = 0;
    for (int i = 0; i <= 3500; ++i) {
      const bc::CloudPoint c = bc::CloudPosition(i, t);
      farthest = std::fmax(farthest, std::hypot(c.x, c.y - t * t / 2, c.z - 5));
    }
    EXPECT_LE(farthest, 4 * std::sqrt(t) * 1.0012);
    EXPECT_GT(farthest, 4 * std::sqrt(t) * 0.99);
  }
}

TEST(BurstCloudPoints, PixelsOnlyInFrontOfTheEyeAndWithin16Bits) {
  struct Case {
    bc::CloudPoint p;
    bool plotted;
    int x, y;
  };
  const double f = 399.5, hx = 399.5, hy = 299.5;
  const Case cases[] = {
      {{0, 0, 5}, true, 400, 300},  // on the axis: (399.5, 299.5) rounded to even
      {{0, 0, 0.001}, true, 400, 300},
      {{1, -1, 4}, true, 499, 200},  // 399.5 + 99.875, 299.5 - 99.875
      {{0, 0, 0}, false, 0, 0},      // in the eye's plane
      {{1, 1, -3}, false, 0, 0},     // behind the eye
      {{1, 0, 0.001}, false, 0, 0},  // x = 399899.5: beyond 16 bits
      {{0, -1, 0.001}, false, 0, 0},
      {{0, 80, 1}, true, 400, 32260},  // 299.5 + 31960 = 32259.5, rounded to even
      {{0, 81.2, 1}, true, 400, 32739},
      {{0, 81.3, 1}, false, 0, 0},  // 32778.85: beyond 16 bits
      {{-82.9, 0, 1}, true, 400 - 33119, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.p.x << " " << c.p.y << " " << c.p.z);
    int x = 0, y = 0;
    ASSERT_EQ(bc::CloudPixel(c.p, f, hx, hy, x, y), c.plotted);
    if (!c.plotted) continue;
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
}

class BurstCloudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testhooks::EnterTestMode();
    s = std::make_unique<bc::State>();
    bc::Setup(*s);
  }
  void TearDown() override {
    testhooks::ClearInput();
    CloseGraphWindow();
  }
  int WhitePixels(int page) {
    const Color white = ColorFromRGB(255, 255, 255);
    int n = 0;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) n += testhooks::PageValue(page, x, y) == white;
    return n;
  }
  std::unique_ptr<bc::State> s;
};

// What the pages hold while the frame pauses, after its page switch and before its clear.
struct PauseView {
  int shown = -1;
  int draw = -1;
  int ms = 0;
  bool point0OnPage0 = false;
  bool page1Blank = false;
};
PauseView seen;

TEST_F(BurstCloudTest, PlotsBeforeThePageSwitchAndClearsAfterThePause) {
  // Point 0 at t = 0.03: (399.5, 299.5 + 399.5 x 0.00045 / 5) rounds to (400, 300).
  testhooks::SetPauseHook([](int ms) {
    seen.ms = ms;
    seen.shown = testhooks::ShownPageIndex();
    seen.draw = testhooks::DrawPageIndex();
    const Color white = ColorFromRGB(255, 255, 255);
    seen.point0OnPage0 = testhooks::PageValue(0, 400, 300) == white;
    seen.page1Blank = true;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) seen.page1Blank &= testhooks::PageValue(1, x, y) == 0;
  });
  // The first frame plots onto page 0 while it is shown, then shows the blank page 1, pauses and
  // clears page 0.
  ASSERT_TRUE(bc::Frame(*s));
  EXPECT_EQ(s->t, 0.03);
  EXPECT_EQ(s->f, 399.5);
  EXPECT_EQ(seen.ms, 10);
  EXPECT_EQ(seen.shown, 1);
  EXPECT_EQ(seen.draw, 0);
  EXPECT_TRUE(seen.point0OnPage0);
  EXPECT_TRUE(seen.page1Blank);
  EXPECT_EQ(WhitePixels(0), 0);
  // The second frame draws page 0 again and shows it whole; page 1 is cleared for the third.
  ASSERT_TRUE(bc::Frame(*s));
  EXPECT_EQ(seen.shown, 0);
  EXPECT_EQ(seen.draw, 1);
  EXPECT_TRUE(seen.point0OnPage0);
  EXPECT_EQ(testhooks::ShownPageIndex(), 0);
  EXPECT_GT(WhitePixels(0), 1000);
  EXPECT_EQ(WhitePixels(1), 0);
}

TEST_F(BurstCloudTest, PointZeroFallsByHalfTheSquareOfTheTime) {
  for (int frame = 1; frame <= 50; ++frame) ASSERT_TRUE(bc::Frame(*s));
  ASSERT_NEAR(s->t, 1.5, 1e-12);
  // y = 299.5 + 399.5 x 1.125 / 5 = 389.3875; the frame's page is the one now shown.
  const int shown = testhooks::ShownPageIndex();
  EXPECT_EQ(testhooks::PageValue(shown, 400, 389), ColorFromRGB(255, 255, 255));
  EXPECT_EQ(testhooks::PageValue(shown, 400, 300), ColorFromRGB(0, 0, 0));
}

TEST_F(BurstCloudTest, BurstsLast167FramesAndThePageIndexRunsOn) {
  EnableFloatTraps();  // every point of two whole bursts, with the traps on
  for (int frame = 1; frame <= 166; ++frame) ASSERT_TRUE(bc::Frame(*s));
  EXPECT_NEAR(s->t, 4.98, 1e-12);
  // Frame 167 reaches t = 5.01, the first value above 5, and starts a new burst at its end.
  ASSERT_TRUE(bc::Frame(*s));
  EXPECT_EQ(s->t, 0);
  EXPECT_EQ(s->page, 1);  // 167 switches from 0
  ASSERT_TRUE(bc::Frame(*s));
  EXPECT_EQ(s->t, 0.03);
  EXPECT_EQ(s->page, 0);
  for (int frame = 2; frame <= 167; ++frame) ASSERT_TRUE(bc::Frame(*s));
  EXPECT_EQ(s->t, 0);
  MaskFloatTraps();
}

TEST_F(BurstCloudTest, AnyKeyEndsAfterTheFrameAndStaysInTheBuffer) {
  for (auto codes : {std::vector<int>{'a'}, std::vector<int>{27}, std::vector<int>{0, 107}}) {
    SCOPED_TRACE(codes[0]);
    testhooks::EnterTestMode();
    bc::Setup(*s);
    ASSERT_TRUE(bc::Frame(*s));
    testhooks::InjectKeyCodes(codes);
    const int page = s->page;
    EXPECT_FALSE(bc::Frame(*s));
    EXPECT_NE(s->page, page);  // the frame ran whole
    EXPECT_EQ(s->t, 0.06);
    EXPECT_TRUE(KeyWaiting());
  }
}

TEST(BurstCloudProgram, AKeyEndsWithExitCodeZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testhooks::EnterTestMode();
        testhooks::InjectKeyCodes({'q'});
        BurstCloud();
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
