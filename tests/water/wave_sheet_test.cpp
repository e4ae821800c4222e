/*
 * Tests the wave sheet's displacement function and node table, then two programs built on them:
 * wave_sheet_wire, drawn into pages with a fly camera, and wave_sheet_gl, rendered through OpenGL
 * with an orbit camera steered by typed keys. The displacement tests pin known values at time
 * zero, an exact odd symmetry there, and that FillSheetNodes stores every node scaled. The program
 * tests drive Frame through the test hooks, which inject mouse, typed and held keys, and read back
 * the drawn pages or the captured OpenGL frame. The wire fixture runs its frames with
 * floating-point traps enabled.
 */
#include "water/wave_sheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/fp_env.h"
#include "platform/gl_api.h"
#include "platform/graph.h"
#include "platform/test_hooks.h"
#include "tests/support/gl_program_test.h"
#include "tests/support/random_input.h"
#include "water/wave_sheet_gl.h"
#include "water/wave_sheet_wire.h"

namespace {

// --- The sheet ---

TEST(SheetDisplacement, KnownNodesAtTimeZeroAndOddSymmetry) {
  // A node's column and row indices with the displacement expected there at time zero.
  struct Case {
    int i, j;
    SheetNode d;
  };
  const Case cases[] = {
      {0, 0, {0, 0, 0}},
      {1, 0, {0.389418, 0.479426, 0.564642}},
      {0, 1, {0.939738, 0.954061, 0.958851}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "node " << c.i << ", " << c.j);
    const SheetNode d = SheetDisplacement(c.i, c.j, 0);
    // The expected values are given to six decimals, so the tolerance is half a unit in their last
    // place.
    EXPECT_NEAR(d.dx, c.d.dx, 5e-7);
    EXPECT_NEAR(d.dy, c.d.dy, 5e-7);
    EXPECT_NEAR(d.dz, c.d.dz, 5e-7);
  }
  // Every node of the sheet is compared with its mirror through the centre using exact equality,
  // so at time zero SheetDisplacement must be odd bit for bit; node (0, 0) is its own mirror and
  // must be zero, as the first case also says.
  for (int j = -kSheetHalfRows; j <= kSheetHalfRows; ++j) {
    for (int i = -kSheetHalfColumns; i <= kSheetHalfColumns; ++i) {
      const SheetNode a = SheetDisplacement(i, j, 0), b = SheetDisplacement(-i, -j, 0);
      ASSERT_EQ(a.dx, -b.dx) << i << ", " << j;
      ASSERT_EQ(a.dy, -b.dy) << i << ", " << j;
      ASSERT_EQ(a.dz, -b.dz) << i << ", " << j;
    }
  }
  // Later the symmetry goes: the sheet moves.
  EXPECT_NE(SheetDisplacement(1, 2, 0.5).dx, -SheetDisplacement(-1, -2, 0.5).dx);
}

// FillSheetNodes at time 0.37 with scale 100 must store exactly 100 times SheetDisplacement at
// that time, with no other rounding, because the comparisons are exact.
TEST(SheetNodes, EveryNodeHasItsOwnRecordScaledAsAsked) {
  SheetNodes nodes;
  FillSheetNodes(nodes, 0.37, 100);
  for (int j = -kSheetHalfRows; j <= kSheetHalfRows; ++j) {
    for (int i = -kSheetHalfColumns; i <= kSheetHalfColumns; ++i) {
      const SheetNode d = SheetDisplacement(i, j, 0.37);
      ASSERT_EQ(nodes.At(i, j).dx, 100 * d.dx) << i << ", " << j;
      ASSERT_EQ(nodes.At(i, j).dy, 100 * d.dy) << i << ", " << j;
      ASSERT_EQ(nodes.At(i, j).dz, 100 * d.dz) << i << ", " << j;
    }
  }
  // The two corner nodes are the first and last records of the node vector, so At offsets both
  // indices by the half sizes and the storage begins and ends at the sheet's corners.
  EXPECT_EQ(&nodes.At(-7, -6), &nodes.node.front());
  EXPECT_EQ(&nodes.At(7, 6), &nodes.node.back());
}

// --- wave_sheet_wire ---

class WaveSheetWire : public ::testing::Test {
 protected:
  // Traps are enabled only after Setup, so only the frames, not the setup, are held to them.
  void SetUp() override {
    testhooks::EnterTestMode();
    s = std::make_unique<wave_sheet_wire::State>();
    wave_sheet_wire::Setup(*s);
    // This program keeps the run-time's floating-point traps: its frames must not trip them.
    EnableFloatTraps();
  }
  // Traps are masked first so that clearing input and closing the window run as usual.
  void TearDown() override {
    MaskFloatTraps();
    testhooks::ClearInput();
    CloseGraphWindow();
  }
  // Counts pure white pixels over the whole 800 x 600 window on the page the hooks report as the
  // draw page.
  int WhitePixels() const {
    const int page = testhooks::DrawPageIndex();
    const Color white = ColorFromRGB(255, 255, 255);
    int n = 0;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) n += testhooks::PageValue(page, x, y) == white;
    return n;
  }
  std::unique_ptr<wave_sheet_wire::State> s;
};

TEST_F(WaveSheetWire, FirstFrameDrawsTheSheetAtTimeZeroWithWholeVertices) {
  ASSERT_TRUE(wave_sheet_wire::Frame(*s));
  // After one frame the time is 0.01, yet the vertices below match the sheet at time zero: the
  // frame fills the nodes with the time it had before adding its step.
  EXPECT_EQ(s->t, 0.01);
  struct Case {
    int i, j;
    Vec3 v;
  };
  // The vertices are compared exactly, so SheetVertex yields whole numbers; node (0, 0), whose
  // displacement is zero, sits at (0, 0, 6).
  const Case cases[] = {{0, 0, {0, 0, 6}}, {1, 0, {40, 48, 62}}, {0, 1, {94, 96, 102}}};
  for (const Case& c : cases) {
    const Vec3 v = wave_sheet_wire::SheetVertex(s->nodes, c.i, c.j);
    EXPECT_EQ(v.x, c.v.x) << c.i << ", " << c.j;
    EXPECT_EQ(v.y, c.v.y) << c.i << ", " << c.j;
    EXPECT_EQ(v.z, c.v.z) << c.i << ", " << c.j;
  }
  // Every vertex lies between depths 244 and 768 in front of the camera: nothing is cut.
  for (int j = -kSheetHalfRows; j <= kSheetHalfRows; ++j) {
    for (int i = -kSheetHalfColumns; i <= kSheetHalfColumns; ++i) {
      const Vec3 v = wave_sheet_wire::SheetVertex(s->nodes, i, j);
      // Depth is the vertex's offset from the camera projected onto the camera's forward
      // direction.
      const double depth = Dot(v - s->camera.position, s->camera.forward);
      EXPECT_GE(depth, 244) << i << ", " << j;
      EXPECT_LE(depth, 768) << i << ", " << j;
    }
  }
  EXPECT_GT(WhitePixels(), 2000);
  // After a frame the shown page is the other one of the two, so the pages swap each frame.
  EXPECT_EQ(testhooks::ShownPageIndex(), 1 - testhooks::DrawPageIndex());
  // The time is added up frame by frame.
  ASSERT_TRUE(wave_sheet_wire::Frame(*s));
  ASSERT_TRUE(wave_sheet_wire::Frame(*s));
  // The time is written as the same repeated sum the frames perform, so exact equality holds; the
  // nodes lag one step behind, at 0.01 + 0.01.
  EXPECT_EQ(s->t, 0.01 + 0.01 + 0.01);
  EXPECT_EQ(s->nodes.At(3, 2).dz, 100 * SheetDisplacement(3, 2, 0.01 + 0.01).dz);
}

TEST_F(WaveSheetWire, OnlyTheLeftButtonAloneTurnsAndHeldKeysFly) {
  struct Case {
    int buttons;
    double yaw;
  };
  // Only button value 1 alone turns: a drag of 400 pixels in x gives a yaw of 400 / 256; the right
  // button, both buttons, or the left button with bit 8 or 16 set leave the yaw at 0.
  const Case cases[] = {{1, 400.0 / 256}, {2, 0}, {1 | 8, 0}, {1 | 16, 0}, {3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "buttons " << c.buttons);
    // The camera is restarted for each case so every yaw is measured from the same starting pose.
    StartFlyCamera(s->camera, wave_sheet_wire::kCamera);
    testhooks::InjectMouse(400, 300, c.buttons);  // a drag from (0, 0) in the first frame
    ASSERT_TRUE(wave_sheet_wire::Frame(*s));
    EXPECT_EQ(s->camera.yaw, c.yaw);
  }
  testhooks::ClearInput();
  StartFlyCamera(s->camera, wave_sheet_wire::kCamera);
  testhooks::SetHeldKey(38, true);  // Up: along forward, +z
  testhooks::SetHeldKey(39, true);  // Right: along right, +x
  ASSERT_TRUE(wave_sheet_wire::Frame(*s));
  // With Up and Right held for one frame the camera moves 2.1 along each axis, x from 0 and z from
  // -500.
  EXPECT_DOUBLE_EQ(s->camera.position.x, 2.1);
  EXPECT_DOUBLE_EQ(s->camera.position.z, -500 + 2.1);
}

TEST_F(WaveSheetWire, OnlyEscHeldAtTheEndOfAFrameEnds) {
  // A typed Esc, an extended key pair and a letter are queued; typed keys never end the program.
  testhooks::InjectKeyCodes({27, 0, 107});
  EXPECT_TRUE(wave_sheet_wire::Frame(*s));
  EXPECT_TRUE(KeyWaiting());  // the key ring is never read
  testhooks::SetHeldKey(27, true);
  EXPECT_FALSE(wave_sheet_wire::Frame(*s));
  // Two frames have run, each adding 0.01.
  EXPECT_EQ(s->t, 0.02);  // the frame that sees Esc held is still drawn
}

TEST_F(WaveSheetWire, RandomInputEndsNoFrameWithARunTimeError) {
  testsupport::RandomInputPlan plan;
  plan.heldKeys = {37, 38, 39, 40, 65, 90};
  plan.keys = {{27}, {0, 107}, {'a'}};
  // Seed 18 drives up to 4000 frames; the held keys never include Esc and the typed Esc is
  // ignored, so every frame must return true without a run-time error.
  const int frames =
      testsupport::RunRandomInput(18, 4000, plan, [this] { return wave_sheet_wire::Frame(*s); });
  EXPECT_EQ(frames, 4000);
}

// --- wave_sheet_gl ---

using WaveSheetGl = testsupport::GLProgramTest<wave_sheet_gl::State, wave_sheet_gl::Setup>;

// SheetCellColour returns unclamped components, such as 1.65 at (-7, -6) and -0.3 at (6, 5);
// clamping happens only when they are drawn.
TEST(WaveSheetGlColour, CornerCellsAndTheirClampedColours) {
  struct Case {
    int i, j;
    wave_sheet_gl::CellColour c;
  };
  const Case cases[] = {
      {-7, -6, {0.8, 1.4, 1.65}}, {6, 5, {-0.3, 0.1, 0.45}}, {0, 0, {0.2, 0.7, 1}}};
  for (const Case& c : cases) {
    const wave_sheet_gl::CellColour got = wave_sheet_gl::SheetCellColour(c.i, c.j);
    EXPECT_NEAR(got.r, c.c.r, 1e-15) << c.i << ", " << c.j;
    EXPECT_NEAR(got.g, c.c.g, 1e-15) << c.i << ", " << c.j;
    EXPECT_NEAR(got.b, c.c.b, 1e-15) << c.i << ", " << c.j;
  }
}

// H and P (typed, or as the code after a 0) change pitch by -5 and +5, K and M change yaw by -5
// and +5, a and z change fovy by -1 and +1, s and x change distance by +0.1 and -0.1; capitals A,
// Z, S, X and the pair 0, 107 do nothing, two M's turn only 5 because one key is taken per frame,
// and Esc ends.
TEST_F(WaveSheetGl, TypedKeysChangeTheCameraOnePerFrame) {
  struct Case {
    std::vector<int> codes;
    double yaw, pitch;  // after the frame, from 0
    int fovy;           // from 5
    double distance;    // from 100
    bool goesOn;
  };
  const Case cases[] = {
      {{0, 72}, 0, -5, 5, 100, true}, {{'H'}, 0, -5, 5, 100, true},
      {{0, 80}, 0, 5, 5, 100, true},  {{'P'}, 0, 5, 5, 100, true},
      {{0, 75}, -5, 0, 5, 100, true}, {{'K'}, -5, 0, 5, 100, true},
      {{0, 77}, 5, 0, 5, 100, true},  {{'M'}, 5, 0, 5, 100, true},
      {{'a'}, 0, 0, 4, 100, true},    {{'z'}, 0, 0, 6, 100, true},
      {{'s'}, 0, 0, 5, 100.1, true},  {{'x'}, 0, 0, 5, 99.9, true},
      {{'A'}, 0, 0, 5, 100, true},    {{'Z'}, 0, 0, 5, 100, true},
      {{'S'}, 0, 0, 5, 100, true},    {{'X'}, 0, 0, 5, 100, true},
      {{0, 107}, 0, 0, 5, 100, true}, {{'M', 'M'}, 5, 0, 5, 100, true},
      {{27}, 0, 0, 5, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "codes " << c.codes[0] << " " << c.codes.back());
    // Each case restarts the orbit camera and clears input so its changes are counted from yaw 0,
    // pitch 0, fovy 5 and distance 100.
    StartOrbitCamera(s->camera, WaveSheetGlOrbit);
    testhooks::ClearInput();
    testhooks::InjectKeyCodes(c.codes);
    EXPECT_EQ(wave_sheet_gl::Frame(*s), c.goesOn);
    EXPECT_EQ(s->camera.yaw, c.yaw);
    EXPECT_EQ(s->camera.pitch, c.pitch);
    EXPECT_EQ(s->camera.fovy, c.fovy);
    // The distance is compared with a tolerance because 100 plus or minus 0.1 is not exact in
    // binary.
    EXPECT_NEAR(s->camera.distance, c.distance, 1e-12);
  }
}

// Angles wrap by a remainder that keeps the dividend's sign, applied each frame even with no key:
// 355 + 5 gives 0, -355 - 5 gives 0, 720 gives 0, 365 gives 5, -725 gives -5, and -1000 gives
// -280, since -1000 = -2 x 360 - 280.
TEST_F(WaveSheetGl, AnglesKeepTheSignOfTheDividend) {
  struct Case {
    double yaw, pitch;
    int code;
    double wantYaw, wantPitch;
  };
  const Case cases[] = {
      {355, 0, 'M', 0, 0},  {0, 0, 'K', -5, 0},  {-355, 0, 'K', 0, 0},       {0, 355, 'P', 0, 0},
      {0, -355, 'H', 0, 0}, {720, 365, 0, 0, 5}, {-725, -1000, 0, -5, -280},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.yaw << ", " << c.pitch << " key " << c.code);
    s->camera.yaw = c.yaw;
    s->camera.pitch = c.pitch;
    testhooks::ClearInput();
    if (c.code != 0) testhooks::InjectKeyCodes({c.code});
    ASSERT_TRUE(wave_sheet_gl::Frame(*s));
    EXPECT_EQ(s->camera.yaw, c.wantYaw);
    EXPECT_EQ(s->camera.pitch, c.wantPitch);
  }
}

struct SheetPixels {
  int coloured = 0;  // not black
  int edgeRuns = 0;  // along the middle row: black runs of 1 to 3 pixels between coloured pixels
  int clampedCorner = 0;  // cell (-7, -6) drawn as (0.8, 1, 1)
  int darkCorner = 0;     // cell (6, 5) drawn as (0, 0.1, 0.45)
};

// A tolerance of one per channel absorbs rounding from colour to byte: 0.8 x 255 = 204, 0.1 x 255
// = 25.5 becomes 26, 0.45 x 255 = 114.75 becomes 115.
bool Near(const uint8_t* p, int r, int g, int b) {
  return std::abs(p[0] - r) <= 1 && std::abs(p[1] - g) <= 1 && std::abs(p[2] - b) <= 1;
}

SheetPixels CountSheet(const testhooks::RgbImage& image) {
  SheetPixels n;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = image.At(x, y);
      n.coloured += p[0] != 0 || p[1] != 0 || p[2] != 0;
      n.clampedCorner += Near(p, 204, 255, 255);
      n.darkCorner += Near(p, 0, 26, 115);
    }
  }
  // In each row, run stays -1 until the first coloured pixel, so the black margin on the left is
  // never counted, and a black run still open at the right edge is never closed by a coloured
  // pixel, so it is not counted either.
  for (int y = 0; y < image.height; ++y) {
    int run = -1;  // -1 until the first coloured pixel of the row
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* p = image.At(x, y);
      const bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
      if (!black) {
        if (run >= 1 && run <= 3) ++n.edgeRuns;
        run = 0;
      } else if (run >= 0) {
        ++run;
      }
    }
  }
  return n;
}

TEST_F(WaveSheetGl, RendersColouredQuadsWithBlackEdges) {
  ASSERT_TRUE(wave_sheet_gl::Frame(*s));
  const testhooks::RgbImage& image = testhooks::LastGLFrame();
  ASSERT_EQ(image.width, 800);
  ASSERT_EQ(image.height, 600);
  const SheetPixels n = CountSheet(image);
  // More than a quarter of the 800 x 600 window must be coloured.
  EXPECT_GT(n.coloured, 800 * 600 / 4);
  // The edges are thin black lines; drawn after their quads at the same depth, only part of each
  // passes the depth test.
  EXPECT_GT(n.edgeRuns, 1000);
  // Both corner colours must cover more than 100 pixels, which proves the clamped (0.8, 1, 1) and
  // (0, 0.1, 0.45) reach the screen.
  EXPECT_GT(n.clampedCorner, 100);
  EXPECT_GT(n.darkCorner, 100);
}

// Six a's take fovy from 5 to -1 and 1001 x's take distance from 100 to -0.1; one key is used per
// frame, so 1007 frames consume them all.
TEST_F(WaveSheetGl, UnguardedZoomRendersWithoutStopping) {
  // fovy and distance have no bounds: 0 and below reach the projection as they are.
  for (int k = 0; k < 6; ++k) testhooks::InjectKeyCodes({'a'});
  for (int k = 0; k < 1001; ++k) testhooks::InjectKeyCodes({'x'});
  for (int frame = 0; frame < 6 + 1001; ++frame) ASSERT_TRUE(wave_sheet_gl::Frame(*s));
  EXPECT_EQ(s->camera.fovy, -1);
  // The distance is checked with a tolerance because 1001 subtractions of 0.1 pile up rounding.
  EXPECT_NEAR(s->camera.distance, -0.1, 1e-9);
  EXPECT_EQ(testhooks::LastGLFrame().width, 800);
}

}  // namespace
