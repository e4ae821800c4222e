// The ring world driven headless: the ring's recipe, the walls, clinging, the link laws, the drag,
// the kicks and keys, the colours, and long runs of drags and kicks into every corner with the
// program's traps on.
#include "nodelinks/ring_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "platform/fp_env.h"
#include "platform/graph.h"
#include "platform/runtime.h"
#include "platform/test_hooks.h"
#include "tests/support/random_input.h"

namespace rw = ring_world;

namespace {

class RingWorldTest : public testing::Test {
 protected:
  void SetUp() override {
    testhooks::EnterTestMode();
    testhooks::InjectMouse(0, 0, 0);
    rw::Setup(*s);
  }
  void TearDown() override {
    MaskFloatTraps();
    testhooks::ClearInput();
    CloseGraphWindow();
  }
  // Only these points at rest, no links.
  void Points(std::vector<std::pair<double, double>> at) {
    s->point_count = static_cast<int32_t>(at.size());
    s->link_count = 0;
    for (size_t i = 0; i < at.size(); ++i)
      s->points[i] = {at[i].first, at[i].second, at[i].first, at[i].second};
  }
  // One frame with the pointer at the world point (x, y).
  bool Step(int x, int y, int buttons, std::vector<int> keys = {}) {
    testhooks::InjectMouse(x + 399, y + 299, buttons);
    testhooks::InjectKeyCodes(keys);
    return rw::Frame(*s);
  }
  std::unique_ptr<rw::State> s = std::make_unique<rw::State>();
};

using Pairs = std::vector<std::pair<int, int>>;

TEST_F(RingWorldTest, BuildRingCountsAndLinkOrder) {
  struct Case {
    const char* name;
    int n, step, roll;
    int points;
    Pairs links;
  } cases[] = {
      {"step 1: rim only", 3, 1, 0, 3, {{0, 1}, {1, 2}, {2, 0}}},
      {"step 2 of 5 with spokes: chord then spoke for each point",
       5,
       2,
       11,
       6,
       {{0, 1},
        {1, 2},
        {2, 3},
        {3, 4},
        {4, 0},
        {0, 2},
        {0, 5},
        {1, 3},
        {1, 5},
        {2, 4},
        {2, 5},
        {3, 0},
        {3, 5},
        {4, 1},
        {4, 5}}},
      {"n = 2: two rim links between the same points", 2, 1, 0, 2, {{0, 1}, {1, 0}}},
      {"even n, step n / 2: every chord twice",
       4,
       2,
       0,
       4,
       {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}, {1, 3}, {2, 0}, {3, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rw::BuildRing(*s, c.n, c.step, c.roll, 0, 0, 40);
    ASSERT_EQ(s->point_count, c.points);
    Pairs got;
    for (int l = 0; l < s->link_count; ++l) {
      const rw::RingLink& k = s->links[l];
      got.emplace_back(k.a, k.b);
      EXPECT_NEAR(
          k.rest,
          std::hypot(s->points[k.a].x - s->points[k.b].x, s->points[k.a].y - s->points[k.b].y),
          1e-12);
    }
    EXPECT_EQ(got, c.links);
    EXPECT_EQ(s->points[0].x, 40);
    EXPECT_NEAR(s->points[1].y, 40 * std::sin(2 * M_PI / c.n), 1e-12);
    if (c.roll == 11) {
      EXPECT_EQ(s->points[c.n].x, 0);
    }
  }
}

TEST_F(RingWorldTest, WorldSegmentsAndTheirColour) {
  EXPECT_EQ(s->hw, 399);
  EXPECT_EQ(s->hh, 299);
  const double want[7][4] = {{-399, -299, 399, -299},     {-399, 299, 399, 299},
                             {-399, -299, -399, 299},     {399, -299, 399, 299},
                             {-199.5, 149.5, 0, 149.5},   {0, 149.5, 399, 299},
                             {-199.5, 299, -199.5, 149.5}};
  for (int k = 0; k < 7; ++k) {
    const WallSegment& w = s->walls[k];
    EXPECT_EQ((std::vector<double>{w.x1, w.y1, w.x2, w.y2}),
              std::vector<double>(want[k], want[k] + 4))
        << k;
  }
  Points({});
  Step(0, 0, 0);
  const int page = testhooks::DrawPageIndex();
  const Color lightRed = ColorFromRGB(255, 128, 128);
  EXPECT_EQ(testhooks::PageValue(page, 300, 449), lightRed) << "the shelf at world y 150";
  EXPECT_EQ(testhooks::PageValue(page, 199, 500), lightRed) << "the post at world x -200";
  EXPECT_EQ(testhooks::PageValue(page, 0, 300), lightRed) << "the left border";
}

// A point falling onto the bottom border stops on it and clings there: every further move into
// the wall starts on it and is caught at its start.
TEST_F(RingWorldTest, APointFallingOnTheBottomBorderClings) {
  Points({{10, 297}});
  s->points[0].old_y = 296;  // falling a pixel a frame
  for (int f = 0; f < 200; ++f) {
    Step(0, -200, 0);
    if (f >= 4) {
      ASSERT_NEAR(s->points[0].x, 10, 1e-12);  // landed on the wall, as computed along it
      ASSERT_EQ(s->points[0].old_y, 299) << f;
      ASSERT_LE(s->points[0].y, 299.003 + 1e-12) << f;
    }
  }
}

// A move through both the bottom border and the ramp stops on the border: wall 1 is tested before
// wall 5, although the ramp (y about 261.9 at x = 300) lies nearer along the move.
TEST_F(RingWorldTest, BottomBorderWinsOverTheNearerRamp) {
  Points({{300, 305}});
  s->points[0].old_y = 250;
  Step(0, -200, 0);
  EXPECT_EQ(s->points[0].x, 300);
  EXPECT_EQ(s->points[0].y, 299);
  EXPECT_EQ(s->points[0].old_y, 250);
}

// A link of rest 10 stretched to 30: the soft law moves each end a quarter of d towards the other,
// the rigid law 0.02 x 2/3 of it; coincident ends are left alone by the rigid law.
TEST_F(RingWorldTest, LinkLaws) {
  struct Case {
    uint8_t law;
    double bx;  // end b at (bx, 0), end a at (0, 0)
    double wantA, wantB;
  } cases[] = {
      {0, 30, 7.5, 22.5},
      {1, 30, 0.02 * 20 / 30 * 30, 30 - 0.02 * 20 / 30 * 30},
      {1, 0, 0, 0},
      {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.law) << " " << c.bx);
    Points({{0, 0}, {c.bx, 0}});
    s->links[0] = {0, 1, 10};
    s->link_count = 1;
    s->link_law = c.law;
    rw::LinkLawPass(*s);
    EXPECT_DOUBLE_EQ(s->points[0].x, c.wantA);
    EXPECT_DOUBLE_EQ(s->points[1].x, c.wantB);
    EXPECT_EQ(s->points[0].old_x, 0) << "old positions are not touched";
  }
}

// Any button, and Shift or Ctrl alone, drags the point nearest the press; while held, that point
// follows the pointer even past others; the next press picks afresh.
TEST_F(RingWorldTest, DragFromAnyButton) {
  for (int buttons : {1, 2, 4, 8, 16}) {
    SCOPED_TRACE(buttons);
    rw::BuildRing(*s, 4, 1, 0, 0, 0, 50);  // points at (50, 0), (0, 50), (-50, 0), (0, -50)
    for (int i = 0; i < 4; ++i)
      s->points[i].old_x = s->points[i].x, s->points[i].old_y = s->points[i].y;
    Step(0, 0, 0);
    Step(3, 45, buttons);
    EXPECT_EQ(s->dragged_point, 1);
    EXPECT_EQ(s->points[1].old_x, 3) << "moved to the pointer, then on from there";
    EXPECT_EQ(s->points[1].old_y, 45);
    Step(-45, 2, buttons);  // held: point 1 follows, though point 2 is nearer now
    EXPECT_EQ(s->dragged_point, 1);
    EXPECT_EQ(s->points[1].old_x, -45);
    Step(-45, 2, 0);
    Step(-45, 2, buttons);  // a fresh press
    EXPECT_EQ(s->dragged_point, 2);
  }
}

// Up kicks point 0 one pixel upwards (Left, Right, Down likewise, and the typed capitals with the
// same codes); its old position stays, so the kick is a velocity.
TEST_F(RingWorldTest, ArrowKicks) {
  struct Case {
    std::vector<int> keys;
    double dx, dy;
  } cases[] = {{{0, 72}, 0, -1}, {{0, 75}, -1, 0}, {{0, 77}, 1, 0},
               {{0, 80}, 0, 1},  {{'H'}, 0, -1},   {{'h'}, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.back());
    Points({{0, 0}, {100, 0}});
    auto plain = std::make_unique<rw::State>(*s);
    Step(0, -250, 0, c.keys);
    std::swap(s, plain);
    Step(0, -250, 0);
    EXPECT_DOUBLE_EQ(plain->points[0].x - s->points[0].x, c.dx);
    EXPECT_DOUBLE_EQ(plain->points[0].y - s->points[0].y, c.dy);
    EXPECT_EQ(plain->points[0].old_y, s->points[0].old_y);
    EXPECT_EQ(plain->points[1].y, s->points[1].y) << "only point 0";
  }
}

// Space switches the law and the links' colour and drops the codes queued behind it; Esc ends and
// the close box does not.
TEST_F(RingWorldTest, SpaceSwitchesTheLawAndDropsQueuedKeys) {
  Points({{0, 0}, {40, 0}});
  s->links[0] = {0, 1, 40};
  s->link_count = 1;
  s->points[50].x = 123;  // a new ring would empty the table
  const int page = testhooks::DrawPageIndex();
  Step(0, -250, 0, {32, 13});
  EXPECT_EQ(testhooks::PageValue(page, 420, 299), ColorFromRGB(144, 238, 144));
  EXPECT_FALSE(KeyWaiting());
  EXPECT_EQ(s->link_law, 0);
  EXPECT_EQ(s->points[50].x, 123) << "the queued Enter was dropped";
  Step(0, -250, 0);
  EXPECT_EQ(testhooks::PageValue(testhooks::DrawPageIndex(), 420, 299),
            ColorFromRGB(224, 255, 255));
  EXPECT_TRUE(Step(0, -250, 0, {0, 107}));
  EXPECT_FALSE(Step(0, -250, 0, {27}));
}

// Enter drops a new ring from the next four draws of the one sequence, keeping the law and the
// drag index; the ring starts at rest.
TEST_F(RingWorldTest, EnterContinuesTheRandomSequence) {
  SeedRandom(9);
  std::vector<std::vector<int>> draws;
  for (int ring = 0; ring < 2; ++ring) {
    const int n = RandomBelow(30) + 2, roll = RandomBelow(12), R = RandomBelow(40) + 30;
    draws.push_back({n, RandomBelow(n / 2) + 1, roll, R});
  }
  SeedRandom(9);
  s->link_law = 0;
  s->dragged_point = 3;
  for (const auto& d : draws) {
    Step(0, -250, 0, {13});
    auto want = std::make_unique<rw::State>();
    rw::BuildRing(*want, d[0], d[1], d[2], 0, 0, d[3]);
    ASSERT_EQ(s->point_count, want->point_count);
    ASSERT_EQ(s->link_count, want->link_count);
    for (int i = 0; i < s->point_count; ++i) {
      EXPECT_EQ(s->points[i].x, want->points[i].x);
      EXPECT_EQ(s->points[i].old_y, want->points[i].y);
    }
    EXPECT_EQ(s->link_law, 0);
    EXPECT_EQ(s->dragged_point, 3);
  }
}

// Watches that no point leaves the border's closed box: the positions points move from (old) stay
// in it, corners included. (A fast point's position may lie beyond a wall for a frame: its next
// move crosses the wall and puts it back on it.)
void ExpectInTheBox(const rw::State& s, int frame) {
  for (int32_t i = 0; i < s.point_count; ++i) {
    const rw::RingPoint& p = s.points[i];
    ASSERT_TRUE(p.old_x >= -399 && p.old_x <= 399 && p.old_y >= -299 && p.old_y <= 299)
        << "frame " << frame << " point " << i << ": " << p.old_x << ", " << p.old_y;
  }
}

// A point carried down the ramp, along a border or into a corner must not slip out where the walls
// meet: at (399, 299) three walls end, each excluding its end point, and a move along a wall's own
// line crosses nothing. Drags into every corner and along every border, and kicks into them.
TEST_F(RingWorldTest, NoPointLeavesTheWorldAtItsCorners) {
  EnableFloatTraps();
  const int corners[][2] = {{399, 299}, {-399, 299}, {-399, -299}, {399, -299}};
  int frame = 0;
  auto watched = [&](int x, int y, int buttons, std::vector<int> keys = {}) {
    Step(x, y, buttons, std::move(keys));
    ExpectInTheBox(*s, frame++);
    return !HasFatalFailure();
  };
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    SeedRandom(seed);
    Step(0, -250, 0, {13});
    for (const auto& c : corners) {
      const int kx = c[0] > 0 ? 77 : 75, ky = c[1] > 0 ? 80 : 72;
      // Drag the nearest point from the middle to the corner, past it to the window's edge, and
      // along both borders; then let go and kick point 0 into the corner for a while.
      Step(0, 0, 1);
      for (int k = 0; k <= 20; ++k) {
        if (!watched(c[0] * k / 20, c[1] * k / 20, 1)) return;
      }
      for (int k = 0; k < 30; ++k) {
        if (!watched(c[0] + (c[0] > 0 ? 1 : 0), c[1] - c[1] * k / 30, 1)) return;
      }
      for (int k = 0; k < 30; ++k) {
        if (!watched(c[0] - c[0] * k / 30, c[1] + (c[1] > 0 ? 1 : 0), 1)) return;
      }
      for (int k = 0; k < 400; ++k) {
        if (!watched(0, -250, 0, {0, k % 3 == 0 ? kx : ky})) return;
      }
    }
    Step(0, -250, 0, {32});  // the next seed with the other law
  }
}

// Random input with the traps on: drags from any button anywhere, kicks, Space, Enter.
TEST_F(RingWorldTest, RandomInputStaysInTheWorld) {
  testsupport::RandomInputPlan plan;
  plan.keys = {{13}, {32}, {32, 13}, {0, 72}, {0, 75}, {0, 77}, {0, 80}, {0, 107}};
  plan.keyChance = 0.5;
  EnableFloatTraps();
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    SeedRandom(seed);
    int frame = 0;
    testsupport::RunRandomInput(seed, 3000, plan, [&] {
      const bool going = rw::Frame(*s);
      ExpectInTheBox(*s, frame++);
      return going && !HasFatalFailure();
    });
  }
}

}  // namespace
