/*
 * Runs a command in a real terminal, a detached tmux session of 80 by 25, and reads its screen
 * back as text or as coloured cells. Each TmuxPane has a server of its own, and its methods reach
 * it through tmux(), which builds a command line for shell(). The command's end is learned from a
 * file that the start script writes into the pane's folder, and the wait methods poll for it or
 * for a screen. pane_cells turns a capture made with escapes into characters and colours.
 */
#include "tmux_pane.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "pc/cp437.h"
#include "pc/text_attr.h"

namespace tmux_test {

namespace {

// Together with the process id this gives each pane its own socket name, so panes and test
// processes running side by side do not share a server.
int next_socket = 0;

// Nothing is special to the shell inside single quotes except the quote itself, which closes them,
// adds an escaped one and opens them again: it's becomes 'it'\''s'.
std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

// Returns standard output alone. The status is -1 when the shell ended by a signal; when popen
// fails it is left untouched, so callers set it beforehand.
std::string shell(const std::string& command, int* status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int st = pclose(p);
  if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

bool have_tmux() {
  int status = -1;
  shell("tmux -V >/dev/null 2>&1", &status);
  return status == 0;
}

// Strips spaces and no-break spaces (two bytes in UTF-8) from the end in whatever order they come.
// Empty lines stay, so an index is still a screen row.
std::vector<std::string> trimmed_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    for (;;) {
      if (!line.empty() && line.back() == ' ') {
        line.pop_back();
      } else if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\xc2\xa0") == 0) {
        line.resize(line.size() - 2);
      } else {
        break;
      }
    }
    lines.push_back(line);
  }
  return lines;
}

TmuxPane::TmuxPane(const std::string& command, const std::filesystem::path& dir)
    : socket_("bbs-test-" + std::to_string(getpid()) + "-" + std::to_string(next_socket++)),
      dir_(dir) {
  // The sleep keeps the pane open after the command ends, so that its last screen can still be
  // captured. The temporary stream closes at the end of this statement, before tmux starts the
  // script.
  std::ofstream(dir_ / "run.sh") << command << "\necho $? > " << (dir_ / "exit-status").string()
                                 << "\nexec sleep 600\n";
  // /dev/null as configuration keeps the user's own settings out of the test.
  tmux("-f /dev/null new-session -d -x 80 -y 25 -c " + quote(dir_.string()) + " " +
       quote("sh " + (dir_ / "run.sh").string()));
  // The status line would take one of the rows.
  tmux("set-option -g status off");
  // Asked while the server lives: the destructor needs the path once the server is gone.
  socket_path_ = display("#{socket_path}");
}

TmuxPane::~TmuxPane() {
  tmux("kill-server");
  // The server leaves its socket behind.
  std::error_code ignored;
  if (!socket_path_.empty()) std::filesystem::remove(socket_path_, ignored);
}

// `args` goes to the shell as it is, so callers quote their parts. Errors are dropped; a failed
// command just gives whatever it printed, often nothing.
std::string TmuxPane::tmux(const std::string& args) {
  return shell("tmux -L " + socket_ + " " + args + " 2>/dev/null");
}

// With `literal` tmux sends the characters themselves; without it, a word such as Enter is taken
// as the name of a key.
void TmuxPane::send(const std::vector<std::string>& keys, bool literal) {
  std::string args = literal ? "send-keys -l" : "send-keys";
  for (const std::string& k : keys) args += " " + quote(k);
  tmux(args);
}

std::vector<std::string> TmuxPane::capture(bool escapes) {
  return trimmed_lines(tmux(escapes ? "capture-pane -p -e" : "capture-pane -p"));
}

// Looks at the screen before the clock, so `done` is tried at least once even with a timeout of
// zero.
bool TmuxPane::wait_for(const std::function<bool(const std::vector<std::string>&)>& done,
                        std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (done(capture())) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Gives -1 while the command runs. The shell creates the file before echo fills it, so an empty
// one also counts as still running.
int TmuxPane::exit_status() const {
  std::ifstream in(dir_ / "exit-status");
  int status = -1;
  if (in >> status) return status;
  // Not `status`, which a failed read may have set to 0, the code for success.
  return -1;
}

bool TmuxPane::wait_exit(std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (exit_status() < 0) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The quotes also matter for formats: an unquoted # at the start of a word begins a shell comment.
std::string TmuxPane::display(const std::string& format) {
  std::string s = tmux("display-message -p " + quote(format));
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// The pen lives outside the loop over lines, so colours still on at the end of one line hold on
// the next. `fg` is kept without bold, so that bold can come or go in a later sequence without
// losing the colour.
std::vector<std::vector<PaneCell>> pane_cells(const std::vector<std::string>& sgr_lines) {
  std::vector<std::vector<PaneCell>> rows;
  PaneCell pen;
  bool bold = false;
  int fg = 7;
  for (const std::string& line : sgr_lines) {
    std::vector<PaneCell>& row = rows.emplace_back();
    for (std::size_t i = 0; i < line.size();) {
      if (line.compare(i, 2, "\x1b[") == 0) {
        const std::size_t end = line.find_first_not_of("0123456789;", i + 2);
        // A sequence cut off by the end of the line ends the row.
        if (end == std::string::npos) break;
        if (line[end] == 'm') {
          std::istringstream ps(line.substr(i + 2, end - i - 2));
          std::vector<int> p;
          for (std::string part; std::getline(ps, part, ';');)
            p.push_back(part.empty() ? 0 : std::stoi(part));
          // A bare ESC[m means a reset, as 0 does.
          if (p.empty()) p.push_back(0);
          for (std::size_t k = 0; k < p.size(); ++k) {
            const int v = p[k];
            if (v == 0) pen = PaneCell{}, bold = false, fg = 7;
            if (v == 1) bold = true;
            if (v == 22) bold = false;
            if (v == 5) pen.blink = true;
            if (v == 25) pen.blink = false;
            if (v >= 30 && v <= 37) fg = pc::pc_colour(v - 30);
            if (v == 39) fg = 7;
            if (v >= 90 && v <= 97) fg = pc::pc_colour(v - 90) + 8;
            if (v >= 40 && v <= 47) pen.bg16 = pc::pc_colour(v - 40);
            if (v == 49) pen.bg16 = 0;
            // A direct colour takes five parameters: 38;2;255;128;0 gives 0xFF8000. Skipping the
            // last four keeps them from being read as codes; that final 0 would reset the pen.
            if ((v == 38 || v == 48) && k + 4 < p.size() && p[k + 1] == 2) {
              const auto rgb =
                  static_cast<std::uint32_t>(p[k + 2] << 16 | p[k + 3] << 8 | p[k + 4]);
              (v == 38 ? pen.fg_rgb : pen.bg_rgb) = rgb;
              k += 4;
            }
          }
          // Bold brightens the colour: 7 becomes 15. With an or, a colour from 90 to 97, which has
          // its 8 already, is not raised twice.
          pen.fg16 = fg | (bold ? 8 : 0);
        }
        // Sequences that end in another letter are passed over without effect.
        i = end + 1;
        continue;
      }
      PaneCell c = pen;
      // The decoder moves `i` on, as the loop has no step of its own; bytes that do not decode
      // become U+FFFD.
      c.ch = pc::cp437::decode_utf8(line, i).value_or(U'\uFFFD');
      row.push_back(c);
    }
  }
  return rows;
}

}  // namespace tmux_test
