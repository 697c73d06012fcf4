// One wake: a waiting thread is woken from a signal handler or from another
// thread.  Wakes that come while nobody waits are kept until the next wait.
#pragma once

#include <atomic>
#include <string>

#include "platform/handle.h"
#include "platform/wait.h"

namespace platform {

class Wake {
 public:
  Wake() = default;
  Wake(const Wake&) = delete;
  Wake& operator=(const Wake&) = delete;
  ~Wake();

  // False with the reason when the system has no room for one.
  bool open(std::string* error);
  void close();
  bool is_open() const { return wait_end_ != no_handle; }

  // Wakes the waiter; safe in a signal handler and from any thread.  Does
  // nothing while the wake is not open.
  void signal() const noexcept;
  // Waits until signalled or until the deadline; true when signalled (the
  // wakes that came are taken).  A wake that is not open only sleeps.
  bool wait(Deadline deadline);

 private:
  friend class ByteChannel;    // waits on it beside a channel
  friend class ConsoleDevice;  // and beside a console
  void drain();

  Handle wait_end_ = no_handle;
  std::atomic<Handle> signal_end_{no_handle};
  static_assert(std::atomic<Handle>::is_always_lock_free);
};

}  // namespace platform
