// The still-water picture: the picture file's checks and failures, its texture shown upright
// through the lattice, the node dots and Esc, with OpenGL rendering headless.
#include "water/still_water_picture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/gl_api.h"
#include "platform/graph.h"
#include "platform/runtime.h"
#include "platform/test_hooks.h"
#include "tests/support/ordinary_user.h"

namespace {

namespace swp = still_water_picture;

void Put32(std::vector<uint8_t>& f, size_t at, int32_t v) {
  for (int k = 0; k < 4; ++k) f[at + k] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> 8 * k);
}

// A 24-bit picture file, top row first: the upper half red, the lower half blue, one green pixel
// in the top-left corner.
std::vector<uint8_t> PictureFile(int32_t width, int32_t height) {
  const int64_t row = swp::RowBytes(width);
  std::vector<uint8_t> f(54 + row * height, 0);
  f[0] = 'B';
  f[1] = 'M';
  Put32(f, 18, width);
  Put32(f, 22, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &f[54 + y * row + x * 3];  // blue, green, red
      if (y < height / 2)
        p[2] = 255;
      else
        p[0] = 255;
      if (x == 0 && y == 0) p[0] = 0, p[1] = 255, p[2] = 0;
    }
  }
  return f;
}

void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

TEST(StillWaterPictureFile, FaultsOfHeaderAndSize) {
  struct Case {
    int32_t width, height;
    int64_t size;
    bool ok;
  };
  const int64_t full640 = 54 + 1920 * 480;
  const Case cases[] = {
      {640, 480, full640, true},
      {640, 480, full640 - 1, false},  // one pixel byte short
      {640, 480, full640 + 7, true},   // trailing bytes are harmless
      {30, 30, 54 + 92 * 30, true},    // 2 x 2 nodes, rows padded from 90 to 92 bytes
      {29, 30, 54 + 88 * 30, false},   // one node column
      {30, 29, 54 + 92 * 29, false},
      {1529, 1529, 54 + 4588LL * 1529, true},  // 101 x 101 nodes
      {1530, 100, 54 + 4592LL * 100, false},   // 102 columns
      {100, 1530, 54 + 300LL * 1530, false},
      {-640, 480, full640, false},
      {640, -480, full640, false},
      {INT32_MIN, INT32_MIN, full640, false},
      {INT32_MAX, 480, full640, false},
      {640, 480, 53, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(swp::PictureFault(c.width, c.height, c.size) == nullptr, c.ok)
        << c.width << " x " << c.height << ", " << c.size << " bytes";
  }
}

// Random headers and sizes: whatever PictureFault lets through, the pixel conversion and the
// texture's rows stay inside a block of exactly the file's size (AddressSanitizer watches).
TEST(StillWaterPictureFile, FuzzedHeadersStayInsideTheBlock) {
  std::mt19937 rng(5);
  const int32_t edges[] = {-1, 0, 1, 29, 30, 31, 44, 45, 1529, 1530, INT32_MIN, INT32_MAX};
  int accepted = 0, runs = 0;
  for (; runs < 20000; ++runs) {
    const int32_t w = rng() % 3 == 0 ? edges[rng() % 12] : static_cast<int32_t>(rng() % 1700) - 50;
    const int32_t h = rng() % 3 == 0 ? edges[rng() % 12] : static_cast<int32_t>(rng() % 1700) - 50;
    const int64_t need = w > 0 && h > 0 && w < 4096 && h < 4096 ? 54 + swp::RowBytes(w) * h : 54;
    const int64_t size = std::max<int64_t>(0, need + static_cast<int64_t>(rng() % 9) - 4);
    if (swp::PictureFault(w, h, size) != nullptr) continue;
    ++accepted;
    if (accepted % 50 != 0) continue;  // converting every accepted picture would take minutes
    std::vector<uint8_t> block(static_cast<size_t>(size));
    swp::Picture picture{block.data(), size, w, h};
    swp::PixelsToRgb(picture);
    ASSERT_LE(54 + swp::RowBytes(w) * h, size);
  }
  EXPECT_GT(accepted, 1000);
  RecordProperty("inputs", runs);
}

// Each test works in a folder of its own under the temporary folder, removed afterwards. A
// threadsafe death test's child is a fresh run of this program that sets the fixture up again and
// ends inside the death test, never reaching TearDown: it finds its parent's folder in the
// environment and makes its own inside it, so the parent's TearDown removes both.
class PictureDir : public ::testing::Test {
 protected:
  static constexpr const char* kParentDir = "STILL_WATER_TEST_DIR";
  void SetUp() override {
    const char* parent = std::getenv(kParentDir);
    const std::filesystem::path base =
        parent != nullptr ? std::filesystem::path(parent) : std::filesystem::temp_directory_path();
    dir = base / ("still_water_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    if (parent == nullptr) {
      setenv(kParentDir, dir.c_str(), 1);
      ownsVariable = true;
    }
    old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
  }
  void TearDown() override {
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
    if (ownsVariable) unsetenv(kParentDir);
  }
  std::filesystem::path dir, old;
  bool ownsVariable = false;
};

TEST_F(PictureDir, LoadFailures) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  swp::Picture picture;
  std::vector<uint8_t> shortPixels = PictureFile(64, 48);
  shortPixels.resize(shortPixels.size() - 1);
  std::vector<uint8_t> topDown = PictureFile(32, 32);
  Put32(topDown, 22, -32);
  namespace fs = std::filesystem;
  const struct Case {
    const char* what;
    std::function<void()> make;
    const char* reason;  // the line before the run-time error's report
  } cases[] = {
      // A picture that cannot be opened is a failure, never a quiet end.
      {"missing", [] {}, "^squid\\.bmp cannot be opened: there is no such file\\."},
      {"a link to nothing", [] { fs::create_symlink("gone.bmp", "squid.bmp"); },
       "^squid\\.bmp cannot be opened: it is a link to a file that does not exist\\."},
      // Neither a named pipe nor a device may be read: the first read would wait for ever.
      {"a named pipe", [] { ASSERT_EQ(mkfifo("squid.bmp", 0644), 0); },
       "^squid\\.bmp is a named pipe, not a picture file"},
      {"a device", [] { fs::create_symlink("/dev/null", "squid.bmp"); },
       "^squid\\.bmp is a device, not a picture file"},
      {"a folder", [] { fs::create_directory("squid.bmp"); },
       "^squid\\.bmp is a folder, not a picture file"},
      {"53 bytes", [] { Write("squid.bmp", std::vector<uint8_t>(53, 0)); },
       "^squid\\.bmp: the file is 53 bytes long, shorter than a picture's 54-byte header\\."},
      {"empty", [] { Write("squid.bmp", {}); }, "the file is 0 bytes long"},
      {"pixels short", [&] { Write("squid.bmp", shortPixels); },
       "fewer pixels than its header promises"},
      {"top-down", [&] { Write("squid.bmp", topDown); },
       "top-down pictures are not taken \\(32 x -32 pixels"},
      {"too small", [] { Write("squid.bmp", PictureFile(20, 480)); }, "too small"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all("squid.bmp");
    c.make();
    EXPECT_EXIT(swp::LoadPicture(picture, "squid.bmp"), ::testing::ExitedWithCode(100),
                std::string(c.reason) + ".*\nRuntime error 100 at \\$");
  }

  fs::remove_all("squid.bmp");
  Write("squid.bmp", PictureFile(64, 48));
  swp::LoadPicture(picture, "squid.bmp");
  EXPECT_EQ(picture.width, 64);
  EXPECT_EQ(picture.height, 48);
  EXPECT_EQ(picture.size, 54 + 192 * 48);
  FreeBlock(picture.block);
}

// Only the header and the rows it promises are read, however long the file is: here a 64 x 48
// picture followed by 64 MB that the file system stores as a hole.
TEST_F(PictureDir, ReadsOnlyWhatTheHeaderPromises) {
  const std::vector<uint8_t> bytes = PictureFile(64, 48);
  Write("squid.bmp", bytes);
  std::filesystem::resize_file("squid.bmp", 64 << 20);
  swp::Picture picture;
  swp::LoadPicture(picture, "squid.bmp");
  ASSERT_EQ(picture.size, static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(std::memcmp(picture.block, bytes.data(), bytes.size()), 0);
  FreeBlock(picture.block);
}

// Read access is all a picture needs: a write-protected picture is shown, one the user may not
// read is refused with the reason.
TEST_F(PictureDir, AnOrdinaryUserReadsWhatTheyMayRead) {
  if (!testsupport::OrdinaryUserAvailable())
    GTEST_SKIP() << "the tests run as root and there is no user \"nobody\" to read the files as";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<uint8_t> bytes = PictureFile(64, 48);
  const testsupport::OrdinaryUser nobody = testsupport::Nobody();
  const auto loadAs = [&](mode_t mode) {
    Write("squid.bmp", bytes);
    chmod("squid.bmp", mode);
    if (!testsupport::BecomeOrdinaryUser(nobody)) _exit(50);
    swp::Picture picture;
    swp::LoadPicture(picture, "squid.bmp");
    _exit(picture.size == static_cast<int64_t>(bytes.size()) ? 0 : 1);
  };
  EXPECT_EXIT(loadAs(0444), ::testing::ExitedWithCode(0), "") << "a write-protected picture";
  EXPECT_EXIT(loadAs(0000), ::testing::ExitedWithCode(100),
              "^squid\\.bmp cannot be opened: permission to read it is denied\\.\n"
              "Runtime error 100 at \\$");
}

class StillWaterPicture : public PictureDir {
 protected:
  void SetUp() override {
    PictureDir::SetUp();
    std::string error;
    ASSERT_TRUE(LoadGLLibraries("libGL.so.1", "libGLU.so.1", error)) << error;
    Write("squid.bmp", PictureFile(640, 480));
    testhooks::EnterTestMode();
    testhooks::CaptureGLFrames(true);
    s = std::make_unique<swp::State>();
    swp::Setup(*s);
  }
  void TearDown() override {
    testhooks::CaptureGLFrames(false);
    testhooks::ClearInput();
    swp::Finish(*s);
    PictureDir::TearDown();
  }
  std::unique_ptr<swp::State> s;
};

TEST_F(StillWaterPicture, UprightPictureThroughTheLatticeDotsAndEsc) {
  EXPECT_EQ(s->lattice.nx, 42);
  EXPECT_EQ(s->lattice.ny, 32);
  EXPECT_EQ(s->lattice.right, 640);
  EXPECT_EQ(s->lattice.bottom, 480);
  ASSERT_TRUE(swp::Frame(*s));
  const testhooks::RgbImage& frame = testhooks::LastGLFrame();
  ASSERT_EQ(frame.width, 800);
  // The first stored row is at the top: red above, blue below. At rest the window shows picture
  // rows 0 to 465, so the colours change near window row 240 x 599 / 465 = 309.
  EXPECT_TRUE(frame.Is(400, 100, 255, 0, 0));
  EXPECT_TRUE(frame.Is(400, 290, 255, 0, 0));
  EXPECT_TRUE(frame.Is(400, 330, 0, 0, 255));
  EXPECT_TRUE(frame.Is(400, 590, 0, 0, 255));

  // Space: the dots of this frame lie over the next presented frame, red, at (i 799 / 42,
  // j 599 / 32) at rest; node (1, 1) at (19, 18.7).
  testhooks::InjectKeyCodes({32});
  ASSERT_TRUE(swp::Frame(*s));
  EXPECT_TRUE(s->dots);
  ASSERT_TRUE(swp::Frame(*s));
  EXPECT_TRUE(testhooks::LastGLFrame().Is(19, 19, 255, 0, 0));
  EXPECT_TRUE(testhooks::LastGLFrame().Is(19, 500, 0, 0, 255)) << "between dots: the picture";

  // A push under the pointer moves the texture coordinates near it away from its place.
  testhooks::InjectMouse(400, 300, 1);
  ASSERT_TRUE(swp::Frame(*s));
  testhooks::InjectMouse(400, 300, 0);
  const double gx = 400.0 * 42 / 799, gy = 300.0 * 32 / 599;
  const still_water::LatticeNode n = still_water::NodeAt(s->lattice, 20, 15);
  EXPECT_GT((n.x - 300) * (20 - gx) + (n.y - 225) * (15 - gy), 0);

  testhooks::InjectKeyCodes({27});
  EXPECT_FALSE(swp::Frame(*s));
}

}  // namespace
