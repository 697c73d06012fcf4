// The signals' policy, once for every host: errno kept, a second ending
// signal ends the process at once after the device is given back, a hang-up
// apart when asked, and the wake reached from a handler and from a thread.
#include "platform/signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(Signals, AnEndingSignalIsNotedWakesAndKeepsErrno) {
  platform::SignalCatch signals;
  ASSERT_TRUE(signals.start(platform::SignalPolicy{}, nullptr));
  for (int sig : {SIGTERM, SIGHUP, SIGRTMIN + 3}) {
    SCOPED_TRACE(strsignal(sig));
    // A full wake: the handler's write fails, and errno is still the caller's.
    for (int i = 0; i < 100'000; ++i) signals.wake().signal();
    errno = EDOM;
    ASSERT_EQ(raise(sig), 0);
    EXPECT_EQ(errno, EDOM);
    EXPECT_TRUE(signals.wake().wait(platform::Clock::now()));
    EXPECT_TRUE(signals.take(platform::SignalEvent::end));
    EXPECT_FALSE(signals.take(platform::SignalEvent::end));  // taken once
    EXPECT_TRUE(platform::ending_signal_noted());
    signals.stop();  // a fresh catch: the next is a first signal again
    ASSERT_TRUE(signals.start(platform::SignalPolicy{}, nullptr));
  }
  signals.stop();
  struct sigaction now {};
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);  // given back
}

TEST(Signals, AHangUpApartIsNotAnEnd) {
  platform::SignalCatch signals;
  platform::SignalPolicy policy;
  policy.hangup_apart = true;
  ASSERT_TRUE(signals.start(policy, nullptr));
  raise(SIGHUP);
  EXPECT_FALSE(signals.take(platform::SignalEvent::end));
  EXPECT_TRUE(signals.take(platform::SignalEvent::hangup));
}

// In a child of its own: the restore writes a byte to a pipe the test reads.
int restore_fd = -1;
void restore_by_byte() {
  const char c = 'r';
  ssize_t ignored = write(restore_fd, &c, 1);
  (void)ignored;
}

TEST(Signals, ASecondEndingSignalEndsAtOnceAfterTheRestore) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(ends[0]);
    restore_fd = ends[1];
    platform::SignalCatch signals;
    platform::SignalPolicy policy;
    policy.restore = restore_by_byte;
    signals.start(policy, nullptr);
    raise(SIGUSR1);  // the first: noted
    if (!signals.take(platform::SignalEvent::end)) _exit(1);
    raise(SIGUSR2);  // the second: the end, here
    _exit(2);
  }
  close(ends[1]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGUSR2) << status;
  char c = 0;
  EXPECT_EQ(read(ends[0], &c, 1), 1);
  EXPECT_EQ(c, 'r');
  close(ends[0]);
}

TEST(Signals, TheWakeReachesAWaiterFromAnotherThread) {
  platform::Wake wake;
  ASSERT_TRUE(wake.open(nullptr));
  EXPECT_FALSE(wake.wait(platform::Clock::now() + 10ms));  // nothing: the deadline
  std::thread other([&] {
    std::this_thread::sleep_for(20ms);
    wake.signal();
  });
  const auto before = platform::Clock::now();
  EXPECT_TRUE(wake.wait(std::nullopt));
  other.join();
  EXPECT_GE(platform::Clock::now() - before, 15ms);
  wake.signal();
  wake.signal();
  EXPECT_TRUE(wake.wait(std::nullopt));  // kept until the wait, both taken by it
  EXPECT_FALSE(wake.wait(platform::Clock::now()));
}

}  // namespace
