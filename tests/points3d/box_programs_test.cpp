// box_bodies_3d and box_bodies_2d driven headless: start state, drawing, keys, pauses, the end, and
// a seeded run of random input with the floating-point traps on.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/fp_env.h"
#include "platform/graph.h"
#include "platform/runtime.h"
#include "platform/test_hooks.h"
#include "points3d/box_bodies_2d.h"
#include "points3d/box_bodies_3d.h"
#include "tests/support/random_input.h"

namespace {

// The checks below compare exact colour triples, so any change of shade in the programs fails
// every pixel test; light red is read as the box outline and light green as the body's links.
bool IsRed(const testhooks::RgbImage& img, int x, int y) { return img.Is(x, y, 255, 128, 128); }
bool IsGreen(const testhooks::RgbImage& img, int x, int y) { return img.Is(x, y, 144, 238, 144); }

// Whether any pixel of row y between columns x1 and x2 is light red.
bool RedInRow(const testhooks::RgbImage& img, int y, int x1, int x2) {
  // Both ends are included, so (x - 3, x + 3) covers seven columns; x1 greater than x2 scans
  // nothing and gives false.
  for (int x = x1; x <= x2; ++x)
    if (IsRed(img, x, y)) return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// box_bodies_3d

namespace b3 = box_bodies_3d;

// Test mode is entered before Setup so the window and input are the hooks' own, and seed 11 makes
// any pull repeatable; TearDown drops queued and held input and closes the window so each test
// starts from nothing.
class BoxBodies3DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testhooks::EnterTestMode();
    s = std::make_unique<b3::State>();
    b3::Setup(*s);
    SeedRandom(11);
  }
  void TearDown() override {
    testhooks::ClearInput();
    CloseGraphWindow();
  }
  std::unique_ptr<b3::State> s;
};

// The start body matches preset 1 in the presets test: 36 points and 110 links, the window 640 by
// 480 pixels.
TEST_F(BoxBodies3DTest, StartsWithTheFirstSheetAndTheCameraBeforeTheBox) {
  EXPECT_EQ(WindowMaxX(), 639);
  EXPECT_EQ(WindowMaxY(), 479);
  EXPECT_EQ(s->body.preset, 1);
  EXPECT_EQ(s->body.pointCount, 36);
  EXPECT_EQ(s->body.linkCount, 110);
  EXPECT_EQ(s->camera.position.x, 0);
  EXPECT_EQ(s->camera.position.y, 10);
  EXPECT_EQ(s->camera.position.z, -500);
  EXPECT_EQ(s->camera.step, 1.1);
  EXPECT_EQ(s->camera.nearPlane, 5.0);
  EXPECT_EQ(s->page, 0);
}

TEST_F(BoxBodies3DTest, FirstFrameDrawsTheBoxInPerspectiveAndTheSheetsLinks) {
  // Frame draws into page 0 while page 1 is shown.
  ASSERT_TRUE(b3::Frame(*s));
  EXPECT_EQ(testhooks::DrawPageIndex(), 0);
  EXPECT_EQ(testhooks::ShownPageIndex(), 1);
  const auto img = testhooks::ReadPage(0);
  // Across the middle row: the near face (z = -200, depth about 300) is about 426 pixels wide and
  // the far face (depth about 700) about 183, both centred on 319.5.
  const int y = 240;
  // Half-widths of about 213 and 91.5 around 319.5 put the near face's sides at 106 and 533 and
  // the far face's at 228 and 411; the five gaps between them, three pixels clear of each side,
  // must hold no red.
  for (int x : {106, 228, 411, 533}) EXPECT_TRUE(RedInRow(img, y, x - 3, x + 3)) << x;
  EXPECT_FALSE(RedInRow(img, y, 0, 100));
  EXPECT_FALSE(RedInRow(img, y, 112, 222));
  EXPECT_FALSE(RedInRow(img, y, 234, 405));
  EXPECT_FALSE(RedInRow(img, y, 417, 527));
  EXPECT_FALSE(RedInRow(img, y, 539, 639));
  // The sheet (x within 1.25, y from 2.5 to 5 at z = -1.25, so 450 deep) in light green below the
  // middle: about 71 pixels wide from row 310 to 381, and nothing green elsewhere.
  int inside = 0, outside = 0;
  // The window 280 to 360 by 300 to 390 surrounds the sheet's expected 71 by 71 pixels with some
  // margin.
  for (int py = 0; py < 480; ++py) {
    for (int px = 0; px < 640; ++px) {
      if (!IsGreen(img, px, py)) continue;
      (px >= 280 && px <= 360 && py >= 300 && py <= 390 ? inside : outside) += 1;
    }
  }
  EXPECT_GT(inside, 300);
  EXPECT_EQ(outside, 0);
}

TEST_F(BoxBodies3DTest, TheLeftButtonAloneTurnsAndThePointerIsReadUnsigned) {
  struct Case {
    int x, y, buttons;
    double yaw, pitch;
  };
  // Yaw is pointer x over 256 and pitch pointer y over 256, only when the button mask is exactly
  // 1; a second button or the 8 bit blocks turning.
  const Case cases[] = {
      {400, 300, 1, 400.0 / 256, 300.0 / 256},  // first frame: from (0, 0)
      {400, 300, 2, 0, 0},
      {400, 300, 1 | 8, 0, 0},
      {400, 300, 1 | 2, 0, 0},
      {-10, 5, 1, 65526.0 / 256, 5.0 / 256},  // left of the window: 65526 as a 16-bit unsigned
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " buttons " << c.buttons);
    // The camera is restarted each case, so every case turns from yaw and pitch 0 as on a first
    // frame.
    StartFlyCamera(s->camera, b3::kCamera);
    testhooks::InjectMouse(c.x, c.y, c.buttons);
    ASSERT_TRUE(b3::Frame(*s));
    EXPECT_EQ(s->camera.yaw, c.yaw);
    EXPECT_EQ(s->camera.pitch, c.pitch);
  }
}

TEST_F(BoxBodies3DTest, HeldKeysFlyTheCameraByItsStep) {
  // Code 38 held moves the camera 1.1, its step, along forward in one frame.
  testhooks::SetHeldKey(38, true);  // Up: along forward
  const Vec3 start = s->camera.position, forward = s->camera.forward;
  ASSERT_TRUE(b3::Frame(*s));
  EXPECT_NEAR(s->camera.position.y, start.y + 1.1 * forward.y, 1e-12);
  EXPECT_NEAR(s->camera.position.z, start.z + 1.1 * forward.z, 1e-12);
}

TEST_F(BoxBodies3DTest, SpaceHeldPullsOnePointOnePercentAfterTheDrawing) {
  // The copy runs the same frame with the same seed and no key, so the only difference is the
  // pull.
  auto plain = std::make_unique<b3::State>(*s);
  SeedRandom(5);
  ASSERT_TRUE(b3::Frame(*plain));
  const auto plainPage = testhooks::ReadPage(0);

  SeedRandom(5);
  testhooks::SetHeldKey(32, true);
  ASSERT_TRUE(b3::Frame(*s));
  EXPECT_EQ(testhooks::ReadPage(0).rgb, plainPage.rgb);  // drawn before the pull
  int moved = 0;
  for (int32_t i = 0; i < s->body.pointCount; ++i) {
    const BoxPoint& p = plain->body.points[i];
    const BoxPoint& q = s->body.points[i];
    if (p.x == q.x && p.y == q.y && p.z == q.z) continue;
    ++moved;
    // One percent toward (0.05, 0, 0): x = 1 gives 1 + (0.05 - 1) * 0.01 = 0.9905.
    EXPECT_DOUBLE_EQ(q.x, p.x + (0.05 - p.x) * 0.01);
    EXPECT_DOUBLE_EQ(q.y, p.y - p.y * 0.01);
    EXPECT_DOUBLE_EQ(q.z, p.z - p.z * 0.01);
    EXPECT_EQ(q.oldX, p.oldX);
  }
  EXPECT_EQ(moved, 1);
}

// A file-level counter lets the hook lambdas below add to it without capturing anything.
int pausedMs = 0;

TEST_F(BoxBodies3DTest, EscOrEnterHeldPausesThenEndsOrBuildsTheNextBody) {
  struct Case {
    const char* name;
    bool esc, enter;
    bool releaseEscInPause;
    bool goesOn;
    int32_t preset;  // after the frame
    int pausedMs;
  };
  // Esc or Enter held costs one 100 ms pause; Esc still held after it ends the program, otherwise
  // the next body is built, and Esc with Enter ends.
  const Case cases[] = {
      {"nothing held", false, false, false, true, 1, 0},
      {"Enter held: next body", false, true, false, true, 2, 100},
      {"Esc held through the pause: end", true, false, false, false, 1, 100},
      {"Esc released in the pause: next body", true, false, true, true, 2, 100},
      {"Esc and Enter held: end", true, true, false, false, 1, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh setup, so a previous case's preset or pause leaves no trace.
    testhooks::EnterTestMode();
    b3::Setup(*s);
    const Vec3 camera = s->camera.position;
    testhooks::SetHeldKey(27, c.esc);
    testhooks::SetHeldKey(13, c.enter);
    pausedMs = 0;
    // Letting go of Esc inside the pause plays a user who releases the key before the program
    // looks again.
    if (c.releaseEscInPause) {
      testhooks::SetPauseHook([](int ms) {
        pausedMs += ms;
        testhooks::SetHeldKey(27, false);
      });
    } else {
      testhooks::SetPauseHook([](int ms) { pausedMs += ms; });
    }
    EXPECT_EQ(b3::Frame(*s), c.goesOn);
    EXPECT_EQ(s->body.preset, c.preset);
    EXPECT_EQ(pausedMs, c.pausedMs);
    EXPECT_EQ(s->camera.position.z, camera.z);  // a new body leaves the camera in place
  }
}

TEST_F(BoxBodies3DTest, EnterHeldBuildsANewBodyEveryFrameAndTheKeyBufferIsNeverRead) {
  // Queued codes include 27, yet the presets still cycle 2, 3, 4, 0, 1 and the queue is still
  // non-empty afterwards: only held keys steer this program.
  testhooks::InjectKeyCodes({27, 0, 107});
  testhooks::SetHeldKey(13, true);
  for (int32_t preset : {2, 3, 4, 0, 1}) {
    ASSERT_TRUE(b3::Frame(*s));
    EXPECT_EQ(s->body.preset, preset);
  }
  EXPECT_TRUE(KeyWaiting());
}

TEST(BoxBodies3DProgram, EscHeldEndsWithExitCodeZero) {
  // The threadsafe style runs the whole program in a fresh process; Esc held from the start must
  // end it with code 0.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testhooks::EnterTestMode();
        testhooks::SetHeldKey(27, true);
        BoxBodies3D();
      },
      testing::ExitedWithCode(0), "");
}

TEST(BoxBodies3DProgram, RandomInputRunsWithoutARunTimeError) {
  testhooks::EnterTestMode();
  auto s = std::make_unique<b3::State>();
  b3::Setup(*s);
  SeedRandom(21);
  testsupport::RandomInputPlan plan;
  plan.width = 640;
  plan.height = 480;
  // The held keys leave out 27, so nothing can end the run early and all 4000 frames must run.
  plan.heldKeys = {38, 40, 65, 90, 37, 39, 32, 13};
  plan.keys = {{27}, {0, 107}, {'a'}};  // typed keys are never read
  // Traps are masked again right after the run, before the checks and the cleanup.
  EnableFloatTraps();
  const int frames =
      testsupport::RunRandomInput(2024, 4000, plan, [&s]() { return b3::Frame(*s); });
  MaskFloatTraps();
  EXPECT_EQ(frames, 4000);
  for (int32_t i = 0; i < s->body.pointCount; ++i) {
    // The bound 6 leaves a little room past the walls at 5.
    EXPECT_LE(std::fabs(s->body.points[i].x), 6) << i;
    EXPECT_LE(std::fabs(s->body.points[i].y), 6) << i;
  }
  testhooks::ClearInput();
  CloseGraphWindow();
}

// ---------------------------------------------------------------------------------------------
// box_bodies_2d

namespace b2 = box_bodies_2d;

// The same fixture as for the 3D program: test mode, a fresh state on the heap, seed 11.
class BoxBodies2DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testhooks::EnterTestMode();
    s = std::make_unique<b2::State>();
    b2::Setup(*s);
    SeedRandom(11);
  }
  void TearDown() override {
    testhooks::ClearInput();
    CloseGraphWindow();
  }
  std::unique_ptr<b2::State> s;
};

TEST_F(BoxBodies2DTest, OutlineAndWallPixelsAfterTheStep) {
  // Fixture: a link across the box from corner (-5, -5) to corner (5, 5), and a link of two points
  // moving right at 0.5 a step, so the drawing shows where the step put them.
  BoxBody& b = s->body;
  b.pointCount = 4;
  // Links of squared rest length 200 (10 squared plus 10 squared) and 1 start at rest, so the link
  // pass moves nothing and only the step's velocity shows.
  b.points[0] = {-5, -5, 0, -5, -5, 0};
  b.points[1] = {5, 5, 0, 5, 5, 0};
  // Old x is -0.5, so one step carries points 2 and 3 to x = 0.5.
  b.points[2] = {0, 0, 0, -0.5, 0, 0};
  b.points[3] = {0, 1, 0, -0.5, 1, 0};
  b.linkCount = 2;
  b.links[0] = {1, 0, 200};
  b.links[1] = {3, 2, 1};
  ASSERT_TRUE(b2::Frame(*s));
  EXPECT_EQ(testhooks::ShownPageIndex(), 1);
  const auto img = testhooks::ReadPage(0);
  // The outline (120, 40, 519, 439): the walls x = -5 and y = -5 fall one pixel outside its left
  // and top sides, x = 5 and y = 5 on its right and bottom sides.
  EXPECT_TRUE(IsRed(img, 120, 439));
  EXPECT_TRUE(IsRed(img, 519, 40));
  EXPECT_TRUE(IsRed(img, 120, 200));
  EXPECT_TRUE(IsRed(img, 519, 200));
  EXPECT_TRUE(IsRed(img, 300, 40));
  EXPECT_TRUE(IsRed(img, 300, 439));
  EXPECT_TRUE(img.Is(119, 200, 0, 0, 0));
  EXPECT_TRUE(img.Is(300, 39, 0, 0, 0));
  // At 40 pixels a unit, the corner-to-corner link ends at (119, 39) and (519, 439).
  EXPECT_TRUE(IsGreen(img, 119, 39));
  EXPECT_TRUE(IsGreen(img, 519, 439));
  // The moving link is drawn where the step took it: x = 0.5, pixels 339 from y 239 to 279.
  EXPECT_TRUE(IsGreen(img, 339, 239));
  EXPECT_TRUE(IsGreen(img, 339, 279));
  // The link's starting column is left empty: it is drawn only after the step.
  EXPECT_FALSE(IsGreen(img, 319, 259));
}

TEST_F(BoxBodies2DTest, OneKeyAFrame) {
  struct Case {
    const char* name;
    std::vector<int> codes;
    bool goesOn;
    int32_t preset;
    bool pulled;
    bool keyLeft;
  };
  // One typed code, or a zero-led pair, is read per frame: Space pulls, Enter builds the next
  // body, Esc ends, anything else is dropped, and a second code stays queued.
  const Case cases[] = {
      {"no key", {}, true, 1, false, false},
      {"Space pulls", {32}, true, 1, true, false},
      {"Enter builds the next body", {13}, true, 2, false, false},
      {"Esc ends", {27}, false, 1, false, false},
      {"close box pair is ignored", {0, 107}, true, 1, false, false},
      {"other key is ignored", {'x'}, true, 1, false, false},
      {"a second Enter waits", {13, 13}, true, 2, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testhooks::EnterTestMode();
    b2::Setup(*s);
    // The plain copy runs a frame with no keys, giving the positions the keyed frame is compared
    // with.
    auto plain = std::make_unique<b2::State>(*s);
    ASSERT_TRUE(b2::Frame(*plain));
    SeedRandom(3);
    testhooks::InjectKeyCodes(c.codes);
    EXPECT_EQ(b2::Frame(*s), c.goesOn);
    EXPECT_EQ(s->body.preset, c.preset);
    EXPECT_EQ(KeyWaiting(), c.keyLeft);
    // A new body has other points, so only preset-1 cases compare positions.
    if (c.preset != 1) continue;
    int moved = 0;
    for (int32_t i = 0; i < s->body.pointCount; ++i) {
      const BoxPoint& p = plain->body.points[i];
      const BoxPoint& q = s->body.points[i];
      if (p.x == q.x && p.y == q.y && p.z == q.z) continue;
      ++moved;
      // The 2D pull is 8 percent toward (0.05, 0).
      EXPECT_DOUBLE_EQ(q.x, p.x + (0.05 - p.x) * 0.08);
      EXPECT_DOUBLE_EQ(q.y, p.y - p.y * 0.08);
    }
    EXPECT_EQ(moved, c.pulled ? 1 : 0);
  }
}

TEST(BoxBodies2DProgram, EscEndsWithExitCodeZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The queue is read one code a frame: a pull, a new body, the ignored pair, then Esc ends with
  // code 0.
  EXPECT_EXIT(
      {
        testhooks::EnterTestMode();
        testhooks::InjectKeyCodes({32, 13, 0, 107, 27});
        BoxBodies2D();
      },
      testing::ExitedWithCode(0), "");
}

TEST(BoxBodies2DProgram, RandomInputRunsWithoutARunTimeError) {
  testhooks::EnterTestMode();
  auto s = std::make_unique<b2::State>();
  b2::Setup(*s);
  SeedRandom(22);
  testsupport::RandomInputPlan plan;
  plan.width = 640;
  plan.height = 480;
  // Esc is never among the typed keys, so every one of the 4000 frames must run; repeats of Space
  // make pulls the most likely key.
  plan.keys = {{32}, {32}, {32}, {13}, {0, 107}, {0, 72}, {'a'}};
  plan.maxHold = 20;
  plan.keyChance = 0.9;
  EnableFloatTraps();
  const int frames =
      testsupport::RunRandomInput(2025, 4000, plan, [&s]() { return b2::Frame(*s); });
  MaskFloatTraps();
  EXPECT_EQ(frames, 4000);
  testhooks::ClearInput();
  CloseGraphWindow();
}

}  // namespace
