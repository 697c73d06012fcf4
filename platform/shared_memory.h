// Memory shared with another process of this machine, as the X server's
// shared-memory pictures take it: a segment made and attached here, named
// by its id to the other side.  POSIX only (the window's X pictures).
#pragma once

#include <cstddef>
#include <optional>

namespace platform {

struct SharedSegment {
  int id = -1;
  void* address = nullptr;  // where it is attached in this process
};

// A new segment of `bytes`, readable and writable by this user alone,
// attached here; none when the system refuses.
std::optional<SharedSegment> make_shared_segment(std::size_t bytes);

// Marks the segment to be freed once every process has detached it.
void free_shared_segment_when_detached(int id);

void detach_shared_segment(void* address);

}  // namespace platform
