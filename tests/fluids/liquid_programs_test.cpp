// The three 2-D liquids driven headless: start blocks, keys, mouse flags and forces, walls,
// drawing.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "fluids/liquid_box.h"
#include "fluids/liquid_funnel.h"
#include "platform/runtime.h"
#include "platform/test_hooks.h"

namespace {

// The y of each row of the block and how many particles it holds, with the smallest and the largest
// x.
struct Row {
  int count;
  double minX, maxX;
};
template <class State>
std::map<double, Row> Rows(const State& s) {
  std::map<double, Row> rows;
  for (int32_t i = 0; i < s.count; ++i) {
    const Vec2 p = s.particles[i].pos;
    auto [it, fresh] = rows.try_emplace(p.y, Row{0, p.x, p.x});
    it->second.count++;
    it->second.minX = std::min(it->second.minX, p.x);
    it->second.maxX = std::max(it->second.maxX, p.x);
  }
  return rows;
}

void ExpectRows(const std::map<double, Row>& rows,
                const std::vector<std::pair<double, Row>>& want) {
  ASSERT_EQ(rows.size(), want.size());
  auto it = rows.begin();
  for (const auto& [y, row] : want) {
    SCOPED_TRACE(y);
    EXPECT_EQ(it->first, y);
    EXPECT_EQ(it->second.count, row.count);
    EXPECT_EQ(it->second.minX, row.minX);
    EXPECT_EQ(it->second.maxX, row.maxX);
    ++it;
  }
}

class LiquidFunnelTest : public testing::Test {
 protected:
  void SetUp() override {
    testhooks::EnterTestMode();
    liquid_funnel::Setup(*s);
    SeedRandom(7);
  }
  std::unique_ptr<liquid_funnel::State> s = std::make_unique<liquid_funnel::State>();
};

class LiquidBoxTest : public testing::Test {
 protected:
  void Start(liquid_box::Variant v) {
    testhooks::EnterTestMode();
    liquid_box::Setup(*s, v);
    SeedRandom(7);
  }
  std::unique_ptr<liquid_box::State> s = std::make_unique<liquid_box::State>();
};

TEST_F(LiquidFunnelTest, StartBlockLiesBelowTheChuteFromWallToWall) {
  EXPECT_EQ(s->boxSide, 597);
  EXPECT_EQ(s->count, 256);
  ExpectRows(Rows(*s), {{198.5, {72, 8.25, 594}},
                        {206.75, {72, 10, 595.75}},
                        {215, {72, 10, 595.75}},
                        {223.25, {40, 10, 331.75}}});
}

TEST_F(LiquidBoxTest, StartBlockRows) {
  Start(liquid_box::Variant::Viscous);
  EXPECT_EQ(s->count, 256);
  ExpectRows(Rows(*s), {{298.5, {72, 8.25, 594}},
                        {306.75, {73, 0, 594}},
                        {315, {73, 0, 594}},
                        {323.25, {38, 0, 305.25}}});
}

// Keys per program: the add key (A, a, F7 = 0 65, Ctrl+F4 = 0 97), Space and Enter.
TEST_F(LiquidBoxTest, KeysOfBothBoxes) {
  struct Case {
    liquid_box::Variant variant;
    std::vector<int> keys;
    int32_t countAfter;  // from 256
    bool viscosityAfter;
  } cases[] = {
      {liquid_box::Variant::Viscous, {'A'}, 257, true},
      {liquid_box::Variant::Viscous, {'a'}, 257, true},
      {liquid_box::Variant::Viscous, {0, 65}, 257, true},
      {liquid_box::Variant::Viscous, {0, 97}, 257, true},
      {liquid_box::Variant::Viscous, {32}, 256, false},
      {liquid_box::Variant::Viscous, {13}, 0, true},
      {liquid_box::Variant::Inviscid, {'A'}, 256, false},
      {liquid_box::Variant::Inviscid, {32}, 257, false},
      {liquid_box::Variant::Inviscid, {13}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "variant " << int(c.variant) << " key " << c.keys.back());
    Start(c.variant);
    testhooks::InjectKeyCodes(c.keys);
    EXPECT_TRUE(liquid_box::Frame(*s));
    EXPECT_EQ(s->count, c.countAfter);
    EXPECT_EQ(s->viscosity, c.viscosityAfter);
  }
  Start(liquid_box::Variant::Viscous);
  testhooks::InjectKeyCodes({27});
  EXPECT_FALSE(liquid_box::Frame(*s));
}

TEST_F(LiquidFunnelTest, AddingAtThePointerStopsAt1024AndEnterEmpties) {
  testhooks::InjectMouse(300, 100, 0);  // M = (300, 497)
  s->count = 1023;
  SeedRandom(8);  // four different draws, so a mixed-up order shows
  testhooks::InjectKeyCodes({'a'});
  liquid_funnel::Frame(*s);
  ASSERT_EQ(s->count, 1024);
  // The four draws a, b, c, e in this order: pos := M + (a - 5, b - 5), prev := pos + (c, e) / 100.
  SeedRandom(8);
  const int a = RandomBelow(10), b = RandomBelow(10), c = RandomBelow(10), e = RandomBelow(10);
  ASSERT_TRUE(a != b && a != c && a != e && b != c && b != e && c != e);
  const FluidParticle<Vec2>& p = s->particles[1023];
  EXPECT_EQ(p.pos.x, 300.0 + a - 5);
  EXPECT_EQ(p.pos.y, 497.0 + b - 5);
  EXPECT_EQ(p.prev.x, p.pos.x + c / 100.0);
  EXPECT_EQ(p.prev.y, p.pos.y + e / 100.0);
  EXPECT_EQ(p.shift.x, 0);
  EXPECT_EQ(p.viscLinear, 4);
  EXPECT_EQ(p.viscQuadratic, 3);
  testhooks::InjectKeyCodes({'A'});
  liquid_funnel::Frame(*s);
  EXPECT_EQ(s->count, 1024);
  testhooks::InjectKeyCodes({13});
  liquid_funnel::Frame(*s);
  EXPECT_EQ(s->count, 0);
  EXPECT_TRUE(s->viscosity);
  testhooks::InjectKeyCodes({27});
  EXPECT_FALSE(liquid_funnel::Frame(*s));
}

// With no particles only the walls and the mouse ring are drawn: white, about (mx + 1, my + 1), of
// radius 5, and of radius rnd(597 / 8) = 75 while push is on.
TEST_F(LiquidFunnelTest, MouseRingAboutThePointerAndThePushReach) {
  s->count = 0;
  struct Case {
    int buttons;
    bool reachDrawn;
  } cases[] = {{2, true}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buttons);
    testhooks::InjectMouse(300, 100, c.buttons);
    liquid_funnel::Frame(*s);
    const auto page = testhooks::ReadPage(testhooks::DrawPageIndex());
    EXPECT_TRUE(page.Is(306, 101, 255, 255, 255));
    EXPECT_TRUE(page.Is(296, 101, 255, 255, 255));
    EXPECT_TRUE(page.Is(301, 106, 255, 255, 255));
    EXPECT_TRUE(page.Is(301, 101, 0, 0, 0));
    EXPECT_TRUE(page.Is(305, 101, 0, 0, 0));
    EXPECT_EQ(page.Is(376, 101, 255, 255, 255), c.reachDrawn);
    EXPECT_EQ(page.Is(301, 176, 255, 255, 255), c.reachDrawn);
    EXPECT_FALSE(page.Is(377, 101, 255, 255, 255));
  }
}

// Left alone latches pull, right alone push, no button clears both, anything else keeps them.
TEST_F(LiquidFunnelTest, MouseFlagsLatch) {
  struct Step {
    int buttons, pull, push;
  } steps[] = {{1, 1, 0}, {3, 1, 0}, {2, 1, 1}, {1 | 8, 1, 1}, {0, 0, 0}, {2, 0, 1}, {0, 0, 0}};
  for (const Step& st : steps) {
    SCOPED_TRACE(st.buttons);
    testhooks::InjectMouse(100, 50, st.buttons);
    liquid_funnel::Frame(*s);
    EXPECT_EQ(s->mouse.pull, st.pull);
    EXPECT_EQ(s->mouse.push, st.push);
    EXPECT_EQ(s->mouse.m.x, 100);
    EXPECT_EQ(s->mouse.m.y, 547);
  }
}

// Pull moves 0.1 towards M, push d / 128 away, inside W / 8 = 74.625 only; a particle at M feels no
// pull.
TEST(LiquidMouseStage, PullAndPushInsideTheReach) {
  struct Case {
    const char* name;
    int pull, push;
    Vec2 pos;
    Vec2 shift;
  } cases[] = {
      {"pull", 1, 0, {130, 40}, {-0.06, -0.08}},
      {"push", 0, 1, {130, 40}, {30.0 / 128, 40.0 / 128}},
      {"both, pull first", 1, 1, {130, 40}, {-0.06 + 30.0 / 128, -0.08 + 40.0 / 128}},
      {"at M", 1, 0, {100, 0}, {0, 0}},
      {"beyond the reach", 1, 1, {100, 74.625}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LiquidMouse mouse{{100, 0}, c.pull, c.push};
    FluidParticle<Vec2> p;
    p.pos = c.pos;
    LiquidMouseStage{&mouse, 597.0 / 8}(p);
    EXPECT_NEAR(p.shift.x, c.shift.x, 1e-15);
    EXPECT_NEAR(p.shift.y, c.shift.y, 1e-15);
  }
}

// The walls act on the move a particle has made: a particle whose last move took it through the
// floor or onto the chute ends its next step on the crossing point and keeps its old prev. So the
// positions a particle moves from (prev) never leave the box, even while the mouse pushes.
TEST_F(LiquidFunnelTest, StickyWallsHoldTheLiquid) {
  s->count = 2;
  MakeFluidParticle(s->particles[0], Vec2{100, 3}, Vec2{100, 13}, 4, 3);
  MakeFluidParticle(s->particles[1], Vec2{375, 300}, Vec2{375, 310}, 4, 3);  // chute side at y 290
  liquid_funnel::Frame(*s);
  EXPECT_EQ(s->particles[0].pos.y, -7);  // past the floor for one frame
  liquid_funnel::Frame(*s);
  EXPECT_DOUBLE_EQ(s->particles[0].pos.y, 0);
  EXPECT_EQ(s->particles[0].prev.y, 3);  // kept
  EXPECT_NEAR(s->particles[1].pos.y, 290, 1e-9);
  EXPECT_EQ(s->particles[1].prev.y, 300);

  liquid_funnel::Setup(*s);
  testhooks::InjectMouse(300, 400, 2);  // push in the middle of the liquid
  for (int f = 0; f < 150; ++f) {
    liquid_funnel::Frame(*s);
    for (int32_t i = 0; i < s->count; ++i) {
      const Vec2 p = s->particles[i].prev;
      // A caught particle lands exactly on a box side's line, and a move along a side out past a
      // corner stops in the corner, so none leaks.
      ASSERT_TRUE(p.x >= 0 && p.x <= 597 && p.y >= 0 && p.y <= 597)
          << "frame " << f << " particle " << i << ": " << p.x << ", " << p.y;
      // None gets above the chute's lower side from below it (the block starts below it).
      if (p.x > 290 && p.x < 440) {
        ASSERT_LE(p.y, 300 - 70 * (p.x - 290) / 150 + 1e-9);
      }
    }
  }
}

// Four coincident particles have density 3 each: blue, drawn magenta by the funnel while viscosity
// is on, blue by the box. World (100, 100) is pixel (100, 499) in the funnel and (101, 498) in the
// box.
TEST_F(LiquidFunnelTest, ParticleColourWithViscosityTint) {
  s->count = 4;
  for (int i = 0; i < 4; ++i)
    MakeFluidParticle(s->particles[i], Vec2{100, 100}, Vec2{100, 100}, 4, 3);
  liquid_funnel::Frame(*s);
  auto page = testhooks::ReadPage(testhooks::DrawPageIndex());
  EXPECT_TRUE(page.Is(100, 499, 255, 0, 255));
  EXPECT_TRUE(page.Is(0, 300, 255, 0, 0));  // the left wall
  s->viscosity = false;
  liquid_funnel::Frame(*s);
  page = testhooks::ReadPage(testhooks::DrawPageIndex());
  EXPECT_TRUE(page.Is(100, 499, 0, 0, 255));
}

TEST_F(LiquidBoxTest, ParticleColourWithoutTintAndTheBoxOutline) {
  Start(liquid_box::Variant::Viscous);
  s->count = 4;
  for (int i = 0; i < 4; ++i)
    MakeFluidParticle(s->particles[i], Vec2{100, 100}, Vec2{100, 100}, 4, 3);
  liquid_box::Frame(*s);
  const auto page = testhooks::ReadPage(testhooks::DrawPageIndex());
  EXPECT_TRUE(page.Is(101, 498, 0, 0, 255));
  EXPECT_TRUE(page.Is(0, 300, 255, 0, 0));
  EXPECT_TRUE(page.Is(598, 300, 255, 0, 0));
  EXPECT_TRUE(page.Is(599, 300, 0, 0, 0));
}

}  // namespace
