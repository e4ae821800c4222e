#include "fluids/fluid_cube_gl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "fluids/gravity_tilt.h"
#include "fluids/sphere_culling.h"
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

// The plain form: gluSphere sent for every particle (smooth normals, as the quadric is made) and
// back faces always drawn.
SphereList PlainSpheres(const SphereList& listed) {
  SphereList plain = listed;
  plain.list = 0;
  plain.cullWhenSafe = false;
  return plain;
}

struct View {
  double yaw, pitch, distance;
};

// The view whose eye stands at the point (in OpenGL coordinates), looking at the target.
View ViewWithEyeAt(Vec3 eye) {
  const double distance = Length(eye), toDegrees = 180 / std::numbers::pi;
  return {std::atan2(-eye.x, eye.z) * toDegrees, std::asin(eye.y / distance) * toDegrees, distance};
}

// A particle's sphere centre in OpenGL coordinates, where the frame draws it.
Vec3 DrawnCentre(const FluidParticle<Vec3>& p) {
  return {p.pos.x - fluid_cube_gl::kWorldShift, p.pos.y, p.pos.z - fluid_cube_gl::kWorldShift};
}

// Every frame of the program, drawn one after another in its own context as a run draws them, is
// compared with the plain form of the same frame drawn in a fresh context, and leaves OpenGL's
// culling as its guard chose. The guard may cull only when no sphere reaches the near plane
// OpenGL used for the frame, and must when every sphere clears it by far.
TEST_F(FluidCubeGl, FramesMatchThePlainFormOnBothSidesOfTheCullingGuard) {
  ASSERT_NE(s->sphere.list, 0u);
  // A liquid under way after seeded random input: turned, zoomed, viscosity switched.
  testsupport::RandomInputPlan plan;
  plan.keys = {{'a'}, {'z'}, {' '}};
  plan.heldKeys = {37, 38, 39, 40};
  testsupport::RunRandomInput(12, 120, plan, [this] { return fluid_cube_gl::Frame(*s); });
  testhooks::ClearInput();
  struct Case {
    View view;
    int straddler = -1;  // the particle moved onto the near plane straight ahead, if any
  };
  // From afar, at the start distance and close in, to inside the liquid (distance 8 puts the eye
  // among the particles); pitch 90 makes the up vector parallel to the view; distances 0 and
  // below leave no near plane. Oblique views put the near plane across the liquid at a slant.
  std::vector<Case> cases;
  for (View v :
       {View{138, 166, 510}, {0, 0, 510},     {45, 200, 300},   {138, 166, 160}, {90, 30, 250},
        {200, -40, 400},     {300, 100, 700}, {138, 166, 1000}, {138, 166, 100}, {10, 20, 60},
        {250, 300, 30},      {138, 166, 8},   {0, 90, 200},     {0, 0, 0},       {0, 0, -200},
        {138, 166, 20},      {30, 150, 40},   {90, 180, 15},    {0, 89, 230},    {0, 91, 240},
        {45, 80, 220},       {37, 23, 150},   {-70, 130, 90},   {160, -65, 200}, {215, 48, 120},
        {305, -20, 180},     {75, 75, 110},   {120, 200, 260}}) {
    cases.push_back({v});
  }
  // The eye among the particles away from the middle of the liquid, a little off a particle so
  // that it stands between spheres, each view after one that culls.
  for (int i : {40, 500, 1100, 1650}) {
    cases.push_back({{138, 166, 510}});
    cases.push_back({ViewWithEyeAt(DrawnCentre(s->particles[i]) + Vec3{2, 1.5, -2})});
  }
  // A particle straddling the near plane straight ahead while all the others lie far beyond it:
  // culling would open it up, so the guard must keep the back faces, whichever particle it is.
  for (int i : {0, fluid_cube_gl::kParticles / 2, fluid_cube_gl::kParticles - 1}) {
    cases.push_back({{138, 166, 510}, i});
    cases.push_back({{300, 40, 350}});
    cases.push_back({{200, -40, 400}, i});
  }
  const SphereList listed = s->sphere;
  auto prepare = [this](const Case& c, size_t k, const SphereList& sphere) {
    auto st = std::make_unique<State>(*s);
    st->camera.yaw = c.view.yaw;
    st->camera.pitch = c.view.pitch;
    st->camera.distance = c.view.distance;
    st->viscosity = k % 2 == 0;
    st->sphere = sphere;
    if (c.straddler >= 0) {
      const NearPlane plane = OrbitNearPlane(st->camera);
      const Vec3 onPlane = plane.eye + plane.zNear * plane.forward;
      FluidParticle<Vec3>& p = st->particles[c.straddler];
      p.pos = p.prev = {onPlane.x + fluid_cube_gl::kWorldShift, onPlane.y,
                        onPlane.z + fluid_cube_gl::kWorldShift};
      p.vel = p.shift = {};  // it stays where it is put: no move, no neighbours, walls act later
    }
    return st;
  };
  auto trace = [&cases](size_t k) {
    const Case& c = cases[k];
    return ::testing::Message() << "case " << k << ": yaw " << c.view.yaw << " pitch "
                                << c.view.pitch << " distance " << c.view.distance << " straddler "
                                << c.straddler;
  };

  // The program's frames, in its own context.
  std::vector<testhooks::RgbImage> frames;
  std::vector<bool> culled;
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(trace(k));
    auto st = prepare(cases[k], k, listed);
    ASSERT_TRUE(fluid_cube_gl::Frame(*st));
    frames.push_back(testhooks::LastGLFrame());
    culled.push_back(st->backFacesCulled);
    testsupport::ExpectCullingState(st->backFacesCulled);
    const testsupport::FrameNearPlane plane = testsupport::ReadFrameNearPlane();
    double nearest = std::numeric_limits<double>::infinity(), nearestOther = nearest;
    int nearestIndex = -1;
    for (int i = 0; i < st->count; ++i) {
      const double clearance =
          plane.Clearance(DrawnCentre(st->particles[i]), fluid_cube_gl::kSphereRadius);
      if (clearance < nearest) {
        nearest = clearance;
        nearestIndex = i;
      }
      if (i != cases[k].straddler) nearestOther = std::min(nearestOther, clearance);
    }
    if (st->backFacesCulled) {
      EXPECT_TRUE(plane.usable);
      EXPECT_GT(nearest, 0) << "culled with particle " << nearestIndex << " on the near plane";
    } else if (plane.usable) {
      EXPECT_LT(nearest, 0.01 * (st->camera.distance + 250))
          << "back faces drawn with every sphere far beyond the near plane";
    }
    if (cases[k].straddler >= 0) {  // the case is what it claims
      EXPECT_LT(plane.Clearance(DrawnCentre(st->particles[cases[k].straddler]),
                                fluid_cube_gl::kSphereRadius),
                0);
      EXPECT_GT(nearestOther, 1);
    }
  }

  // The plain form of each frame, each in a context no frame has drawn in before.
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(trace(k));
    testsupport::OpenFreshGLWindow();
    auto st = prepare(cases[k], k, PlainSpheres(listed));
    ASSERT_TRUE(fluid_cube_gl::Frame(*st));
    ASSERT_FALSE(st->backFacesCulled);
    testsupport::ExpectSameFrame(frames[k], testhooks::LastGLFrame());
  }
  const testsupport::CullingTally tally = testsupport::TallyCulling(culled);
  EXPECT_GE(tally.culled, 8);
  EXPECT_GE(tally.whole, 5);  // close in, and the views without a near plane
  // Culling left on from the frame before shows only in a frame that must not cull.
  EXPECT_GE(tally.culledThenWhole, 5);
}

TEST(NearPlaneGuard, OnlySpheresWhollyBeyondTheNearPlaneByTheMarginPass) {
  // An eye on +z at 100 looking at the origin: near plane at z = 100 - 12.5 = 87.5.
  OrbitCamera camera;
  StartOrbitCamera(camera, BlobVolumeGlOrbit);
  camera.distance = 100;
  const NearPlane plane = OrbitNearPlane(camera);
  ASSERT_TRUE(plane.usable);
  EXPECT_EQ(plane.zNear, 12.5);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    Vec3 centre;
    bool beyond;
  };
  // The margin at the plane is about a thousandth of |centre| + |eye| + near + radius, ~0.2.
  const Case cases[] = {
      {{0, 0, 0}, true},      {{30, -30, 60}, true}, {{0, 0, 85.3}, true},
      {{0, 0, 85.5}, false},   // the nearest point 12.5 from the eye: on the plane
      {{0, 0, 85.45}, false},  // beyond by 0.05, inside the margin
      {{0, 0, 87.5}, false},   // cut through its middle
      {{0, 0, 99}, false},     // the eye inside it
      {{0, 0, 150}, false},    // behind the eye
      {{nan, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "centre z " << c.centre.z);
    EXPECT_EQ(SphereBeyondNearPlane(plane, c.centre, 2.0), c.beyond);
  }
  // A box of centres passes only if its nearest corner does.
  EXPECT_TRUE(BoxOfSpheresBeyondNearPlane(plane, {-20, -20, -20}, {19, 19, 19}, 2.0));
  EXPECT_FALSE(BoxOfSpheresBeyondNearPlane(plane, {-20, -20, -20}, {19, 19, 85.5}, 2.0));
  // No near plane to trust: distance 0 or below, or not finite.
  for (double distance : {0.0, -100.0, nan, std::numeric_limits<double>::infinity()}) {
    camera.distance = distance;
    EXPECT_FALSE(SphereBeyondNearPlane(OrbitNearPlane(camera), {0, 0, -1000}, 2.0)) << distance;
  }
}

}  // namespace
