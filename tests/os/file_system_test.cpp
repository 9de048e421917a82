/*
 * Tests the os file-system helpers against real entries made in a fresh temporary folder: a file,
 * a folder, links to each and a link to nothing. Each test builds that layout in SetUp, and
 * TempDir removes it afterwards. The tests check answers for existence and folder-ness, the errno
 * left by a failed CreateDirectory, the umask applied to new folders, and that a test observer
 * sees every call with its result in order.
 */
#include "TempDir.h"
#include "platform/os/FileSystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

namespace {

class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.ok());
    std::ofstream(dir / "file") << "x";
    ASSERT_EQ(mkdir((dir / "folder").c_str(), 0755), 0);
    // The dangling link points at "gone", which no step creates.
    ASSERT_EQ(symlink((dir / "folder").c_str(), (dir / "link-to-folder").c_str()), 0);
    ASSERT_EQ(symlink((dir / "file").c_str(), (dir / "link-to-file").c_str()), 0);
    ASSERT_EQ(symlink((dir / "gone").c_str(), (dir / "dangling").c_str()), 0);
  }
  // Clears any observer so a lambda capturing a test's locals cannot outlive that test.
  void TearDown() override { os::ClearFileOpObserverForTesting(); }

  TempDir dir;
};

TEST_F(FileSystemTest, TellsFoldersFromOtherEntries) {
  struct Case {
    const char* name;
    bool isDirectory;
    bool exists;
  };
  const Case cases[] = {
      {"missing", false, false},
      {"file", false, true},
      {"folder", true, true},
      {"link-to-folder", true, true},
      {"link-to-file", false, true},
      // Nothing can be created where a dangling link stands, so it counts
      // as something that exists, but not as a folder.
      {"dangling", false, true},
      {"file/below-a-file", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty name maps to an empty path rather than to the folder itself.
    const std::string path = *c.name ? dir / c.name : std::string();
    EXPECT_EQ(os::IsDirectory(path), c.isDirectory);
    EXPECT_EQ(os::PathExists(path), c.exists);
  }
}

TEST_F(FileSystemTest, CreatesOneFolderAndReportsWhyItCouldNot) {
  EXPECT_TRUE(os::CreateDirectory(dir / "new"));
  EXPECT_TRUE(os::IsDirectory(dir / "new"));

  struct Case {
    const char* name;
    int errnoValue;
  };
  const Case failures[] = {
      {"new", EEXIST},          // already made
      {"file", EEXIST},         // a file stands there
      {"dangling", EEXIST},     // so does a link
      {"a/b", ENOENT},          // parents are not made
      {"file/below", ENOTDIR},  // nothing goes below a file
  };
  for (const Case& c : failures) {
    SCOPED_TRACE(c.name);
    // Cleared before each call so a stale errno cannot pass for the expected one.
    errno = 0;
    EXPECT_FALSE(os::CreateDirectory(dir / c.name));
    EXPECT_EQ(errno, c.errnoValue);
  }
  // The failed "a/b" must not have left its parent behind.
  EXPECT_FALSE(os::PathExists(dir / "a"));
}

TEST_F(FileSystemTest, NewFolderFollowsTheUmask) {
  // The umask is restored before any assertion can return early. A mask of 027 strips group write
  // and all other bits, so a request of 0777 or 0755 ends as 0750.
  const mode_t old = umask(027);
  const bool made = os::CreateDirectory(dir / "masked");
  umask(old);
  ASSERT_TRUE(made);
  struct stat st {};
  ASSERT_EQ(stat((dir / "masked").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0750u);
}

// A missing path is the one case expected to fail.
TEST_F(FileSystemTest, NormalAttributesSucceedOnlyWhereSomethingIs) {
  EXPECT_TRUE(os::SetNormalAttributes(dir / "folder"));
  EXPECT_TRUE(os::SetNormalAttributes(dir / "file"));
  EXPECT_FALSE(os::SetNormalAttributes(dir / "missing"));
}

TEST_F(FileSystemTest, ObserverSeesEachCallInOrderWithItsResult) {
  struct Seen {
    os::FileOp op;
    std::string path;
    bool result;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  os::SetFileOpObserverForTesting([&](os::FileOp op, const std::string& path, bool result) {
    seen.push_back({op, path, result});
    // Clearing errno here lets the check after the failing call show that errno is preserved
    // across the observer.
    errno = 0;  // an observer must not hide why a call failed
  });

  os::IsDirectory(dir / "folder");
  os::PathExists(dir / "missing");
  // This creates "missing", so the next SetNormalAttributes succeeds and the second
  // CreateDirectory fails with EEXIST.
  os::CreateDirectory(dir / "missing");
  os::SetNormalAttributes(dir / "missing");
  errno = 0;
  EXPECT_FALSE(os::CreateDirectory(dir / "missing"));
  EXPECT_EQ(errno, EEXIST);

  const std::vector<Seen> expected = {
      {os::FileOp::IsDirectory, dir / "folder", true},
      {os::FileOp::PathExists, dir / "missing", false},
      {os::FileOp::CreateDirectory, dir / "missing", true},
      {os::FileOp::SetNormalAttributes, dir / "missing", true},
      {os::FileOp::CreateDirectory, dir / "missing", false},
  };
  EXPECT_EQ(seen, expected);

  // After clearing, further calls add nothing to `seen`.
  os::ClearFileOpObserverForTesting();
  os::PathExists(dir / "folder");
  EXPECT_EQ(seen.size(), expected.size());
}

}  // namespace
