#include "fluids/fluid_cube_gl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fluids/gravity_tilt.h"
#include "fluids/start_block.h"
#include "platform/gl_api.h"
#include "platform/graph.h"
#include "platform/test_hooks.h"
#include "tests/support/gl_program_test.h"
#include "tests/support/random_input.h"

namespace {

using fluid_cube_gl::State;

class FluidCubeGl : public testsupport::GLProgramTest<State, fluid_cube_gl::Setup> {
 protected:
  void Release(State& st) override {
    DeleteSphereList(st.sphere);
    glu::DeleteQuadric(st.quadric);
  }
};

struct PixelCounts {
  int grey = 0;      // the cube's edges
  int coloured = 0;  // the particles: pure hues of full components
  int redZero = 0;   // coloured pixels without red (blue, cyan or green particles)
};

PixelCounts Count(const testhooks::RgbImage& image) {
  PixelCounts n;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = image.At(x, y);
      const bool full[3] = {p[0] == 255, p[1] == 255, p[2] == 255};
      const bool none[3] = {p[0] == 0, p[1] == 0, p[2] == 0};
      if (p[0] == p[1] && p[1] == p[2] && p[0] >= 120 && p[0] <= 135) ++n.grey;
      bool pure = true, any = false;
      for (int k = 0; k < 3; ++k) {
        pure = pure && (full[k] || none[k]);
        any = any || full[k];
      }
      if (pure && any) {
        ++n.coloured;
        if (none[0]) ++n.redZero;
      }
    }
  }
  return n;
}

TEST_F(FluidCubeGl, StartBlockFillsThirteenPerRowAndElevenLayers) {
  const auto& p = s->particles;
  ASSERT_EQ(s->count, 1728);
  EXPECT_EQ(p[0].pos.x, 62.5);
  EXPECT_EQ(p[0].pos.y, 62.5);
  EXPECT_EQ(p[0].pos.z, 62.5);
  EXPECT_EQ(p[12].pos.x, 187.49999999999997);  // twelve steps stay below 187.5: 13 to a row
  EXPECT_EQ(p[13].pos.x, 62.5);
  EXPECT_GT(p[13].pos.y, p[12].pos.y);
  EXPECT_EQ(p[168].pos.z, 62.5);  // 169 to a layer
  EXPECT_GT(p[169].pos.z, 62.5);
  EXPECT_EQ(p[169].pos.y, 62.5);
  EXPECT_NEAR(p[1727].pos.x, 177.08, 5e-3);
  EXPECT_NEAR(p[1727].pos.y, 83.33, 5e-3);
  EXPECT_NEAR(p[1727].pos.z, 166.67, 5e-3);
  EXPECT_NEAR(p[1690].pos.z, 166.67, 5e-3);  // the eleventh layer holds 38
  EXPECT_NEAR(p[1689].pos.z, 156.25, 5e-3);
}

TEST_F(FluidCubeGl, RendersColouredParticlesInsideTheGreyCube) {
  for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(fluid_cube_gl::Frame(*s));
  const testhooks::RgbImage& image = testhooks::LastGLFrame();
  ASSERT_EQ(image.width, 800);
  ASSERT_EQ(image.height, 600);
  const PixelCounts n = Count(image);
  EXPECT_GT(n.grey, 500);
  EXPECT_GT(n.coloured, 500);
  // Viscosity is on at start: every particle is drawn with full red.
  EXPECT_EQ(n.redZero, 0);
}

TEST_F(FluidCubeGl, SpaceTogglesTheRedRaiseFromTheNextFrame) {
  for (int frame = 0; frame < 30; ++frame) ASSERT_TRUE(fluid_cube_gl::Frame(*s));
  testhooks::InjectKeyCodes({' '});
  ASSERT_TRUE(fluid_cube_gl::Frame(*s));
  EXPECT_FALSE(s->viscosity);
  EXPECT_EQ(Count(testhooks::LastGLFrame()).redZero, 0);  // the frame of the key still had it on
  ASSERT_TRUE(fluid_cube_gl::Frame(*s));
  EXPECT_GT(Count(testhooks::LastGLFrame()).redZero, 0);
  testhooks::InjectKeyCodes({' '});
  ASSERT_TRUE(fluid_cube_gl::Frame(*s));
  ASSERT_TRUE(fluid_cube_gl::Frame(*s));
  EXPECT_TRUE(s->viscosity);
  EXPECT_EQ(Count(testhooks::LastGLFrame()).redZero, 0);
}
TEST_F(FluidCubeGl, TypedKeysOnePerFrame) {
  struct Case {
    std::vector<int> codes;
    double distance;  // after the frame, from 510
    bool goesOn;
  };
  const Case cases[] = {
      {{'a'}, 500, true},      {{'z'}, 520, true},    {{'A'}, 510, true},
      {{'Z'}, 510, true},      {{0, 107}, 510, true},  // the close box does not end the program
      {{'a', 'a'}, 500, true},                         // one key a frame: the second waits
      {{27}, 510, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "first code " << c.codes[0]);
    s->camera.distance = 510;
    testhooks::ClearInput();
    testhooks::InjectKeyCodes(c.codes);
    EXPECT_EQ(fluid_cube_gl::Frame(*s), c.goesOn);
    EXPECT_EQ(s->camera.distance, c.distance);
  }
}

TEST_F(FluidCubeGl, HeldArrowsAndRightDragTurnTheViewAndTheGravity) {
  EXPECT_NEAR(s->params.gravity.y, 0.02, 1e-18);
  testhooks::SetHeldKey(40, true);  // Down
  testhooks::SetHeldKey(39, true);  // Right
  ASSERT_TRUE(fluid_cube_gl::Frame(*s));
  ASSERT_TRUE(fluid_cube_gl::Frame(*s));
  EXPECT_EQ(s->camera.pitch, 168);
  EXPECT_EQ(s->camera.yaw, 140);
  // The step of the frame ran with gravity turned by this frame's angles.
  const Vec3 g = GravityTilt(140, 168);
  EXPECT_EQ(s->params.gravity.x, 0.02 * g.x);
  EXPECT_EQ(s->params.gravity.y, 0.02 * g.y);
  EXPECT_EQ(s->params.gravity.z, 0.02 * g.z);
  testhooks::ClearInput();
  // A right-button drag in the first frame of the pointer jumps from (0, 0): one degree a pixel.
  testhooks::InjectMouse(400, 300, 2);
  ASSERT_TRUE(fluid_cube_gl::Frame(*s));
  EXPECT_EQ(s->camera.yaw, 540);
  EXPECT_EQ(s->camera.pitch, 468);
}

TEST_F(FluidCubeGl, EnterRestoresTheStartBlockAndKeepsViewAndViscosity) {
  static FluidParticle<Vec3> start[fluid_cube_gl::kParticles];
  StartBlock(start, fluid_cube_gl::kParticles, 4, 3);
  testhooks::InjectKeyCodes({' '});
  testhooks::SetHeldKey(37, true);
  for (int frame = 0; frame < 4; ++frame) ASSERT_TRUE(fluid_cube_gl::Frame(*s));
  testhooks::ClearInput();
  ASSERT_NE(s->particles[0].pos.y, start[0].pos.y);  // the liquid has moved
  testhooks::InjectKeyCodes({13});
  ASSERT_TRUE(fluid_cube_gl::Frame(*s));
  for (int i = 0; i < fluid_cube_gl::kParticles; ++i) {
    const FluidParticle<Vec3>& p = s->particles[i];
    ASSERT_TRUE(p.pos.x == start[i].pos.x && p.pos.y == start[i].pos.y && p.pos.z == start[i].pos.z)
        << i;
    ASSERT_TRUE(p.prev.x == p.pos.x && p.prev.y == p.pos.y && p.prev.z == p.pos.z) << i;
    ASSERT_TRUE(p.shift.x == 0 && p.shift.y == 0 && p.shift.z == 0) << i;
  }
  EXPECT_EQ(s->camera.yaw, 134);
  EXPECT_FALSE(s->viscosity);
}

TEST_F(FluidCubeGl, SphereListFramesMatchGluSphereCalledEachTime) {
  ASSERT_NE(s->sphere.list, 0u);
  // A liquid under way after seeded random input: turned, zoomed, viscosity switched.
  testsupport::RandomInputPlan plan;
  plan.keys = {{'a'}, {'z'}, {' '}};
  plan.heldKeys = {37, 38, 39, 40};
  testsupport::RunRandomInput(12, 120, plan, [this] { return fluid_cube_gl::Frame(*s); });
  testhooks::ClearInput();
  struct View {
    double yaw, pitch, distance;
  };
  const View views[] = {{138, 166, 510}, {0, 0, 510}, {45, 200, 300}, {138, 166, 160}};
  const SphereList listed = s->sphere;
  SphereList direct = listed;
  direct.list = 0;  // gluSphere called for every particle
  for (const View& v : views) {
    for (bool viscosity : {true, false}) {
      SCOPED_TRACE(::testing::Message() << "yaw " << v.yaw << " pitch " << v.pitch << " distance "
                                        << v.distance << " viscosity " << viscosity);
      s->camera.yaw = v.yaw;
      s->camera.pitch = v.pitch;
      s->camera.distance = v.distance;
      s->viscosity = viscosity;
      auto copy = std::make_unique<State>(*s);  // the same state for both paths
      copy->sphere = direct;
      ASSERT_TRUE(fluid_cube_gl::Frame(*copy));
      const testhooks::RgbImage expected = testhooks::LastGLFrame();
      copy = std::make_unique<State>(*s);
      copy->sphere = listed;
      ASSERT_TRUE(fluid_cube_gl::Frame(*copy));
      const testhooks::RgbImage& got = testhooks::LastGLFrame();
      ASSERT_GT(Count(expected).coloured, 500);
      ASSERT_EQ(got.rgb.size(), expected.rgb.size());
      EXPECT_TRUE(got.rgb == expected.rgb);
    }
  }
}

}  // namespace
