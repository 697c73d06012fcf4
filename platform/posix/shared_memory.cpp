// System V shared memory: shmget makes a segment by size, shmat maps it into
// this process, shmctl(IPC_RMID) marks it to go once the last process that
// has it mapped lets go (shmdt, or its end).
#include "platform/shared_memory.h"

#include <sys/ipc.h>
#include <sys/shm.h>

namespace platform {

std::optional<SharedSegment> make_shared_segment(std::size_t bytes) {
  const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0) return std::nullopt;
  void* address = shmat(id, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) {
    shmctl(id, IPC_RMID, nullptr);
    return std::nullopt;
  }
  return SharedSegment{id, address};
}

void free_shared_segment_when_detached(int id) {
  shmctl(id, IPC_RMID, nullptr);
}

void detach_shared_segment(void* address) {
  shmdt(address);
}

}  // namespace platform
