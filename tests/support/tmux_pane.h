// A program run in an 80 x 25 tmux pane on a private tmux server, driven with
// send-keys and read back with capture-pane.
#pragma once

#include <chrono>
#include <cstdint>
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

// A cell of the pane as capture-pane -e tells it: its character and its
// colours, as 24-bit values (SGR 38;2 and 48;2) and as the 16 colours in
// the PC's order (SGR 30-37, 90-97 and 40-47; bold brightens the
// foreground).  A reset gives black on black in 24 bits, light grey on
// black in 16 colours.
struct PaneCell {
  char32_t ch = ' ';
  std::uint32_t fg_rgb = 0, bg_rgb = 0;
  int fg16 = 7, bg16 = 0;
  bool blink = false;
};
// The cells of capture(true)'s lines (UTF-8 and SGR sequences).
std::vector<std::vector<PaneCell>> pane_cells(const std::vector<std::string>& sgr_lines);

}  // namespace tmux_test
