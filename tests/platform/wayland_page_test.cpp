// What a Wayland window's pages are made of, checked without a compositor: the page converted to
// the buffers' XRGB pixels in both colour modes and at every fit of page and buffer, and the memory
// file the buffers live in.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/page_xrgb.h"
#include "platform/palette.h"
#include "platform/shared_memory_file.h"

namespace {

uint32_t Xrgb(Rgb c) { return uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b; }

TEST(PageToXrgb, EveryPaletteEntryGivesItsColour) {
  Page page;
  page.Resize(256, 2, 0);
  for (int i = 0; i < 256; ++i) {
    page.pixels[i] = static_cast<Color>(i);
    page.pixels[256 + i] = static_cast<Color>(0x300 + i);  // only the low byte is the entry
  }
  std::vector<uint32_t> out(512, 0xDEADBEEF);
  PageToXrgb(page, true, out.data(), 256, 2, 256);
  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(out[i], Xrgb(DefaultPalette()[i]));
    EXPECT_EQ(out[256 + i], Xrgb(DefaultPalette()[i]));
  }
}

TEST(PageToXrgb, DirectColourTradesRedAndBlue) {
  struct Case {
    Color page;  // 0x00BBGGRR
    uint32_t xrgb;
  };
  const Case cases[] = {{0x000000FF, 0xFF0000}, {0x0000FF00, 0x00FF00}, {0x00FF0000, 0x0000FF},
                        {0x00332211, 0x112233}, {0x00FCFCFC, 0xFCFCFC}, {0xFF000000, 0x000000}};
  Page page;
  page.Resize(static_cast<int>(std::size(cases)), 1, 0);
  for (size_t i = 0; i < std::size(cases); ++i) page.pixels[i] = cases[i].page;
  std::vector<uint32_t> out(std::size(cases), 0xDEADBEEF);
  PageToXrgb(page, false, out.data(), page.width, 1, out.size());
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(out[i], cases[i].xrgb) << std::hex << "page colour 0x" << cases[i].page;
  }
}

// The page from the buffer's top-left corner, black where the page does not reach, and nothing
// written between the end of a row and the next row's start.
TEST(PageToXrgb, PageFitsTheBufferFromItsTopLeftCorner) {
  struct Case {
    int pageWidth, pageHeight, width, height, stride;
  };
  const Case cases[] = {
      {5, 4, 5, 4, 5},  // same size
      {5, 4, 5, 4, 8},  // rows further apart than the width
      {3, 2, 5, 4, 7},  // page smaller: the rest black
      {6, 5, 4, 3, 4},  // page larger: cut to the buffer
      {6, 2, 4, 5, 6},  // wider and shorter
  };
  const uint32_t untouched = 0xDEADBEEF;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "page " << c.pageWidth << "x" << c.pageHeight << ", buffer " << c.width << "x"
                 << c.height << " stride " << c.stride);
    for (const bool palette : {true, false}) {
      Page page;
      page.Resize(c.pageWidth, c.pageHeight, 0);
      for (size_t i = 0; i < page.pixels.size(); ++i) {
        page.pixels[i] =
            palette ? static_cast<Color>(1 + i) : static_cast<Color>(0x10203 * (i + 1));
      }
      std::vector<uint32_t> out(static_cast<size_t>(c.stride) * c.height, untouched);
      PageToXrgb(page, palette, out.data(), c.width, c.height, static_cast<size_t>(c.stride));
      for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.stride; ++x) {
          uint32_t expected = untouched;
          if (x < c.pageWidth && y < c.pageHeight && x < c.width) {
            expected = Xrgb(ColorToRgb(page.At(x, y), palette));
          } else if (x < c.width) {
            expected = 0;
          }
          ASSERT_EQ(out[static_cast<size_t>(y) * c.stride + x], expected)
              << "at " << x << "," << y << (palette ? " in palette mode" : " in direct colour");
        }
      }
    }
  }
}

TEST(SharedMemoryFile, HasTheSizeAskedFor) {
  const size_t size = 800 * 600 * 4 * 2;
  const int fd = MakeSharedMemoryFile(size);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  struct stat info {};
  ASSERT_EQ(fstat(fd, &info), 0);
  EXPECT_EQ(static_cast<size_t>(info.st_size), size);
  EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC) << "a program started later must not inherit it";
  close(fd);
}

// Under a 64 KiB file-size limit: 0 when making a file of two 800 x 600 buffers fails with EFBIG.
[[noreturn]] void MakeFileOverTheSizeLimit() {
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = 64 * 1024;
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(3);
  const int fd = MakeSharedMemoryFile(800 * 600 * 4 * 2);
  std::_Exit(fd < 0 && errno == EFBIG ? 0 : 2);
}

// A file-size limit below the buffers' size is a reason to give, not a signal that ends the
// process without a word.
TEST(SharedMemoryFile, FileSizeLimitFailsTheCallInsteadOfEndingTheProcess) {
  EXPECT_EXIT(MakeFileOverTheSizeLimit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
