#include "os/TempDir.h"
#include "platform/recordings/FileLock.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace {

using recordings::FileLock;
using std::chrono::milliseconds;

class FileLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.ok());
    path = dir / "recording.avi";
    std::ofstream(path) << "frames";
  }

  TempDir dir;
  std::string path;
};

TEST_F(FileLockTest, OneHolderAtATimeEvenWithinOneProcess) {
  FileLock first = FileLock::Acquire(path);
  ASSERT_TRUE(first.Held()) << first.Error();
  EXPECT_GE(first.Fd(), 0);

  // A second open of the same file, as the repair's scan makes on its
  // worker thread while the window records.
  FileLock second = FileLock::Acquire(path);
  EXPECT_FALSE(second.Held());
  EXPECT_EQ(second.Error(), EWOULDBLOCK);
  EXPECT_EQ(second.Fd(), -1);

  first.Release();
  EXPECT_FALSE(first.Held());
  EXPECT_TRUE(FileLock::Acquire(path).Held());
}

TEST_F(FileLockTest, MissingFileIsNeitherLockedNorCreated) {
  const std::string missing = dir / "missing.avi";
  FileLock lock = FileLock::Acquire(missing);
  EXPECT_FALSE(lock.Held());
  EXPECT_EQ(lock.Error(), ENOENT);
  EXPECT_NE(access(missing.c_str(), F_OK), 0);
}

TEST_F(FileLockTest, MovingHandsTheLockOverAndDestructionLetsGo) {
  {
    FileLock moved;
    {
      FileLock original = FileLock::Acquire(path);
      ASSERT_TRUE(original.Held());
      moved = std::move(original);
      EXPECT_FALSE(original.Held());
    }
    // The moved-from lock's end released nothing.
    EXPECT_TRUE(moved.Held());
    EXPECT_FALSE(FileLock::Acquire(path).Held());

    // Assigning over a held lock lets go of the old one.
    const std::string other = dir / "other.avi";
    std::ofstream(other) << "x";
    moved = FileLock::Acquire(other);
    EXPECT_TRUE(moved.Held());
    EXPECT_TRUE(FileLock::Acquire(path).Held());
    EXPECT_FALSE(FileLock::Acquire(other).Held());
  }
  EXPECT_TRUE(FileLock::Acquire(dir / "other.avi").Held());
}

TEST_F(FileLockTest, WaitGetsTheLockOnceTheHolderLetsGo) {
  FileLock holder = FileLock::Acquire(path);
  ASSERT_TRUE(holder.Held());
  std::thread releaser([&] {
    std::this_thread::sleep_for(milliseconds(20));
    holder.Release();
  });
  // Generous: the test waits only as long as the release takes.
  FileLock waiter = FileLock::Acquire(path, milliseconds(30000));
  releaser.join();
  EXPECT_TRUE(waiter.Held()) << waiter.Error();
}

// A recording killed with SIGKILL must not leave its file locked for good:
// the kernel drops the lock with the process.
TEST_F(FileLockTest, KilledHolderLeavesTheFileUnlocked) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FileLock lock = FileLock::Acquire(path);
    const char state = lock.Held() ? 'L' : 'F';
    if (write(ready[1], &state, 1) != 1) _exit(1);
    for (;;) pause();
  }
  close(ready[1]);
  char state = 0;
  ASSERT_EQ(read(ready[0], &state, 1), 1);
  close(ready[0]);
  ASSERT_EQ(state, 'L');

  FileLock whileAlive = FileLock::Acquire(path);
  EXPECT_FALSE(whileAlive.Held());
  EXPECT_EQ(whileAlive.Error(), EWOULDBLOCK);

  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(FileLock::Acquire(path).Held());
}

}  // namespace
