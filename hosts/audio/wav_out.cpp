// The WAV recording: 16-bit mono PCM at the rate the kit opens the output
// with.  The recording covers program time from 0: after program time t it
// holds floor(t * rate / 1e6) samples, silence where nothing played, so a
// run of T ms gives T * rate / 1000 samples however the time was cut into
// waits.  In a file the header is brought up to date after every write, so
// the file is a whole WAV of what it holds at any moment, a failed write
// included (the file is then kept as NAME.partial).  A file is written under
// a temporary name beside its own (pc::NewFile), which it takes at the end;
// a FIFO or device at the name, or a name under /dev or /proc, is written
// in place as a stream.
#include "hosts/audio/wav_out.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "hosts/signals.h"
#include "pc/dir_files.h"

namespace hosts::audio {
namespace {

constexpr int default_rate_hz = 10000;  // the kit's rate, for a run that never plays
constexpr std::size_t header_bytes = 44;

void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
  put16(p, static_cast<std::uint16_t>(v));
  put16(p + 2, static_cast<std::uint16_t>(v >> 16));
}

class WavOut final : public WavRecording {
 public:
  WavOut(int fd, std::string name, bool seekable, std::unique_ptr<pc::NewFile> file)
      : fd_(fd), name_(std::move(name)), seekable_(seekable), file_(std::move(file)) {}
  ~WavOut() override { finish(nullptr); }

  bool start(int rate_hz, pc::AudioSource* source) override {
    if (rate_hz_ == 0) rate_hz_ = rate_hz;
    if (rate_hz != rate_hz_) return false;  // one rate per recording
    catch_up(now_us_);                      // silence up to now
    source_ = source;
    return true;
  }

  void stop() override { source_ = nullptr; }

  void time_passed(std::uint64_t /*from_us*/, std::uint64_t to_us) override {
    if (to_us > now_us_) now_us_ = to_us;
    if (rate_hz_ != 0) catch_up(now_us_);
  }

  bool finish(std::string* error) override {
    if (fd_ < 0) return true;
    source_ = nullptr;
    bool ok = true;
    try {
      catch_up(now_us_);
    } catch (const RecordingError& e) {
      if (error) *error = e.what();
      ok = false;
    }
    if (failed_) ok = ok && reported_;
    const int fd = std::exchange(fd_, -1);
    if (file_) {
      // A recording a write failed on is kept beside its name as
      // NAME.partial; an earlier file of the name stays as it was.
      if (failed_) {
        file_->keep_partial();
      } else if (const pc::FileError e = file_->commit(); e && ok) {
        if (error) *error = message(e.err);
        ok = false;
      }
      file_.reset();
      return ok;
    }
    if (::close(fd) != 0 && ok && !failed_) {
      if (error) *error = message(errno);
      ok = false;
    }
    return ok;
  }

 private:
  int rate() const { return rate_hz_ != 0 ? rate_hz_ : default_rate_hz; }

  std::string message(int err) const {
    return "recording " + name_ + ": cannot write: " + std::strerror(err);
  }

  // Ends the recording at what is on disk, with a header that says so, and
  // throws.  The reason is reported once.
  [[noreturn]] void fail(int err) {
    failed_ = true;
    if (seekable_) {
      const std::uint64_t whole = data_bytes_on_disk_ / 2;  // a half sample is cut off
      samples_ = whole;
      if (::ftruncate(fd_, static_cast<off_t>(header_bytes + 2 * whole)) == 0) write_header();
    }
    reported_ = true;
    throw RecordingError(message(err));
  }

  // Writes samples up to program time t: the source's while it plays, else silence.
  void catch_up(std::uint64_t t_us) {
    if (failed_ || dropped_) return;
    if (!header_written_ && !write_header()) fail(errno);
    const std::uint64_t target = t_us * static_cast<std::uint64_t>(rate()) / 1000000;
    while (samples_ < target) {
      const std::size_t n =
          static_cast<std::size_t>(std::min<std::uint64_t>(target - samples_, block_frames));
      if (source_ != nullptr)
        source_->render(block_.data(), n);
      else
        std::fill_n(block_.begin(), n, std::int16_t{0});
      std::array<std::uint8_t, 2 * block_frames> bytes;
      for (std::size_t i = 0; i < n; ++i)
        put16(&bytes[2 * i], static_cast<std::uint16_t>(block_[i]));
      if (!write_data(bytes.data(), 2 * n)) {
        if (dropped_) return;
        fail(errno);
      }
      samples_ += n;
      if (seekable_ && !write_header()) fail(errno);
    }
  }

  // Appends `size` bytes.  False on a failure (errno says why) or when a
  // pipe that takes nothing was given up at an ending signal (dropped_).
  bool write_data(const std::uint8_t* p, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = seekable_ ? ::pwrite(fd_, p + done, size - done,
                                             static_cast<off_t>(header_bytes + data_bytes_on_disk_))
                                  : ::write(fd_, p + done, size - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
        data_bytes_on_disk_ += static_cast<std::uint64_t>(n);
        continue;
      }
      if (n == 0) errno = ENOSPC;
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
        if (ending_signal_noted()) {
          dropped_ = true;
          return false;
        }
        struct pollfd pfd {
          fd_, POLLOUT, 0
        };
        poll(&pfd, 1, 100);  // a signal cuts it short; the timeout covers one just before
        continue;
      }
      return false;
    }
    return true;
  }

  // The header for the samples written so far (in a pipe: open sizes, once).
  bool write_header() {
    const std::uint32_t data_bytes =
        seekable_ ? static_cast<std::uint32_t>(samples_ * 2) : 0xFFFFFFFFu - 36;
    const std::uint32_t r = static_cast<std::uint32_t>(rate());
    std::array<std::uint8_t, header_bytes> h{};
    auto tag = [&](std::size_t at, const char* s) {
      for (int i = 0; i < 4; ++i) h[at + i] = static_cast<std::uint8_t>(s[i]);
    };
    tag(0, "RIFF");
    put32(&h[4], 36 + data_bytes);
    tag(8, "WAVE");
    tag(12, "fmt ");
    put32(&h[16], 16);
    put16(&h[20], 1);  // PCM
    put16(&h[22], 1);  // mono
    put32(&h[24], r);
    put32(&h[28], r * 2);
    put16(&h[32], 2);
    put16(&h[34], 16);
    tag(36, "data");
    put32(&h[40], data_bytes);
    if (seekable_) {
      const ssize_t n = ::pwrite(fd_, h.data(), h.size(), 0);
      if (n != static_cast<ssize_t>(h.size())) {
        if (n >= 0) errno = ENOSPC;
        return false;
      }
    } else {
      const std::uint64_t before = data_bytes_on_disk_;
      if (!write_data(h.data(), h.size())) return dropped_;
      data_bytes_on_disk_ = before;  // the header is not data
    }
    header_written_ = true;
    return true;
  }

  static constexpr std::size_t block_frames = 4096;
  int fd_;  // the file's, or the stream's own
  std::string name_;
  bool seekable_;
  std::unique_ptr<pc::NewFile> file_;  // a file's, until it takes its name
  bool header_written_ = false;
  bool failed_ = false;    // a write failed; the file ends where it did
  bool reported_ = false;  // and a RecordingError said so
  bool dropped_ = false;   // a pipe given up at an ending signal
  pc::AudioSource* source_ = nullptr;
  int rate_hz_ = 0;
  std::uint64_t now_us_ = 0;
  std::uint64_t samples_ = 0;
  std::uint64_t data_bytes_on_disk_ = 0;
  std::array<std::int16_t, block_frames> block_{};
};

}  // namespace

namespace {

// Whether `path` names what takes a stream: a FIFO, a device or a socket
// (links followed), or anything under /dev or /proc (/dev/stdout).
bool names_a_stream(const std::filesystem::path& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return true;
  std::error_code ec;
  const std::string dir = std::filesystem::weakly_canonical(path, ec).parent_path().string();
  for (const char* system : {"/dev", "/proc"})
    if (!ec && (dir == system || dir.rfind(std::string(system) + "/", 0) == 0)) return true;
  return false;
}

}  // namespace

std::unique_ptr<WavRecording> make_wav_out(const std::filesystem::path& path, std::string* error) {
  if (!names_a_stream(path)) {
    auto file = std::make_unique<pc::NewFile>();
    const pc::HeldDir dir(path.parent_path());
    if (const pc::FileError e = file->create(dir, path.filename().string())) {
      if (error) *error = e.reason;
      return nullptr;
    }
    const int fd = file->fd();
    return std::make_unique<WavOut>(fd, path.string(), true, std::move(file));
  }
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    if (error)
      *error = errno == ENXIO ? std::string("it is a FIFO that nothing reads")
                              : std::string(std::strerror(errno));
    return nullptr;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    if (error) *error = "not a file";
    return nullptr;
  }
  return std::make_unique<WavOut>(fd, path.string(), S_ISREG(st.st_mode), nullptr);
}

}  // namespace hosts::audio
