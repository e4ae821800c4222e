// The scene file: exact bytes written, round trips, tolerant reading, hostile files and a fuzzed
// reader that must either load within the tables or refuse with the scene unchanged.
#include "nodelinks/editor_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fp_env.h"
#include "platform/runtime.h"

namespace nle = node_link_editor;

namespace {

// The process id keeps concurrent runs of this binary from writing to the same temporary file.
std::string TempPath(const std::string& leaf) {
  return testing::TempDir() + "editor_file_test_" + std::to_string(::getpid()) + "_" + leaf;
}

// Binary mode keeps each "\r\n" as two bytes; a file that cannot be opened reads as an empty
// string.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Truncation makes the file hold exactly these bytes, whatever was there before.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The arguments follow EditorNode's field order: kind, spin_dir, x, y, old_x, old_y, mobility,
// spin_step.
nle::EditorNode Node(int32_t kind, int32_t dir, double x, double y, double ox, double oy, double m,
                     double step) {
  return nle::EditorNode{kind, dir, x, y, ox, oy, m, step};
}

// Two nodes and a link: the scene the hostile files try to replace.
nle::Scene Fixture() {
  nle::Scene s;
  // ResetScene runs first so the slots beyond the two counts always hold the same reset contents,
  // which SameBytes compares along with the loaded slots.
  nle::ResetScene(s);
  s.nodes[0] = Node(nle::Normal, 0, 100, 200, 100, 200, 1, 1e-5);
  s.nodes[1] = Node(nle::Rotor, -1, 300.25, 400.5, 301, 399, 0, 3e-5);
  s.links[0] = {50, 0, 1};
  s.node_count = 2;
  s.link_count = 1;
  return s;
}

// Compares the whole node and link arrays byte for byte, slots beyond the counts included, so a
// refused load that wrote into any slot fails the check; paused and gravity are not compared.
bool SameBytes(const nle::Scene& a, const nle::Scene& b) {
  return a.node_count == b.node_count && a.link_count == b.link_count &&
         std::memcmp(a.nodes.data(), b.nodes.data(), sizeof a.nodes) == 0 &&
         std::memcmp(a.links.data(), b.links.data(), sizeof a.links) == 0;
}

class SceneFileTest : public testing::Test {
 protected:
  // Every test of this fixture shares one path, so removing it keeps one test's file from being
  // read by the next.
  void TearDown() override { std::remove(path.c_str()); }
  std::string path = TempPath("scene.txt");
};

TEST_F(SceneFileTest, WritesTheExactBytes) {
  nle::Scene s;
  nle::ResetScene(s);
  ASSERT_TRUE(nle::SaveSceneFile(s, path));
  // An empty scene is just the node count and the link count, each ended by CRLF.
  EXPECT_EQ(ReadBytes(path), std::string("0\r\n0\r\n"));

  s.nodes[0] = Node(nle::Normal, 0, 100, 200, 100, 200, 1, 1e-5);
  s.node_count = 1;
  ASSERT_TRUE(nle::SaveSceneFile(s, path));
  // Each real takes 15 digits after the point and a three-digit exponent, after one blank and a
  // sign column that holds a space when the value is not negative: "0 0" then "
  // 1.00000000000000E+002".
  EXPECT_EQ(ReadBytes(path),
            "1\r\n"
            "0 0  1.00000000000000E+002  2.00000000000000E+002  1.00000000000000E+002"
            "  2.00000000000000E+002  1.00000000000000E+000  1.00000000000000E-005\r\n"
            "0\r\n");

  s = Fixture();
  // A negative rest shows the sign column in use: "-2.50000000000000E+000" against "
  // 5.00000000000000E+001".
  s.links[1] = {-2.5, 1, 1};
  s.link_count = 2;
  ASSERT_TRUE(nle::SaveSceneFile(s, path));
  EXPECT_EQ(ReadBytes(path),
            "2\r\n"
            "0 0  1.00000000000000E+002  2.00000000000000E+002  1.00000000000000E+002"
            "  2.00000000000000E+002  1.00000000000000E+000  1.00000000000000E-005\r\n"
            "2 -1  3.00250000000000E+002  4.00500000000000E+002  3.01000000000000E+002"
            "  3.99000000000000E+002  0.00000000000000E+000  3.00000000000000E-005\r\n"
            "2\r\n"
            " 5.00000000000000E+001 0 1\r\n"
            "-2.50000000000000E+000 1 1\r\n");

  nle::ResetScene(s);
  ASSERT_TRUE(nle::SaveSceneFile(s, path));
  EXPECT_EQ(ReadBytes(path), std::string("0\r\n0\r\n")) << "saving over a file replaces it";
}

// Fifteen digits after the point give 16 significant digits, so each value returns within a
// relative 5e-15 of itself, e.g. 0.3333333333333333.
TEST_F(SceneFileTest, RoundTripKeepsEveryFieldTo15Digits) {
  nle::Scene s = Fixture();
  s.nodes[0] = Node(nle::PassThrough, 1, 123.456789012345678, 0.000123456789012345, -7.25e-3,
                    987654.321098765, 0.3333333333333333, -2.0000000000000004e-5);
  s.links[0].rest = 2.0 / 3.0;
  ASSERT_TRUE(nle::SaveSceneFile(s, path));
  nle::Scene back;
  nle::ResetScene(back);
  // Both settings differ from what ResetScene leaves, so the checks below show whether the load
  // touches them.
  back.paused = 0;
  back.gravity = 0;
  ASSERT_EQ(nle::LoadSceneFile(back, path), nle::LoadResult::Loaded);
  ASSERT_EQ(back.node_count, 2);
  ASSERT_EQ(back.link_count, 1);
  for (int i = 0; i < 2; ++i) {
    const nle::EditorNode &a = s.nodes[i], &b = back.nodes[i];
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.spin_dir, b.spin_dir);
    for (auto [u, v] : {std::pair{a.x, b.x},
                        {a.y, b.y},
                        {a.old_x, b.old_x},
                        {a.old_y, b.old_y},
                        {a.mobility, b.mobility},
                        {a.spin_step, b.spin_step}})
      EXPECT_NEAR(v, u, 5e-15 * std::fabs(u));
  }
  EXPECT_EQ(back.links[0].a, 0);
  EXPECT_EQ(back.links[0].b, 1);
  EXPECT_NEAR(back.links[0].rest, 2.0 / 3.0, 5e-15);
  EXPECT_EQ(back.paused, 0) << "a load keeps the pause and gravity settings";
  EXPECT_EQ(back.gravity, 0);
}

TEST_F(SceneFileTest, AnySpacingOfTheSameNumbersLoadsAlike) {
  // The reader must take numbers across line breaks and ignore the rest of a record's line
  // ("trailing words", "9 9", "extra"); adjacent literals join, so "3e-" and "5" are one token.
  const std::string spacings[] = {
      "2\r\n0 0 100 200 100 200 1 1e-5\r\n2 -1 300.25 400.5 301 399 0 3e-5\r\n1\r\n50 0 1\r\n",
      "2\n0\t0\t100   200 100\t\t200 1 1E-5 trailing words\n2 -1 300.25 400.5 301 399 0 3e-5 9 9\n"
      "1 extra\n 50 0 1",
      "2\n0\n0\n100\n200\n100\n200\n1\n1e-5\n2\n-1\n300.25\n400.5\n301\n399\n0\n3e-"
      "5\n1\n50\n0\n1\n",
  };
  const nle::Scene want = Fixture();
  for (const std::string& text : spacings) {
    SCOPED_TRACE(text);
    WriteBytes(path, text);
    nle::Scene s;
    nle::ResetScene(s);
    ASSERT_EQ(nle::LoadSceneFile(s, path), nle::LoadResult::Loaded);
    EXPECT_TRUE(SameBytes(s, want));
  }
}

TEST_F(SceneFileTest, ShortFileLoadsTheMissingNumbersAsZeros) {
  // The file declares 3 nodes but stops three numbers into the second node: that node gets kind 1
  // and x 7, later fields and the third node read as zeros, and the link count reads 0.
  WriteBytes(path, "3\r\n0 0 1 2 3 4 1 0.5\r\n1 1 7");
  nle::Scene s = Fixture();
  ASSERT_EQ(nle::LoadSceneFile(s, path), nle::LoadResult::Loaded);
  EXPECT_EQ(s.node_count, 3);
  EXPECT_EQ(s.link_count, 0);
  EXPECT_EQ(s.nodes[0].spin_step, 0.5);
  EXPECT_EQ(s.nodes[1].kind, 1);
  EXPECT_EQ(s.nodes[1].x, 7);
  EXPECT_EQ(s.nodes[1].y, 0);
  EXPECT_EQ(s.nodes[2].kind, 0);
  EXPECT_EQ(s.nodes[2].x, 0);
  EXPECT_EQ(s.links[0].rest, 50) << "slots beyond the counts are left alone";
}

TEST_F(SceneFileTest, HostileFilesAreRefusedAndLeaveTheSceneAlone) {
  const std::string good_node = "0 0 1 2 3 4 1 0\n";
  // 258 is one past the 257 slots that FullTablesLoad fills, and 1e300 is refused although finite,
  // since loaded reals must stay within kLargestReal.
  const std::pair<const char*, std::string> files[] = {
      {"node count above the slots", "258\n"},
      {"huge node count", "99999999999\n"},
      {"node count beyond 64 bits", "99999999999999999999999\n"},
      {"negative node count", "-1\n0\n"},
      {"link count above the slots", "1\n" + good_node + "258\n"},
      {"negative link count", "1\n" + good_node + "-3\n"},
      {"link end past the nodes", "1\n" + good_node + "1\n6 0 1\n"},
      {"negative link end", "1\n" + good_node + "1\n6 -1 0\n"},
      {"link end into an unloaded slot", "0\n1\n6 0 0\n"},
      {"kind beyond 32 bits", "1\n4294967296 0 1 2 3 4 1 0\n0\n"},
      {"real beyond the double range", "1\n0 0 1e999 2 3 4 1 0\n0\n"},
      {"huge real", "1\n0 0 1e300 2 3 4 1 0\n0\n"},
      {"infinity", "1\n0 0 inf 2 3 4 1 0\n0\n"},
      {"not a number", "1\n0 0 nan 2 3 4 1 0\n0\n"},
      {"negative mobility", "1\n0 0 1 2 3 4 -0.5 0\n0\n"},
  };
  // Every file starts from a fresh Fixture, so a refusal that changed the scene or left an I/O
  // error pending shows up here.
  for (const auto& [name, text] : files) {
    SCOPED_TRACE(name);
    WriteBytes(path, text);
    nle::Scene s = Fixture();
    EXPECT_EQ(nle::LoadSceneFile(s, path), nle::LoadResult::Refused);
    EXPECT_TRUE(SameBytes(s, Fixture()));
    EXPECT_EQ(TakeIoError(), 0) << "no error is left pending";
  }
}

// A token that is not a number reads as 0, and so does every later number of that load; the
// fields read before it keep their values.
TEST_F(SceneFileTest, ATokenThatIsNoNumberLoadsZerosFromThereOn) {
  const struct {
    const char* name;
    const char* text;
    double x, y;
    int node_count;
  } cases[] = {
      {"letters in a real", "2\n0 0 1 2 3 4 1 0\n0 0 5 abc 7 8 1 0\n1\n6 0 1\n", 5, 0, 2},
      {"fraction in an integer field", "2\n0 0 1 2 3 4 1 0\n1.5 0 5 6 7 8 1 0\n1\n6 0 1\n", 0, 0,
       2},
      {"letters as the node count", "abc\n0 0 1 2 3 4 1 0\n", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(path, c.text);
    nle::Scene s = Fixture();
    ASSERT_EQ(nle::LoadSceneFile(s, path), nle::LoadResult::Loaded);
    EXPECT_EQ(TakeIoError(), 0) << "no error is left pending";
    EXPECT_EQ(s.node_count, c.node_count);
    EXPECT_EQ(s.link_count, 0) << "the link count after the bad token reads as 0";
    // Only the two-node cases check node fields; with letters as the node count nothing loads.
    if (c.node_count == 2) {
      EXPECT_EQ(s.nodes[0].x, 1) << "fields before the bad token keep their values";
      EXPECT_EQ(s.nodes[0].mobility, 1);
      EXPECT_EQ(s.nodes[1].x, c.x);
      EXPECT_EQ(s.nodes[1].y, c.y);
      EXPECT_EQ(s.nodes[1].mobility, 0);
    }
  }
}

TEST_F(SceneFileTest, FullTablesLoad) {
  std::ostringstream text;
  text << "257\n";
  // Node i sits at x = i, so each record differs from its neighbours.
  for (int i = 0; i < 257; ++i) text << "0 0 " << i << " 5 " << i << " 5 1 0\n";
  text << "257\n";
  // Link l joins l and 256 - l, so link 256 uses the highest index as end a and index 0 as end b.
  for (int l = 0; l < 257; ++l) text << "6 " << l << " " << (256 - l) << "\n";
  WriteBytes(path, text.str());
  nle::Scene s = Fixture();
  ASSERT_EQ(nle::LoadSceneFile(s, path), nle::LoadResult::Loaded);
  EXPECT_EQ(s.node_count, 257);
  EXPECT_EQ(s.link_count, 257);
  EXPECT_EQ(s.links[256].a, 256);
  EXPECT_EQ(s.links[256].b, 0);
}

TEST_F(SceneFileTest, FailedLoadDoesNotStopTheNextSaveOrLoad) {
  nle::Scene s = Fixture();
  // The missing file leaves the scene empty, unlike a refusal, which leaves it untouched.
  EXPECT_EQ(nle::LoadSceneFile(s, TempPath("no_such_file.txt")), nle::LoadResult::Unreadable);
  EXPECT_EQ(s.node_count, 0) << "a file that cannot be opened loads as an empty scene";
  EXPECT_EQ(s.link_count, 0);

  s = Fixture();
  ASSERT_TRUE(nle::SaveSceneFile(s, path));
  EXPECT_EQ(ReadBytes(path).substr(0, 3), "2\r\n");

  // The real overflows the double range, so this load is refused; the save and load after it must
  // still succeed.
  WriteBytes(path + ".bad", "1\n0 0 1e999\n");
  EXPECT_EQ(nle::LoadSceneFile(s, path + ".bad"), nle::LoadResult::Refused);
  std::remove((path + ".bad").c_str());
  nle::Scene back;
  nle::ResetScene(back);
  EXPECT_EQ(nle::LoadSceneFile(back, path), nle::LoadResult::Loaded);
  EXPECT_EQ(back.node_count, 2);

  // Saving into a folder that does not exist returns false without leaving an error behind.
  EXPECT_FALSE(nle::SaveSceneFile(s, testing::TempDir() + "no_such_folder/x/scene.txt"));
  EXPECT_EQ(TakeIoError(), 0);
}

// The names in a folder, sorted.
std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  // directory_iterator gives no fixed order, so sorting makes the comparison repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

// A save whose writes fail part-way (the process may write files of at most `limit` bytes, as on a
// disk that fills up) returns false, leaves the earlier file byte for byte and no partial file
// beside it; with room enough the same save replaces the file with the scene's exact bytes.
TEST(SceneFileSave, WritesThatFailPartWayKeepTheOldFile) {
  const std::string folder = TempPath("save_folder/");
  std::filesystem::create_directories(folder);
  const std::string target = folder + "scene.txt";
  ASSERT_TRUE(nle::SaveSceneFile(Fixture(), target));
  const std::string old = ReadBytes(target);

  nle::Scene big;  // 200 nodes and links: some 33 KB, several buffers of the file layer
  nle::ResetScene(big);
  for (int i = 0; i < 200; ++i) {
    big.nodes[i] = Node(nle::Normal, 0, 3 + i, 400, 3 + i, 400.5, 1, 1e-5);
    big.links[i] = {6, i, (i + 1) % 200};
  }
  big.node_count = big.link_count = 200;
  const std::string bigFile = folder + "big.txt";
  // The big scene is first saved beside the target to learn its exact bytes, then removed, so the
  // folder holds only scene.txt.
  ASSERT_TRUE(nle::SaveSceneFile(big, bigFile));
  const std::string bigBytes = ReadBytes(bigFile);
  std::remove(bigFile.c_str());

  // SIGXFSZ's default action ends the process; ignored, a write past the limit fails with an error
  // instead.
  const auto ignored = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails, no signal
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Limit 0 fails on the first byte, 100 and 5000 part-way through, and size - 1 on the very last
  // byte; RLIMIT_FSIZE applies to every file the process writes.
  for (rlim_t limit : {rlim_t{0}, rlim_t{100}, rlim_t{5000}, rlim_t{bigBytes.size() - 1}}) {
    SCOPED_TRACE(limit);
    rlimit small = saved;
    small.rlim_cur = limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool result = nle::SaveSceneFile(big, target);
    // The limit is lifted before any check, so nothing else this process writes is cut short.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(result);
    EXPECT_EQ(ReadBytes(target), old);
    // Only scene.txt may remain: no partial or side file from the failed save.
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"scene.txt"});
    EXPECT_EQ(TakeIoError(), 0);
  }
  std::signal(SIGXFSZ, ignored);

  ASSERT_TRUE(nle::SaveSceneFile(big, target));
  EXPECT_EQ(ReadBytes(target), bigBytes);
  EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"scene.txt"});
  std::filesystem::remove_all(folder);
}

// A seeded mutator over written scene files: byte changes, cut and spliced ranges, and numbers
// swapped for hostile ones. Every input must load within the tables or be refused untouched.
TEST_F(SceneFileTest, FuzzedFilesLoadWithinTheTablesOrAreRefused) {
  nle::Scene seed_scene = Fixture();
  // The third node, the self-link 2 to 2 and the non-integer rest give the mutator more field
  // kinds to corrupt.
  seed_scene.nodes[2] = Node(nle::PassThrough, 1, 5, 6, 7, 8, 0.5, 0);
  seed_scene.node_count = 3;
  seed_scene.links[1] = {6, 2, 2};
  seed_scene.links[2] = {12.5, 1, 2};
  seed_scene.link_count = 3;
  ASSERT_TRUE(nle::SaveSceneFile(seed_scene, path));
  const std::string seed = ReadBytes(path);

  // The tokens sit on the edges the reader checks: 257 and 258 slots, 32-bit overflow, reals near
  // and past the double range, a subnormal, NaN, infinity, separators, leading zeros and a plus
  // sign.
  const char* tokens[] = {
      "257",         "258", "-1",   "0",      "1",    "2",      "3",     "2147483648",
      "-2147483649", "1e9", "1e10", "-1e308", "-0.5", "1e-300", "1e400", "nan",
      "inf",         "1.5", "x",    "\n",     "\t",   " ",      "\r\n",  "00000000000000000000003",
      "4e-320",      "+7"};
  // A fixed seed replays the same 20000 inputs on every run, so a failure reproduces, and the file
  // text is printed with it.
  std::mt19937 rng(20240611);
  constexpr int kInputs = 20000;
  int loaded = 0, refused = 0;
  for (int n = 0; n < kInputs; ++n) {
    std::string text = seed;
    const int edits = 1 + static_cast<int>(rng() % 4);
    // The loop stops on empty text because rng() % text.size() would divide by zero.
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const size_t at = rng() % text.size();
      switch (rng() % 5) {
        case 0:
          text[at] = static_cast<char>(rng() % 256);
          break;
        case 1:
          text.erase(at, 1 + rng() % 8);
          break;
        case 2:
          text.insert(at, tokens[rng() % std::size(tokens)]);
          break;
        case 3:
          // The copied range is clipped at the end of the text, so it can be shorter than 40
          // bytes.
          text.insert(at, text.substr(rng() % text.size(), 1 + rng() % 40));
          break;
        case 4:
          // at is below the size, so this always shortens the text.
          text.resize(at);
          break;
      }
    }
    WriteBytes(path, text);
    nle::Scene s = Fixture();
    const nle::LoadResult result = nle::LoadSceneFile(s, path);
    // ASSERT stops at the first bad input instead of repeating a failure across thousands.
    ASSERT_EQ(TakeIoError(), 0);
    if (result == nle::LoadResult::Refused) {
      ASSERT_TRUE(SameBytes(s, Fixture())) << text;
      ++refused;
      continue;
    }
    ASSERT_EQ(result, nle::LoadResult::Loaded) << text;
    ++loaded;
    ASSERT_GE(s.node_count, 0);
    ASSERT_LE(s.node_count, nle::kSlots);
    ASSERT_GE(s.link_count, 0);
    ASSERT_LE(s.link_count, nle::kSlots);
    // Each link end must name a loaded node, so the step below never reads an unloaded slot.
    for (int l = 0; l < s.link_count; ++l) {
      ASSERT_GE(s.links[l].a, 0) << text;
      ASSERT_LT(s.links[l].a, s.node_count) << text;
      ASSERT_GE(s.links[l].b, 0) << text;
      ASSERT_LT(s.links[l].b, s.node_count) << text;
    }
    for (int i = 0; i < s.node_count; ++i)
      for (double v : {s.nodes[i].x, s.nodes[i].y, s.nodes[i].old_x, s.nodes[i].old_y,
                       s.nodes[i].mobility, s.nodes[i].spin_step})
        ASSERT_TRUE(std::isfinite(v) && std::fabs(v) <= nle::kLargestReal) << text;
    for (int i = 0; i < s.node_count; ++i) ASSERT_GE(s.nodes[i].mobility, 0) << text;
    // The loaded scene must also run, as the program runs it: within the tables, and with
    // overflow and invalid operations trapped (a trap ends this test binary with its error code).
    s.paused = static_cast<int32_t>(n % 2);
    EnableFloatTraps();
    for (int step = 0; step < 30; ++step) nle::EditorSubStep(s);
    MaskFloatTraps();
  }
  std::printf("fuzzed scene files: %d inputs, %d loaded, %d refused\n", kInputs, loaded, refused);
  // Both outcomes must happen, so the mutator is known to reach both the loading and the refusing
  // paths.
  EXPECT_GT(loaded, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
