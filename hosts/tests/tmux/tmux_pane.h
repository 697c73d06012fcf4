// A program run in an 80 x 25 tmux pane on a private tmux server, driven with
// send-keys and read back with capture-pane.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tmux_test {

// Runs a shell command; returns its standard output.
std::string shell(const std::string& command, int* status = nullptr);
bool have_tmux();

class TmuxPane {
 public:
  // Starts `command` (a shell command line) in `dir`; its exit status is
  // kept, and the pane stays open afterwards so that the final screen can
  // be read.
  TmuxPane(const std::string& command, const std::filesystem::path& dir);
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // tmux key names (send-keys), or literal text with `literal`.
  void send(const std::vector<std::string>& keys, bool literal = false);
  // The pane's 25 lines, trailing blanks removed; with SGR escapes when `escapes`.
  std::vector<std::string> capture(bool escapes = false);
  // Polls until `done` holds for the captured text; returns whether it did.
  bool wait_for(const std::function<bool(const std::vector<std::string>&)>& done,
                std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // The program's exit status once it has ended, -1 before.
  int exit_status() const;
  bool wait_exit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // A tmux format (display-message -p), e.g. "#{alternate_on}".
  std::string display(const std::string& format);

 private:
  std::string tmux(const std::string& args);
  std::string socket_;
  std::filesystem::path socket_path_;  // the server's socket file
  std::filesystem::path dir_;
};

// Splits text into lines with trailing blanks (spaces, no-break spaces) removed.
std::vector<std::string> trimmed_lines(const std::string& text);

}  // namespace tmux_test
