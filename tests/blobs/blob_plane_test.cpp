#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "blobs/blob_plane_color.h"
#include "blobs/blob_plane_gray.h"
#include "platform/fp_env.h"
#include "platform/graph.h"
#include "platform/test_hooks.h"

namespace {

// Both rasters keep the run-time's floating-point traps: their frames must not trip them.
template <class State>
class BlobPlane : public ::testing::Test {
 protected:
  void Open(void (*setup)(State&)) {
    testhooks::EnterTestMode();
    s = std::make_unique<State>();
    setup(*s);
    EnableFloatTraps();
  }
  void TearDown() override {
    MaskFloatTraps();
    testhooks::ClearInput();
    CloseGraphWindow();
  }
  std::unique_ptr<State> s;
};

// Window pixels around the raster, just outside each of its edges.
const int kOutside[][2] = {{199, 100}, {600, 100}, {200, 99}, {200, 500}, {599, 500}, {0, 0}};

class BlobPlaneGray : public BlobPlane<blob_plane_gray::State> {
 protected:
  void SetUp() override { Open(blob_plane_gray::Setup); }
  Color At(int x, int y) {  // raster sample (x, y) on the page just drawn
    return testhooks::PageValue(testhooks::DrawPageIndex(), 200 + x, 100 + y);
  }
};

TEST_F(BlobPlaneGray, FirstFrameIsWhiteNearTheCornerBlackBeyondAndTheSecondFollowsThePaths) {
  ASSERT_TRUE(blob_plane_gray::Frame(*s));
  const Color white = ColorFromRGB(255, 255, 255), black = ColorFromRGB(0, 0, 0);
  struct Case {
    int x, y;
    int shade;  // 1 white, 0 black, -1 grey (neither)
  };
  // All four centres at (0, 0): white within about 112.5 pixels, black beyond about 122.6.
  const Case cases[] = {{0, 0, 1},    {112, 0, 1}, {0, 112, 1}, {79, 79, 1},   {118, 0, -1},
                        {84, 84, -1}, {123, 0, 0}, {87, 87, 0}, {399, 399, 0}, {399, 0, 0}};
  for (const Case& c : cases) {
    const Color v = At(c.x, c.y);
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    if (c.shade == 1) {
      EXPECT_EQ(v, white);
    } else if (c.shade == 0) {
      EXPECT_EQ(v, black);
    } else {
      EXPECT_TRUE(v != white && v != black);
    }
  }
  for (const auto& p : kOutside)
    EXPECT_EQ(testhooks::PageValue(testhooks::DrawPageIndex(), p[0], p[1]), black);
  // The paths ran after drawing: the second frame's centres.
  const double want[4][2] = {{200, 400}, {200, 280}, {200, 50}, {200, 120}};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(s->centers[c].x, want[c][0]);
    EXPECT_EQ(s->centers[c].y, want[c][1]);
  }
  const int first = testhooks::DrawPageIndex();
  ASSERT_TRUE(blob_plane_gray::Frame(*s));
  EXPECT_NE(testhooks::DrawPageIndex(), first);
  EXPECT_EQ(testhooks::ShownPageIndex(), first);  // the first frame's page is shown
  EXPECT_EQ(At(200, 280), white);
  EXPECT_EQ(At(200, 50), white);
  EXPECT_EQ(At(0, 0), black);
  EXPECT_EQ(At(399, 399), black);
  for (const auto& p : kOutside)
    EXPECT_EQ(testhooks::PageValue(testhooks::DrawPageIndex(), p[0], p[1]), black);
}

TEST_F(BlobPlaneGray, AnyKeyEndsAfterTheFrameAndStaysInTheRing) {
  const std::vector<int> keys[] = {{'x'}, {27}, {0, 107}};  // a letter, Esc, the close box
  for (const auto& k : keys) {
    testhooks::ClearInput();
    ASSERT_TRUE(blob_plane_gray::Frame(*s));
    testhooks::InjectKeyCodes(k);
    const int16_t n = s->n;
    EXPECT_FALSE(blob_plane_gray::Frame(*s));
    EXPECT_EQ(s->n, n + 1);  // the frame still moved the paths
    EXPECT_TRUE(KeyWaiting());
  }
}

TEST_F(BlobPlaneGray, RunsAcrossTheCounterWrapWithTrapsOn) {
  s->n = 32767 - 300;
  for (int f = 0; f < 600; ++f) ASSERT_TRUE(blob_plane_gray::Frame(*s));
  EXPECT_EQ(s->n, -32768 + 299);
}

class BlobPlaneColor : public BlobPlane<blob_plane_color::State> {
 protected:
  void SetUp() override { Open(blob_plane_color::Setup); }
  Color At(int x, int y) {
    return testhooks::PageValue(testhooks::DrawPageIndex(), 200 + x, 100 + y);
  }
};

int Red(Color c) { return c & 0xff; }
int Green(Color c) { return (c >> 8) & 0xff; }
int Blue(Color c) { return (c >> 16) & 0xff; }

TEST_F(BlobPlaneColor, OnCentreSamplesCarryTwoComponentsAndZeroTheThird) {
  ASSERT_TRUE(blob_plane_color::Frame(*s));
  struct Case {
    int x, y;    // the centre's sample; the one before it in the row is (x - 1, y)
    int zeroed;  // 0 red, 1 green, 2 blue
  };
  const Case cases[] = {{390, 10, 1}, {200, 200, 2}, {390, 390, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    const Color on = At(c.x, c.y), before = At(c.x - 1, c.y);
    const int onC[3] = {Red(on), Green(on), Blue(on)};
    const int beforeC[3] = {Red(before), Green(before), Blue(before)};
    for (int k = 0; k < 3; ++k) {
      if (k == c.zeroed) {
        EXPECT_EQ(onC[k], 0);
      } else {
        EXPECT_EQ(onC[k], beforeC[k]);
      }
    }
  }
  // Near each centre its own mixture: magenta, yellow, cyan.
  EXPECT_EQ(At(391, 10), ColorFromRGB(255, 0, 255));
  EXPECT_EQ(At(201, 200), ColorFromRGB(255, 255, 0));
  EXPECT_EQ(At(391, 390), ColorFromRGB(0, 255, 255));
  for (const auto& p : kOutside)
    EXPECT_EQ(testhooks::PageValue(testhooks::DrawPageIndex(), p[0], p[1]), 0u);
  // The second frame's centres.
  EXPECT_EQ(s->centers[1].x, 270);
  EXPECT_EQ(s->centers[1].y, 200);
  EXPECT_EQ(s->centers[3].x, 130);
  EXPECT_EQ(s->centers[3].y, 200);
  EXPECT_NEAR(s->centers[2].x, 195.05, 5e-3);
  EXPECT_NEAR(s->centers[2].y, 339.65, 5e-3);
  ASSERT_TRUE(blob_plane_color::Frame(*s));
  EXPECT_EQ(Green(At(270, 200)), 0);  // on centre 1
  EXPECT_EQ(Red(At(130, 200)), 0);    // on centre 3
}

TEST_F(BlobPlaneColor, AnyKeyEndsAndTheCounterWrapRunsWithTrapsOn) {
  s->n = 32767 - 200;
  for (int f = 0; f < 400; ++f) ASSERT_TRUE(blob_plane_color::Frame(*s));
  EXPECT_EQ(s->n, -32768 + 199);
  testhooks::InjectKeyCodes({0, 107});  // the close box
  EXPECT_FALSE(blob_plane_color::Frame(*s));
}

// --- Raster paths: every path the machine can run against the plain one ---

// The raster as drawn on the current drawing page.
std::vector<Color> RasterPixels() {
  std::vector<Color> pixels;
  pixels.reserve(400 * 400);
  const int page = testhooks::DrawPageIndex();
  for (int y = 100; y < 500; ++y) {
    for (int x = 200; x < 600; ++x) pixels.push_back(testhooks::PageValue(page, x, y));
  }
  return pixels;
}

// Runs frames of the plain state and of the state under test in turn from the same start and
// requires the same raster after every frame; check(plain, tested) adds what else must agree.
template <class State, class Check>
void RunSideBySide(State& plain, State& tested, int16_t firstCount, int frames, Check check) {
  plain.n = tested.n = firstCount;
  for (int f = 0; f < frames; ++f) {
    SCOPED_TRACE(::testing::Message() << "frame counter " << plain.n);
    ASSERT_TRUE(Frame(plain));
    const std::vector<Color> expected = RasterPixels();
    ASSERT_TRUE(Frame(tested));
    ASSERT_TRUE(RasterPixels() == expected);
    check(plain, tested);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// From the start (centres on samples, so components are carried) and across the counter's wrap.
struct Stretch {
  int16_t firstCount;
  int frames;
};
constexpr Stretch kStretches[] = {{0, 400}, {32767 - 800, 1600}};

TEST(BlobPlaneColorPaths, EveryPathGivesThePlainPixelsAndCarriedComponents) {
  testhooks::EnterTestMode();
  for (RasterPath path : {RasterPath::Rows, RasterPath::WideRows}) {
    for (const Stretch& stretch : kStretches) {
      SCOPED_TRACE(::testing::Message() << "path " << static_cast<int>(path));
      auto plain = std::make_unique<blob_plane_color::State>();
      auto tested = std::make_unique<blob_plane_color::State>();
      blob_plane_color::Setup(*plain);
      blob_plane_color::Setup(*tested);
      if (!blob_plane_color::RasterPathUsable(path)) {
        CloseGraphWindow();
        GTEST_SKIP() << "no 512-bit vectors on this machine";
      }
      plain->path = RasterPath::PerSample;
      tested->path = path;
      EnableFloatTraps();
      RunSideBySide(*plain, *tested, stretch.firstCount, stretch.frames,
                    [](const blob_plane_color::State& a, const blob_plane_color::State& b) {
                      ASSERT_EQ(a.colour.red, b.colour.red);
                      ASSERT_EQ(a.colour.green, b.colour.green);
                      ASSERT_EQ(a.colour.blue, b.colour.blue);
                    });
      MaskFloatTraps();
      CloseGraphWindow();
    }
  }
}

TEST(BlobPlaneGrayPaths, RowsGiveThePlainPixels) {
  testhooks::EnterTestMode();
  for (const Stretch& stretch : kStretches) {
    auto plain = std::make_unique<blob_plane_gray::State>();
    auto tested = std::make_unique<blob_plane_gray::State>();
    blob_plane_gray::Setup(*plain);
    blob_plane_gray::Setup(*tested);
    plain->path = RasterPath::PerSample;
    tested->path = RasterPath::Rows;
    EnableFloatTraps();
    RunSideBySide(*plain, *tested, stretch.firstCount, stretch.frames / 2,
                  [](const blob_plane_gray::State&, const blob_plane_gray::State&) {});
    MaskFloatTraps();
    CloseGraphWindow();
  }
}

}  // namespace
