/*
 * Checks a named semaphore and a named shared memory block, first within one process and then
 * between two. Helpers probe the system for a name without creating it, so a test can see when a
 * name appears and when it is gone again. In the last test parent and child pass one integer to
 * and fro through the block, with one semaphore for requests and one for replies, and the child
 * reports its result through its exit status.
 */
#include "Semaphore.h"
#include "SharedMemory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The process id keeps overlapping test runs apart, and the counter keeps calls within one run
// apart. A forked child would compute other names, so names are made before the fork and shared.
std::string uniqueName(const char *what)
{
  static int n = 0;
  return "/morvalen-test-" + std::string(what) + "-" + std::to_string(getpid()) + "-" + std::to_string(n++);
}

// Without O_CREAT the probe can't bring the name into being itself; any failure to open counts as
// absent.
bool shmExists(const std::string &name)
{
  int fd = shm_open(name.c_str(), O_RDWR, 0600);
  if (fd < 0)
    return false;
  close(fd);
  return true;
}

bool semExists(const std::string &name)
{
  sem_t *s = sem_open(name.c_str(), 0);
  if (s == SEM_FAILED)
    return false;
  sem_close(s);
  return true;
}

long long elapsedMs(std::chrono::steady_clock::time_point since)
{
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

// Gives the exit status, or -1 when waiting failed or a signal killed the child, so a crash can't
// pass for status 0.
int waitChild(pid_t pid)
{
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

} // namespace

TEST(SemaphoreTest, DeadlineCarriesNanoseconds)
{
  struct Case {
    timespec now;
    unsigned timeout;
    timespec expected;
  };
  // First row traced: 1500 ms is 1 s and 500000000 ns; 900000000 + 500000000 = 1400000000 ns
  // carries one second, giving 2 s and 400000000 ns. The row with 4294967294 ms needs more than 32
  // bits for its time in nanoseconds.
  const Case cases[] = {
    {{0, 900000000}, 1500, {2, 400000000}},
    {{10, 999999999}, 1, {11, 999999}},
    {{10, 0}, 999, {10, 999000000}},
    {{10, 1}, 999, {10, 999000001}},
    {{10, 500000000}, 500, {11, 0}},
    {{5, 999999999}, 4294967294u, {4294973, 293999999}},
    {{0, 0}, 1000, {1, 0}},
  };
  for (const Case &c : cases) {
    timespec at = Semaphore::deadline(c.now, c.timeout);
    EXPECT_EQ(at.tv_sec, c.expected.tv_sec) << c.now.tv_sec << "." << c.now.tv_nsec << " + " << c.timeout;
    EXPECT_EQ(at.tv_nsec, c.expected.tv_nsec) << c.now.tv_sec << "." << c.now.tv_nsec << " + " << c.timeout;
    // POSIX timed waits refuse a nanosecond part outside 0 to 999999999, so a missing carry would
    // turn a wait into an immediate failure.
    EXPECT_GE(at.tv_nsec, 0);
    EXPECT_LT(at.tv_nsec, 1000000000L);
  }
}

TEST(SemaphoreTest, WaitsAndTimeOuts)
{
  const std::string name = uniqueName("sem");
  {
    Semaphore s;
    EXPECT_FALSE(s.wait(0)); // not open
    EXPECT_FALSE(s.post());
    ASSERT_TRUE(s.open(name.c_str(), 0));
    EXPECT_TRUE(semExists(name));

    // A try on value 0 fails at once and prints nothing.
    testing::internal::CaptureStderr();
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(s.wait(0));
    EXPECT_LT(elapsedMs(start), 50);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // A timed wait that nobody ends times out, silently, after its time.
    testing::internal::CaptureStderr();
    start = std::chrono::steady_clock::now();
    EXPECT_FALSE(s.wait(300));
    long long waited = elapsedMs(start);
    EXPECT_GE(waited, 290);
    EXPECT_LT(waited, 3000);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // Posted values are taken by every kind of wait.
    EXPECT_TRUE(s.post());
    EXPECT_TRUE(s.post());
    EXPECT_TRUE(s.post());
    EXPECT_TRUE(s.wait(0));
    EXPECT_TRUE(s.wait(100));
    // One posted value is left here, so the unlimited wait returns; a lost post would hang the
    // test at this line.
    EXPECT_TRUE(s.wait(Semaphore::waitForever));
    EXPECT_FALSE(s.wait(0));
  }
  // The name is removed when the semaphore goes.
  EXPECT_FALSE(semExists(name));
}

TEST(SharedMemoryTest, CreateAndRemoveTheName)
{
  const std::string name = uniqueName("shm");
  {
    SharedMemory a;
    EXPECT_EQ(a.data(), nullptr);
    ASSERT_TRUE(a.create(name.c_str(), 4096));
    EXPECT_TRUE(shmExists(name));
    EXPECT_EQ(a.blockSize(), 4096);
    memcpy(a.data(), "hello", 6);
    {
      // A second block of the same name sees the same bytes, and a smaller
      // size request does not shrink the object.
      SharedMemory b;
      ASSERT_TRUE(b.create(name.c_str(), 16));
      EXPECT_STREQ(reinterpret_cast<char *>(b.data()), "hello");
      // Bytes 8 to 13 lie within the 16 requested and clear of "hello" with its terminator in
      // bytes 0 to 5.
      memcpy(b.data() + 8, "there", 6);
    }
    EXPECT_STREQ(reinterpret_cast<char *>(a.data() + 8), "there");
    EXPECT_EQ(a.data()[4095], 0);
  }
  EXPECT_FALSE(shmExists(name));

  // A block whose creation failed removes no name.
  const std::string kept = uniqueName("kept");
  int fd = shm_open(kept.c_str(), O_CREAT | O_RDWR, 0600);
  ASSERT_GE(fd, 0);
  close(fd);
  {
    SharedMemory failed;
    EXPECT_FALSE(failed.create(kept.c_str(), -1));
    EXPECT_EQ(failed.data(), nullptr);
    SharedMemory badName;
    EXPECT_FALSE(badName.create("/no/slashes/inside", 64));
  }
  EXPECT_TRUE(shmExists(kept));
  shm_unlink(kept.c_str());
}

TEST(SharedMemoryTest, TwoProcessesHandTheBlockBackAndForth)
{
  const std::string block = uniqueName("block");
  const std::string request = uniqueName("request");
  const std::string reply = uniqueName("reply");

  SharedMemory memory;
  ASSERT_TRUE(memory.create(block.c_str(), 1024));
  Semaphore toServer, toClient;
  ASSERT_TRUE(toServer.open(request.c_str(), 0));
  ASSERT_TRUE(toClient.open(reply.c_str(), 0));

  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The server side: opens the same names, answers three requests.
    int code = 0;
    {
      SharedMemory m;
      Semaphore in, out;
      if (!m.create(block.c_str(), 1024) || !in.open(request.c_str(), 0) || !out.open(reply.c_str(), 0))
        _exit(10);
      for (int round = 0; round < 3 && !code; ++round) {
        if (!in.wait(5000)) {
          code = 20 + round;
          break;
        }
        int value;
        memcpy(&value, m.data(), sizeof value);
        value = value * 2 + 1;
        memcpy(m.data(), &value, sizeof value);
        if (round == 2)
          usleep(200000); // the client's timed wait is under way
        if (!out.post())
          code = 30;
      }
      // The client's time-out: this side never answers a fourth request.
      if (!code && in.wait(3000))
        code = 40;
    }
    // _exit skips the destructors of the objects inherited from the parent, and gtest's own
    // ending, which would otherwise run in the child as well.
    _exit(code);
  }

  // The requests are 5, 11 and 23 and the last answer is 47. An answer read before the child wrote
  // it would equal the request and fail the check.
  int value = 5;
  for (int round = 0; round < 3; ++round) {
    memcpy(memory.data(), &value, sizeof value);
    ASSERT_TRUE(toServer.post());
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(toClient.wait(5000)) << "round " << round;
    if (round == 2) {
      EXPECT_GE(elapsedMs(start), 150); // posted during the wait
    }
    int answer;
    memcpy(&answer, memory.data(), sizeof answer);
    EXPECT_EQ(answer, value * 2 + 1);
    value = answer;
  }
  // No answer comes: the wait ends at its time-out.
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(toClient.wait(400));
  EXPECT_GE(elapsedMs(start), 390);
  EXPECT_EQ(waitChild(pid), 0);
}
