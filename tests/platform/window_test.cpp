// The window, its pages, colours, drawing routed to the drawing page, presentation and PNG saving.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>

#include "platform/fp_env.h"
#include "platform/gl_api.h"
#include "platform/graph.h"
#include "platform/kit_state.h"
#include "platform/palette.h"
#include "platform/test_hooks.h"

namespace {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testhooks::EnterTestMode();
    OpenGraphWindow(3, 6, "TEST");
  }
};

struct ModeCase {
  int mode, maxX, maxY;
};

TEST(WindowModes, SizeOfEachModeAndInitialState) {
  testhooks::EnterTestMode();
  for (const ModeCase& c : {ModeCase{4, 639, 479}, ModeCase{6, 799, 599}, ModeCase{7, 1023, 767}}) {
    SCOPED_TRACE(c.mode);
    // Disturb every piece of state first: a second opening must start afresh.
    OpenGraphWindow(3, 6, "OLD");
    SetDrawColor(ColorFromRGB(255, 0, 0));
    SetBackColor(ColorFromRGB(0, 0, 255));
    SetPenStyle(0, 0, 3);
    SetPenPosition(50, 50);
    SetTextAlignment(2, 1);
    SelectDrawPage(2);
    ShowPage(3);
    ClearWindow();

    OpenGraphWindow(3, c.mode, "TEST");
    EXPECT_EQ(WindowMaxX(), c.maxX);
    EXPECT_EQ(WindowMaxY(), c.maxY);
    EXPECT_EQ(testhooks::DrawPageIndex(), 0);
    EXPECT_EQ(testhooks::ShownPageIndex(), 0);
    for (int p = 0; p < 4; ++p) {
      const auto img = testhooks::ReadPage(p);
      ASSERT_EQ(img.width, c.maxX + 1);
      ASSERT_EQ(img.height, c.maxY + 1);
      EXPECT_TRUE(img.Is(c.maxX, c.maxY, 0, 0, 0)) << "page " << p << " starts black";
    }
    // White 1-pixel pen from (0, 0).
    DrawSegmentTo(3, 0);
    const auto img = testhooks::ReadPage(0);
    for (int x = 0; x <= 3; ++x) EXPECT_TRUE(img.Is(x, 0, 255, 255, 255)) << x;
    EXPECT_TRUE(img.Is(0, 1, 0, 0, 0)) << "thickness 1";
    // Text left/top aligned at the anchor.
    DrawTextAt(100, 100, "H");
    int minX = 1 << 20, minY = 1 << 20;
    const auto text = testhooks::ReadPage(0);
    for (int y = 50; y < 150; ++y)
      for (int x = 50; x < 150; ++x)
        if (text.Is(x, y, 255, 255, 255)) minX = std::min(minX, x), minY = std::min(minY, y);
    EXPECT_GE(minX, 100);
    EXPECT_LE(minX, 104);
    EXPECT_GE(minY, 100);
    EXPECT_LE(minY, 106);
  }
}

TEST_F(WindowTest, DrawingGoesToTheDrawingPageOnly) {
  SelectDrawPage(1);
  SetBackColor(ColorFromRGB(255, 0, 0));
  ClearWindow();
  PlotPixel(5, 5, ColorFromRGB(255, 255, 0));
  EXPECT_EQ(testhooks::DrawPageIndex(), 1);
  EXPECT_EQ(testhooks::ShownPageIndex(), 0);
  const auto p1 = testhooks::ReadPage(1);
  EXPECT_TRUE(p1.Is(0, 0, 255, 0, 0));
  EXPECT_TRUE(p1.Is(799, 599, 255, 0, 0));
  EXPECT_TRUE(p1.Is(5, 5, 255, 255, 0));
  for (int p : {0, 2, 3}) EXPECT_TRUE(testhooks::ReadPage(p).Is(5, 5, 0, 0, 0)) << p;
  ShowPage(1);
  EXPECT_EQ(testhooks::ShownPageIndex(), 1);
  SelectDrawPage(7);  // no such page: nothing changes
  ShowPage(-1);
  EXPECT_EQ(testhooks::DrawPageIndex(), 1);
  EXPECT_EQ(testhooks::ShownPageIndex(), 1);
}

TEST_F(WindowTest, ColoursOfEachOperation) {
  const Color draw = ColorFromRGB(255, 255, 0), fill = ColorFromRGB(0, 0, 255);
  SetDrawColor(draw);
  SetFillBrush(1, fill);
  FillBox(10, 10, 20, 20);
  EXPECT_EQ(testhooks::PageValue(0, 15, 15), fill);
  EXPECT_EQ(testhooks::PageValue(0, 10, 10), fill) << "no outline";
  DrawFilledEllipse(100, 100, 10, 6);
  EXPECT_EQ(testhooks::PageValue(0, 100, 100), fill);
  EXPECT_EQ(testhooks::PageValue(0, 110, 100), draw);
  DrawCircle(200, 200, 5);
  EXPECT_EQ(testhooks::PageValue(0, 205, 200), draw);
  EXPECT_EQ(testhooks::PageValue(0, 200, 200), ColorFromRGB(0, 0, 0));
  SetPenStyle(0, 0, 3);
  DrawBoxOutline(300, 300, 320, 320);
  EXPECT_EQ(testhooks::PageValue(0, 310, 301), draw) << "thick pen widens the outline";
  DrawSegment(400, 400, 410, 400);
  DrawSegmentTo(410, 410);  // continues from the segment's end
  EXPECT_EQ(testhooks::PageValue(0, 410, 405), draw);
  EXPECT_EQ(testhooks::PageValue(0, 411, 405), draw);
}

TEST(ColorFromRGB, PaletteAndDirectModes) {
  testhooks::EnterTestMode();
  OpenGraphWindow(3, 4, "TEST");
  const Rgb named[] = {{144, 238, 144}, {173, 216, 230}, {165, 42, 42}, {255, 255, 255}, {0, 0, 0}};
  for (const Rgb& c : named) {
    EXPECT_EQ(ColorToRgb(ColorFromRGB(c.r, c.g, c.b), true), c);
  }
  EXPECT_LT(ColorFromRGB(17, 99, 201), 256u);
  EXPECT_EQ(ColorFromRGB(300, -5, 0), ColorFromRGB(255, 0, 0)) << "clamped";

  OpenGraphWindow(9, 4, "TEST");
  EXPECT_EQ(ColorFromRGB(1, 2, 3), 0x030201u);
  EXPECT_EQ(ColorFromRGB(-1, 256, 128), 0x80FF00u);
  PlotPixel(0, 0, ColorFromRGB(10, 20, 30));
  EXPECT_TRUE(testhooks::ReadPage(0).Is(0, 0, 10, 20, 30));
}

// Leaves test mode so that the page really goes through the window surface, then reads it back.
TEST(Presentation, ShownPageReachesTheWindowSurfaceInBothModes) {
  for (int driver : {3, 9}) {
    SCOPED_TRACE(driver);
    testhooks::EnterTestMode();
    OpenGraphWindow(driver, 4, "TEST");
    kit::state.testMode = false;
    SetBackColor(ColorFromRGB(0, 0, 255));
    ClearWindow();
    PlotPixel(7, 9, ColorFromRGB(255, 255, 0));
    PauseMs(21);  // the first present is due at once
    SDL_Surface* s = SDL_GetWindowSurface(kit::state.window);
    ASSERT_NE(s, nullptr);
    auto rgbAt = [&](int x, int y) {
      uint32_t v = 0;
      SDL_memcpy(&v, static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                 s->format->BytesPerPixel);
      uint8_t r, g, b;
      SDL_GetRGB(v, s->format, &r, &g, &b);
      return std::make_tuple(int{r}, int{g}, int{b});
    };
    EXPECT_EQ(rgbAt(7, 9), std::make_tuple(255, 255, 0));
    EXPECT_EQ(rgbAt(8, 9), std::make_tuple(0, 0, 255));
    kit::state.testMode = true;
  }
}

// The frame schedule, from given times: deadlines one interval apart, a frame late by up to one
// interval presented at once without moving the schedule, a later one starting a new schedule.
TEST(FrameSchedule, DeadlinesFollowThePreviousDeadline) {
  constexpr uint64_t I = kit::kFrameIntervalUs;
  constexpr uint64_t t = 1000;
  struct Step {
    const char* what;
    uint64_t askedAt;     // when the frame asks to present
    uint64_t presentsAt;  // when the schedule lets it
    uint64_t deadline;    // the schedule's deadline afterwards
  };
  const Step steps[] = {
      {"the first present goes at once", t, t, t},
      {"an early frame waits for its deadline", t + 5000, t + I, t + I},
      {"a frame asking at its deadline goes at once", t + 2 * I, t + 2 * I, t + 2 * I},
      {"a frame half an interval late goes at once", t + 3 * I + I / 2, t + 3 * I + I / 2,
       t + 3 * I},
      {"the next one waits for its deadline again", t + 3 * I + I / 2 + 10, t + 4 * I, t + 4 * I},
      {"exactly one interval late keeps the schedule", t + 6 * I, t + 6 * I, t + 5 * I},
      {"more than one interval late starts a new schedule", t + 7 * I + 1, t + 7 * I + 1,
       t + 7 * I + 1},
      {"whose deadlines count from that frame", t + 7 * I + 2, t + 8 * I + 1, t + 8 * I + 1},
  };
  kit::FrameSchedule schedule;
  for (const Step& step : steps) {
    EXPECT_EQ(kit::NextPresentTime(schedule, step.askedAt), step.presentsAt) << step.what;
    EXPECT_EQ(schedule.deadlineUs, step.deadline) << step.what;
  }
}

// Over many frames the mean period is the interval exactly, whatever a frame's own time (below an
// interval) and however long a present itself takes; frames slower than an interval never wait.
TEST(FrameSchedule, MeanPeriodAndSlowFrames) {
  constexpr uint64_t I = kit::kFrameIntervalUs;
  for (uint64_t work : {0ull, 3000ull, 15900ull}) {
    kit::FrameSchedule schedule;
    uint64_t now = 500;
    const uint64_t first = kit::NextPresentTime(schedule, now);
    uint64_t last = first;
    for (int i = 0; i < 300; ++i) {
      now = last + 700 + work;  // the present itself took 0.7 ms, then the frame's work
      last = kit::NextPresentTime(schedule, now);
      ASSERT_GE(last, now);
    }
    EXPECT_EQ(last - first, 300 * I) << "work " << work;
  }
  // A program pausing 20 ms a frame is never held back.
  kit::FrameSchedule schedule;
  for (uint64_t now = 0; now < 2000000; now += 20300) {
    EXPECT_EQ(kit::NextPresentTime(schedule, now), now);
  }
}

// A page drawn straight onto the shown page is presented during the program's pauses, on the same
// schedule as page flips: a program pausing 4 ms (or 4.3 ms) between frames shows exactly 60
// frames a second, and one pausing 20 ms shows a frame each pause, at its own rate.
TEST(FrameSchedule, PresentsDuringPausesKeepTheSchedule) {
  constexpr uint64_t I = kit::kFrameIntervalUs;
  for (uint64_t pause : {4000ull, 4300ull, 20000ull}) {
    kit::FrameSchedule schedule;
    int presents = 0;
    uint64_t first = 0, last = 0;
    for (uint64_t now = 1000; now < 1000 + 10'000'000; now += pause) {
      if (!kit::TakeDuePresent(schedule, now)) continue;
      if (presents++ == 0) first = now;
      last = now;
      EXPECT_GE(kit::NextDuePresent(schedule, now), now + 1) << "pause " << pause;
    }
    if (pause < I) {
      EXPECT_EQ(presents, 600) << "pause " << pause;
      EXPECT_LT(last - first, 600 * I) << "pause " << pause;
      EXPECT_GE(last - first, 599 * I) << "pause " << pause;
    } else {
      EXPECT_EQ(presents, 500) << "a present every pause";
    }
  }
}

// Page flips in a real (offscreen) window, out of test mode. Only lower bounds on the clock: a
// busy machine may make any frame late. Flips keep to the schedule, showing the page already
// shown is no flip, FRAME_PACING=off and test mode leave the schedule alone.
TEST(Presentation, PageFlipsArePaced) {
  testhooks::EnterTestMode();
  OpenGraphWindow(3, 4, "PACED");
  kit::state.testMode = false;
  int page = 0;
  auto flip = [&page] {
    page = 1 - page;
    ShowPage(page);
  };
  const uint64_t before = kit::NowUs();
  for (int i = 0; i < 25; ++i) flip();
  EXPECT_GE(kit::NowUs() - before, 24 * kit::kFrameIntervalUs);
  ASSERT_TRUE(kit::state.frames.started);

  const kit::FrameSchedule held = kit::state.frames;
  for (int i = 0; i < 5; ++i) ShowPage(page);
  EXPECT_EQ(kit::state.frames.deadlineUs, held.deadlineUs) << "showing the shown page is no flip";
  setenv("FRAME_PACING", "off", 1);
  EXPECT_FALSE(kit::PacingOn());
  for (int i = 0; i < 10; ++i) flip();
  EXPECT_EQ(kit::state.frames.deadlineUs, held.deadlineUs);
  unsetenv("FRAME_PACING");
  EXPECT_TRUE(kit::PacingOn());
  kit::state.testMode = true;
  EXPECT_FALSE(kit::PacingOn());
  for (int i = 0; i < 10; ++i) flip();
  EXPECT_EQ(kit::state.frames.deadlineUs, held.deadlineUs) << "test mode is never paced";
}

// An OpenGL program opens its window and selects OpenGL at once: exactly one window is made.
TEST(Presentation, OpenGLProgramsMakeOneWindow) {
  std::string error;
  ASSERT_TRUE(LoadGLLibraries("libGL.so.1", "libGLU.so.1", error)) << error;
  testhooks::EnterTestMode();
  const int before = kit::state.windowsCreated;
  OpenGraphWindow(3, 6, "ONE");
  SelectGLTarget(1);
  for (int i = 0; i < 3; ++i) {
    gl::Clear(GL_COLOR_BUFFER_BIT);
    SetRefreshMode(2);
  }
  EXPECT_EQ(kit::state.windowsCreated - before, 1);
  EXPECT_TRUE(kit::state.glWindow);
  EXPECT_FALSE(kit::state.frames.started) << "test mode is never paced";
  // Presents are paced like page flips, and every one is swapped in.
  kit::state.testMode = false;
  const uint64_t start = kit::NowUs();
  for (int i = 0; i < 7; ++i) {
    gl::Clear(GL_COLOR_BUFFER_BIT);
    SetRefreshMode(2);
  }
  EXPECT_GE(kit::NowUs() - start, 6 * kit::kFrameIntervalUs);
  kit::state.testMode = true;
  EXPECT_EQ(kit::state.windowsCreated - before, 1);
  SelectGLTarget(0);
  CloseGraphWindow();
}

// Without a display the program says so in one line and ends at once, instead of running unseen.
TEST(Presentation, NoDisplayEndsWithAMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        OpenGraphWindow(3, 6, "NONE");
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "^This program needs a graphical display");
}

// An independent reader for what the writer produces: chunks with their CRCs, stored blocks.
uint32_t BitwiseCrc(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFF;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}
uint32_t BE32(const uint8_t* p) { return uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

int pausedMs = 0;

TEST_F(WindowTest, PauseHookSeesEachPauseUntilTestModeIsEnteredAgain) {
  pausedMs = 0;
  testhooks::SetPauseHook([](int ms) { pausedMs += ms; });
  PauseMs(100);
  PauseMs(10);
  EXPECT_EQ(pausedMs, 110);
  testhooks::EnterTestMode();
  PauseMs(100);
  EXPECT_EQ(pausedMs, 110);
}

TEST_F(WindowTest, SavedPngHoldsThePage) {
  OpenGraphWindow(3, 4, "TEST");  // 640 x 480: more than one stored block of 65535 bytes
  PlotPixel(3, 2, ColorFromRGB(255, 0, 0));
  PlotPixel(639, 479, ColorFromRGB(0, 0, 255));
  const std::string path = ::testing::TempDir() + "page.png";
  ASSERT_TRUE(testhooks::SavePagePng(0, path));
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GT(f.size(), 8u);
  ASSERT_EQ(std::vector<uint8_t>(f.begin(), f.begin() + 8),
            (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
  std::vector<uint8_t> idat;
  size_t at = 8;
  int width = 0, height = 0;
  while (at + 12 <= f.size()) {
    const uint32_t len = BE32(&f[at]);
    ASSERT_LE(at + 12 + len, f.size());
    const std::string type(f.begin() + at + 4, f.begin() + at + 8);
    EXPECT_EQ(BitwiseCrc(&f[at + 4], len + 4), BE32(&f[at + 8 + len])) << type;
    if (type == "IHDR") width = BE32(&f[at + 8]), height = BE32(&f[at + 12]);
    if (type == "IDAT") idat.insert(idat.end(), f.begin() + at + 8, f.begin() + at + 8 + len);
    at += 12 + len;
  }
  EXPECT_EQ(at, f.size());
  ASSERT_EQ(width, 640);
  ASSERT_EQ(height, 480);
  // zlib header, stored blocks, Adler-32.
  ASSERT_EQ((idat[0] * 256 + idat[1]) % 31, 0);
  std::vector<uint8_t> raw;
  size_t p = 2;
  for (bool last = false; !last;) {
    last = idat[p] & 1;
    const size_t len = idat[p + 1] | idat[p + 2] << 8;
    ASSERT_EQ(len ^ 0xFFFF, size_t(idat[p + 3] | idat[p + 4] << 8));
    raw.insert(raw.end(), idat.begin() + p + 5, idat.begin() + p + 5 + len);
    p += 5 + len;
  }
  uint32_t a = 1, b = 0;
  for (uint8_t v : raw) a = (a + v) % 65521, b = (b + a) % 65521;
  EXPECT_EQ(BE32(&idat[p]), b << 16 | a);
  ASSERT_EQ(raw.size(), size_t(480 * (1 + 640 * 3)));
  auto px = [&](int x, int y) { return &raw[y * (1 + 640 * 3) + 1 + x * 3]; };
  EXPECT_EQ(raw[0], 0) << "filter none";
  EXPECT_EQ(px(3, 2)[0], 255);
  EXPECT_EQ(px(3, 2)[2], 0);
  EXPECT_EQ(px(639, 479)[2], 255);
  EXPECT_EQ(px(0, 0)[0], 0);
  std::remove(path.c_str());
}

// Library code never trips the software programs' traps: the child unmasks them, then uses the
// window, text, presentation and OpenGL, and must end normally.
TEST(FloatTraps, KitCallsDoNotTripTheTraps) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        EnableFloatTraps();
        OpenGraphWindow(3, 6, "TRAPS");
        SelectTextFont(3, 0, 2);
        DrawTextAt(10, 10, "Lungime(50.00) = ");
        PauseMs(40);  // presents through the window surface
        std::string error;
        if (!LoadGLLibraries("libGL.so.1", "libGLU.so.1", error)) std::exit(3);
        SelectGLTarget(1);
        gl::ClearColor(0, 0, 1, 1);
        gl::Clear(GL_COLOR_BUFFER_BIT);
        gl::Begin(GL_TRIANGLES);
        gl::Vertex2f(0, 0);
        gl::Vertex2f(1, 0);
        gl::Vertex2f(0, 1);
        gl::End();
        gl::Flush();
        SetRefreshMode(2);
        PauseMs(20);
        SetRefreshMode(2);
        SelectGLTarget(0);
        CloseGraphWindow();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
