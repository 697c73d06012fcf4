// Test support: the file size limit through the process's resource limit.
#include <signal.h>
#include <sys/resource.h>

#include <stdexcept>

#include "file_size_limit.h"

namespace testkit {

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
  rlimit lim{};
  getrlimit(RLIMIT_FSIZE, &lim);
  old_soft_ = lim.rlim_cur;
  old_handler_ = signal(SIGXFSZ, SIG_IGN);
  lim.rlim_cur = static_cast<rlim_t>(bytes);
  if (setrlimit(RLIMIT_FSIZE, &lim) != 0) throw std::runtime_error("cannot limit file sizes");
}

FileSizeLimit::~FileSizeLimit() {
  rlimit lim{};
  getrlimit(RLIMIT_FSIZE, &lim);
  lim.rlim_cur = static_cast<rlim_t>(old_soft_);
  setrlimit(RLIMIT_FSIZE, &lim);
  signal(SIGXFSZ, old_handler_);
}

}  // namespace testkit
