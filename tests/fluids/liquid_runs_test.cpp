// Long headless runs of the 2-D liquids with the programs' floating-point traps on: particles added
// where the liquid throws them hard against a wall, pours into the funnel, pushes into every corner
// and random input. A frame that would end the program with a run-time error ends this test process
// instead. Hashes of ordinary frames guard the flow that the wall and viscosity rules leave alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fluids/liquid_box.h"
#include "fluids/liquid_funnel.h"
#include "platform/fp_env.h"
#include "platform/graph.h"
#include "platform/runtime.h"
#include "platform/test_hooks.h"
#include "tests/support/random_input.h"

namespace {

// FNV-1a over the bytes of every live particle's pos and prev, folded frame after frame.
struct FrameHash {
  uint64_t h = 1469598103934665603ull;
  void Add(const void* data, size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (size_t k = 0; k < n; ++k) h = (h ^ b[k]) * 1099511628211ull;
  }
  void Add(const FluidParticle<Vec2>* particles, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
      Add(&particles[i].pos, sizeof(Vec2));
      Add(&particles[i].prev, sizeof(Vec2));
    }
  }
};

bool InBox(const Vec2& p, double w) { return p.x >= 0 && p.x <= w && p.y >= 0 && p.y <= w; }

// Runs with the traps a software program has; the window is closed with them masked.
template <class State>
class TrappedRun : public testing::Test {
 protected:
  void SetUp() override { testhooks::EnterTestMode(); }
  void Trap() { EnableFloatTraps(); }
  void TearDown() override {
    MaskFloatTraps();
    testhooks::ClearInput();
    CloseGraphWindow();
  }
  std::unique_ptr<State> s = std::make_unique<State>();
};

using LiquidBoxRun = TrappedRun<liquid_box::State>;
using LiquidFunnelRun = TrappedRun<liquid_funnel::State>;

// A particle added right of the box at (700, 580) is thrown back by the soft wall at half its depth
// per step and meets the liquid's edge at tens of units a step. The viscous impulse, which grows
// with the square of the closing speed, used to turn that approach into a faster separation, step
// after step, until a product overflowed (run-time error 205 within a few hundred frames).
TEST_F(LiquidBoxRun, ParticlesAddedRightOfTheBoxNeverOverflow) {
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    liquid_box::Setup(*s, liquid_box::Variant::Viscous);
    SeedRandom(seed);
    Trap();
    testhooks::InjectMouse(700, 580, 0);
    for (int f = 0; f < 3000; ++f) {
      if (f == 5 || f == 9 || f == 14 || f % 400 == 200) testhooks::InjectKeyCodes({'a'});
      ASSERT_TRUE(liquid_box::Frame(*s));
    }
    MaskFloatTraps();
    EXPECT_EQ(s->count, 256 + 3 + 7);
    for (int32_t i = 0; i < s->count; ++i) {
      ASSERT_TRUE(std::isfinite(s->particles[i].pos.x) && std::isfinite(s->particles[i].pos.y));
    }
  }
}

// Random input on both boxes with the traps on: adds anywhere in the window (also outside the
// box), pulls, pushes, Space and Enter.
TEST_F(LiquidBoxRun, RandomInputNeverTraps) {
  testsupport::RandomInputPlan plan;
  plan.keys = {{'a'}, {0, 65}, {32}, {13}, {0, 107}};
  plan.keyChance = 0.8;
  plan.buttonSets = {0, 1, 2, 3, 2 | 16};
  for (auto variant : {liquid_box::Variant::Viscous, liquid_box::Variant::Inviscid}) {
    for (uint32_t seed : {21u, 22u}) {
      SCOPED_TRACE(testing::Message() << int(variant) << " seed " << seed);
      liquid_box::Setup(*s, variant);
      SeedRandom(seed);
      Trap();
      int frame = 0;
      const int ran = testsupport::RunRandomInput(seed, 3000, plan, [&] {
        // Adds often, at the pointer wherever it is, as a user pressing A would.
        if (frame++ % 5 == 0)
          testhooks::InjectKeyCodes({variant == liquid_box::Variant::Viscous ? 'a' : 32});
        return liquid_box::Frame(*s);
      });
      MaskFloatTraps();
      EXPECT_EQ(ran, 3000) << "only Esc ends the box, and the plan never types it";
    }
  }
}

// Frames of the viscous box from its start block, pulled and pushed, stay exactly as they were:
// the cap on the viscous impulse does not touch pairs closing at ordinary speeds.
TEST_F(LiquidBoxRun, OrdinaryFramesUnchanged) {
  liquid_box::Setup(*s, liquid_box::Variant::Viscous);
  FrameHash hash;
  for (int f = 0; f < 400; ++f) {
    if (f == 100) testhooks::InjectMouse(300, 250, 1);  // pull in the liquid
    if (f == 200) testhooks::InjectMouse(150, 280, 2);  // push at its left end
    if (f == 300) testhooks::InjectMouse(150, 280, 0);
    ASSERT_TRUE(liquid_box::Frame(*s));
    hash.Add(s->particles.data(), s->count);
  }
  EXPECT_EQ(hash.h, 271598770263033580ull);
}

// The funnel poured at its mouth: a particle caught by a sticky wall at the very start of its move
// used to carry its refused move, reversed, into the viscous stage, where its neighbours' impulses
// grew it step after step until it overflowed (within a few thousand frames, every run).
TEST_F(LiquidFunnelRun, PouringAtTheMouthNeverOverflows) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    liquid_funnel::Setup(*s);
    SeedRandom(seed);
    Trap();
    testhooks::InjectMouse(300, 120, 0);
    for (int f = 0; f < 4000; ++f) {
      if (f % 60 == 0) testhooks::InjectKeyCodes({'a'});
      if (f == 3000) testhooks::InjectMouse(300, 120, 2);  // then pushes in the mouth
      ASSERT_TRUE(liquid_funnel::Frame(*s));
    }
    MaskFloatTraps();
    EXPECT_EQ(s->count, 256 + 67);
  }
}

// Both mends leave the funnel's frames alone until the first particle is caught at the floor
// (frame 195 from the start block): until then no particle is stopped by a wall, and no pair
// closes fast enough to meet the cap on the viscous impulse.
TEST_F(LiquidFunnelRun, FramesBeforeTheFirstFloorContactUnchanged) {
  liquid_funnel::Setup(*s);
  FrameHash hash;
  for (int f = 0; f < 195; ++f) {
    ASSERT_TRUE(liquid_funnel::Frame(*s));
    hash.Add(s->particles.data(), s->count);
  }
  EXPECT_EQ(hash.h, 18396352845226703919ull);
}

// Poured at the mouth, the viscous liquid fills the funnel and its channel and comes to rest
// there, clinging to the walls; without viscosity it runs down the channel and the chute and falls
// from the chute's end. Either way no poured particle leaves the funnel but by the chute's end.
TEST_F(LiquidFunnelRun, PouredLiquidSettlesInTheFunnelOrRunsDownTheChute) {
  for (bool viscous : {true, false}) {
    SCOPED_TRACE(viscous ? "viscous" : "inviscid");
    liquid_funnel::Setup(*s);
    s->viscosity = viscous;
    SeedRandom(5);
    Trap();
    testhooks::InjectMouse(300, 120, 0);
    for (int f = 0; f < 4000; ++f) {
      if (f % 10 == 0 && f < 1200) testhooks::InjectKeyCodes({'a'});
      ASSERT_TRUE(liquid_funnel::Frame(*s));
    }
    MaskFloatTraps();
    ASSERT_EQ(s->count, 376);
    int inChannel = 0, fallen = 0;
    double fastest = 0;
    for (int32_t i = 256; i < s->count; ++i) {
      const Vec2 p = s->particles[i].prev;
      const Vec2 v = s->particles[i].vel;
      fastest = std::max(fastest, std::hypot(v.x, v.y));
      if (p.y < 230) {  // below the chute's end: it ran out of the chute
        ++fallen;
        continue;
      }
      SCOPED_TRACE(testing::Message() << i << ": " << p.x << ", " << p.y);
      ASSERT_TRUE(p.x >= 200 && p.x <= 440);  // between the lips' ends and the chute's end
      if (p.x >= 290 && p.x <= 310) {
        inChannel += p.y < 450;
      } else if (p.x > 310) {
        // In the funnel, or in the chute on or above its lower side.
        ASSERT_TRUE(p.y >= 450 || p.y >= 300 - 70 * (p.x - 290) / 150 - 1e-9);
      } else {
        ASSERT_GE(p.y, 450);  // left of the channel: in the funnel
      }
    }
    if (viscous) {
      EXPECT_EQ(fallen, 0);
      EXPECT_GE(inChannel, 20);
      EXPECT_LT(fastest, 0.1);  // at rest
    } else {
      EXPECT_GE(fallen, 100);
    }
  }
}

// Watches that a particle once in the funnel's closed box never leaves it: the positions it moves
// from (prev) stay in the box, corners included, and its predicted position never strays further
// than one step's move beyond a side. A particle added outside the box is watched from the moment
// it is in.
class BoxWatch {
 public:
  explicit BoxWatch(double w) : w_(w), in_(liquid_funnel::kSlots, false) {}
  void Check(const liquid_funnel::State& s, int frame) {
    if (s.count < seen_) std::fill(in_.begin(), in_.end(), false);  // emptied with Enter
    seen_ = s.count;
    for (int32_t i = 0; i < s.count; ++i) {
      const FluidParticle<Vec2>& p = s.particles[i];
      if (!in_[i]) {
        in_[i] = InBox(p.prev, w_);
        continue;
      }
      ASSERT_TRUE(InBox(p.prev, w_))
          << "frame " << frame << " particle " << i << " left: " << p.prev.x << ", " << p.prev.y;
      const double out = std::max({-p.pos.x, p.pos.x - w_, -p.pos.y, p.pos.y - w_});
      ASSERT_LT(out, 20) << "frame " << frame << " particle " << i;
    }
  }

 private:
  double w_;
  std::vector<bool> in_;
  int32_t seen_ = 0;
};

// A particle resting on a side slides along it when its move runs exactly along the side's line:
// such a move crosses no wall, and at the corner the side it meets there excludes its end point, so
// the particle used to leave the box: down the left side past (0, 0) under gravity, up the right
// side past (W, W) under a pull from the corner. It now stops in the corner.
TEST_F(LiquidFunnelRun, AParticleSlidingAlongASideStopsInTheCorner) {
  struct Case {
    const char* name;
    Vec2 start;
    int mx, my, buttons;
    Vec2 corner;
  } cases[] = {
      {"down the left side", {0, 40}, 400, 300, 0, {0, 0}},
      {"up the right side", {597, 560}, 597, 0, 1, {597, 597}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    liquid_funnel::Setup(*s);
    Trap();
    s->count = 1;
    MakeFluidParticle(s->particles[0], c.start, c.start, 4, 3);
    testhooks::InjectMouse(c.mx, c.my, c.buttons);
    bool reached = false;
    for (int f = 0; f < 300; ++f) {
      ASSERT_TRUE(liquid_funnel::Frame(*s));
      const Vec2 prev = s->particles[0].prev;
      ASSERT_TRUE(InBox(prev, 597)) << "frame " << f << ": " << prev.x << ", " << prev.y;
      const Vec2 pos = s->particles[0].pos;  // where a stopped particle lands
      reached = reached || (pos.x == c.corner.x && pos.y == c.corner.y);
    }
    MaskFloatTraps();
    EXPECT_TRUE(reached);
  }
}

// Liquid poured into an emptied box beside each side, high up, drifts onto the side, slides down it
// into the bottom corners and is then pushed into every corner of the box.
TEST_F(LiquidFunnelRun, NoParticleLeavesTheBoxPouredAndPushedIntoTheCorners) {
  const int cornerPixels[][2] = {{0, 597}, {0, 0}, {597, 0}, {597, 597}};
  for (int side : {0, 1}) {
    SCOPED_TRACE(side == 0 ? "left" : "right");
    liquid_funnel::Setup(*s);
    SeedRandom(static_cast<uint32_t>(side + 1));
    Trap();
    BoxWatch watch(s->boxSide);
    testhooks::InjectKeyCodes({13});
    int frame = 0;
    auto run = [&](int frames, int x, int y, int buttons, int pourEvery) {
      testhooks::InjectMouse(x, y, buttons);
      for (int f = 0; f < frames && !HasFatalFailure(); ++f) {
        if (pourEvery > 0 && f % pourEvery == 0) testhooks::InjectKeyCodes({'a'});
        ASSERT_TRUE(liquid_funnel::Frame(*s));
        watch.Check(*s, frame++);
      }
    };
    // The pour drifts left (its prev lies up and right of it); the push sends it right.
    if (side == 0) run(900, 3, 150, 0, 4);
    if (side == 1) run(900, 560, 150, 2, 4);
    for (const auto& corner : cornerPixels) run(250, corner[0], corner[1], 2, 0);
    MaskFloatTraps();
  }
}

// Random input: pours anywhere, pushes, pulls, Space and Enter, with the traps on.
TEST_F(LiquidFunnelRun, RandomInputKeepsTheLiquidInTheBox) {
  testsupport::RandomInputPlan plan;
  plan.keys = {{'a'}, {'A'}, {0, 65}, {32}, {13}, {0, 107}};
  plan.keyChance = 0.8;
  plan.buttonSets = {0, 1, 2, 3, 1 | 8};
  for (uint32_t seed : {11u, 12u}) {
    SCOPED_TRACE(seed);
    liquid_funnel::Setup(*s);
    SeedRandom(seed);
    Trap();
    BoxWatch watch(s->boxSide);
    int frame = 0;
    const int ran = testsupport::RunRandomInput(seed, 3000, plan, [&] {
      if (frame % 4 == 0) testhooks::InjectKeyCodes({'a'});
      const bool going = liquid_funnel::Frame(*s);
      watch.Check(*s, frame++);
      return going && !HasFatalFailure();
    });
    MaskFloatTraps();
    EXPECT_EQ(ran, 3000) << "only Esc ends the funnel, and the plan never types it";
  }
}

}  // namespace
