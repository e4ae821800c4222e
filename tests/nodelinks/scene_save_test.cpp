// Saving a scene over what the user has set up: permission bits kept, a file the user may not write
// refused and left alone, links followed to the file they name, names as long as the file system
// takes. Each case runs in a child process in a folder of its own; the cases that need an ordinary
// user run as "nobody" when the tests run as root.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "nodelinks/editor_file.h"
#include "tests/support/ordinary_user.h"

namespace nle = node_link_editor;
namespace fs = std::filesystem;

namespace {

const std::string kOldBytes = "old scene\r\n";

nle::Scene TwoNodeScene() {
  nle::Scene s;
  nle::ResetScene(s);
  s.nodes[0] = nle::EditorNode{nle::Normal, 0, 100, 200, 100, 200, 1, 1e-5};
  s.nodes[1] = nle::EditorNode{nle::Rotor, -1, 300, 400, 300, 400, 0, 3e-5};
  s.links[0] = {50, 0, 1};
  s.node_count = 2;
  s.link_count = 1;
  return s;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file with exactly these permission bits, whatever the umask.
void MakeFile(const char* name, mode_t mode) {
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0 || ::write(fd, kOldBytes.data(), kOldBytes.size()) < 0 || ::fchmod(fd, mode) != 0)
    _exit(20);
  ::close(fd);
}

void MakeLink(const char* name, const char* to) {
  if (::symlink(to, name) != 0) _exit(21);
}

void MakeFolder(const char* name) {
  if (::mkdir(name, 0755) != 0) _exit(22);
}

// Every name under the folder, links included, as paths relative to it, sorted.
std::vector<std::string> NamesUnder(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    names.push_back(e.path().lexically_relative(folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

enum class User { Any, Ordinary, Root };

// Runs make() and then the save in a child, in `folder`, as `user` (an ordinary user: "nobody"
// when the tests run as root, else the user running them) with umask 022. Returns 1 when the save
// succeeded, 0 when it failed, and the child's own failure code otherwise.
int SaveInChild(const fs::path& folder, User user, const std::function<void()>& make,
                const std::string& name) {
  const testsupport::OrdinaryUser nobody = testsupport::Nobody();
  const pid_t child = ::fork();
  if (child == 0) {
    if (user == User::Ordinary && !testsupport::BecomeOrdinaryUser(nobody)) _exit(23);
    if (::chdir(folder.c_str()) != 0) _exit(24);
    ::umask(022);
    make();
    _exit(nle::SaveSceneFile(TwoNodeScene(), name) ? 1 : 0);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

struct SaveCase {
  const char* what;
  User user;
  std::function<void()> make;  // sets the folder up, as the case's user
  std::string saveAs;
  bool saved;
  std::string file;  // the file that holds the scene afterwards, or still holds the old bytes
  mode_t mode;       // its permission bits afterwards
  std::vector<std::string> names;  // everything in the folder afterwards: no file left beside
  std::string link = "";           // a name that must still be a link
};

class SceneSave : public testing::Test {
 protected:
  void SetUp() override {
    root = fs::path(testing::TempDir()) / ("scene_save_test_" + std::to_string(::getpid()));
    fs::create_directories(root);
    fs::permissions(root, fs::perms(0755));
    // What a save writes, as an ordinary save in a plain folder writes it.
    const fs::path plain = root / "plain.TXT";
    ASSERT_TRUE(nle::SaveSceneFile(TwoNodeScene(), plain.string()));
    sceneBytes = ReadBytes(plain);
    fs::remove(plain);
  }
  void TearDown() override { fs::remove_all(root); }

  // Runs each case in a fresh folder, owned by the ordinary user when it runs as one.
  void Run(const std::vector<SaveCase>& cases) {
    const testsupport::OrdinaryUser nobody = testsupport::Nobody();
    int n = 0;
    for (const SaveCase& c : cases) {
      SCOPED_TRACE(c.what);
      const fs::path folder = root / ("case" + std::to_string(n++));
      fs::create_directory(folder);
      if (c.user == User::Ordinary && ::geteuid() == 0) {
        ASSERT_EQ(::chown(folder.c_str(), nobody.uid, nobody.gid), 0);
      }
      const int result = SaveInChild(folder, c.user, c.make, c.saveAs);
      ASSERT_TRUE(result == 0 || result == 1) << "the child could not set the case up: " << result;
      EXPECT_EQ(result == 1, c.saved);
      const fs::path file = folder / c.file;
      EXPECT_EQ(ReadBytes(file), c.saved ? sceneBytes : kOldBytes) << file;
      struct stat info {};
      EXPECT_EQ(::lstat(file.c_str(), &info), 0) << file;
      EXPECT_TRUE(S_ISREG(info.st_mode));
      EXPECT_EQ(info.st_mode & 07777, c.mode) << std::oct << (info.st_mode & 07777);
      if (!c.link.empty()) {
        EXPECT_TRUE(fs::is_symlink(folder / c.link)) << c.link;
      }
      EXPECT_EQ(NamesUnder(folder), c.names);
    }
  }

  fs::path root;
  std::string sceneBytes;
};

// The cases an ordinary user meets. Run as "nobody" when the tests run as root, since root may
// write any file.
TEST_F(SceneSave, KeepsWhatTheUserSetOnTheFile) {
  if (!testsupport::OrdinaryUserAvailable())
    GTEST_SKIP() << "the tests run as root and there is no user \"nobody\" to run these cases as";
  const std::string name250 = std::string(250, 'n') + ".TXT";
  const std::string name251 = std::string(251, 'n') + ".TXT";  // 255 bytes, the longest name
  const std::vector<SaveCase> cases = {
      {"a new file gets the permissions the umask gives",
       User::Ordinary,
       [] {},
       "scene.TXT",
       true,
       "scene.TXT",
       0644,
       {"scene.TXT"}},
      {"a private file stays private",
       User::Ordinary,
       [] { MakeFile("scene.TXT", 0600); },
       "scene.TXT",
       true,
       "scene.TXT",
       0600,
       {"scene.TXT"}},
      {"a file shared with the group keeps its bits",
       User::Ordinary,
       [] { MakeFile("scene.TXT", 0664); },
       "scene.TXT",
       true,
       "scene.TXT",
       0664,
       {"scene.TXT"}},
      {"a write-protected file is refused and left alone",
       User::Ordinary,
       [] { MakeFile("scene.TXT", 0444); },
       "scene.TXT",
       false,
       "scene.TXT",
       0444,
       {"scene.TXT"}},
      {"a link is followed and its target written",
       User::Ordinary,
       [] {
         MakeFile("target.TXT", 0640);
         MakeLink("link.TXT", "target.TXT");
       },
       "link.TXT",
       true,
       "target.TXT",
       0640,
       {"link.TXT", "target.TXT"},
       "link.TXT"},
      {"a chain of links, relative to the folders they lie in",
       User::Ordinary,
       [] {
         MakeFolder("a");
         MakeFolder("b");
         MakeFile("b/target.TXT", 0600);
         MakeLink("a/link.TXT", "../b/target.TXT");
         MakeLink("scene.TXT", "a/link.TXT");
       },
       "scene.TXT",
       true,
       "b/target.TXT",
       0600,
       {"a", "a/link.TXT", "b", "b/target.TXT", "scene.TXT"},
       "a/link.TXT"},
      {"a link to a file not yet there makes that file",
       User::Ordinary,
       [] { MakeLink("link.TXT", "new.TXT"); },
       "link.TXT",
       true,
       "new.TXT",
       0644,
       {"link.TXT", "new.TXT"},
       "link.TXT"},
      {"a link to a write-protected file is refused and both left alone",
       User::Ordinary,
       [] {
         MakeFile("target.TXT", 0444);
         MakeLink("link.TXT", "target.TXT");
       },
       "link.TXT",
       false,
       "target.TXT",
       0444,
       {"link.TXT", "target.TXT"},
       "link.TXT"},
      {"a loop of links is refused",
       User::Ordinary,
       [] {
         MakeFile("other.TXT", 0644);
         MakeLink("a.TXT", "b.TXT");
         MakeLink("b.TXT", "a.TXT");
       },
       "a.TXT",
       false,
       "other.TXT",
       0644,
       {"a.TXT", "b.TXT", "other.TXT"}},
      {"a 254-byte name", User::Ordinary, [] {}, name250, true, name250, 0644, {name250}},
      {"a 255-byte name over an old file",
       User::Ordinary,
       [&] { MakeFile(name251.c_str(), 0600); },
       name251,
       true,
       name251,
       0600,
       {name251}},
  };
  Run(cases);
}

// Root may write a write-protected file, so its save replaces it, as a plain write would, and the
// file stays write-protected.
TEST_F(SceneSave, RootWritesAWriteProtectedFileAndKeepsItsBits) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: only root may write a 0444 file";
  Run({{"a write-protected file written by root",
        User::Root,
        [] { MakeFile("scene.TXT", 0444); },
        "scene.TXT",
        true,
        "scene.TXT",
        0444,
        {"scene.TXT"}}});
}

}  // namespace
