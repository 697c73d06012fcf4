// The Win32 backend on the system itself (under Wine in the project's
// tests): the DOS directory's files with the system's own links, device
// names and read-only files; UTF-8 names through UTF-16 calls; a held
// directory that is renamed; the wake across threads; the console's break
// as the ending event.
#include "platform/win32/win32.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/dir_files.h"
#include "platform/program_path.h"
#include "platform/read_file.h"
#include "platform/signals.h"
#include "platform/wake.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder whose name has letters beyond ASCII.
struct TempDir {
  fs::path path;
  TempDir() {
    static int n = 0;
    // The process id keeps runs at the same time apart, and the static counter keeps the folders
    // of one run apart: the first name ends in -0, the next in -1.
    path = fs::temp_directory_path() /
           fs::path(L"bbsport-\u00fcn\u00efc\u00f6d\u00e9-" +
                    std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(n++));
    // An earlier process may have had the same id and left its folder behind; the tests that count
    // entries need an empty one.
    fs::remove_all(path);
    fs::create_directories(path);
  }
  // Each file test declares its TempDir before any HeldDir or NewFile, so it is destroyed last,
  // when those objects are already gone.
  ~TempDir() {
    // The overload with an error code does not throw, as a destructor must not; a folder that
    // cannot be removed simply stays.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Binary mode keeps CR LF as it is on the disk. A file that cannot be opened reads as an empty
// string, so a comparison with expected text fails.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The stream is a temporary: it is flushed and closed at the end of the statement, so the next
// line of a test finds the bytes in the file. A file already there is emptied first.
void put(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// Runs the whole sequence of create, write and commit and stops at the first step that fails. A
// FileError tests true when it holds an error, so callers use ASSERT_FALSE to demand success.
platform::FileError write_file(const platform::HeldDir& dir, const std::string& name,
                               const std::string& bytes) {
  platform::NewFile file;
  if (platform::FileError e = file.create(dir, name)) return e;
  // write() gives a bare error number, 0 for success; it is paired with the step's name here to
  // match what the other two steps return.
  if (int err = file.write(bytes.data(), bytes.size())) return {err, "write"};
  return file.commit();
}

TEST(Win32Files, ANewFileTakesItsNameOnlyWhenCommittedAndReplacesAFileThere) {
  TempDir t;
  put(t.path / "AN!QOR.APP", "old");
  const platform::HeldDir dir(t.path);
  ASSERT_TRUE(dir.is_open());
  platform::NewFile file;
  ASSERT_FALSE(file.create(dir, "AN!QOR.APP"));
  ASSERT_EQ(file.write("new", 3), 0);
  EXPECT_EQ(slurp(t.path / "AN!QOR.APP"), "old");  // not yet
  ASSERT_FALSE(file.commit());
  EXPECT_EQ(slurp(t.path / "AN!QOR.APP"), "new");
  int entries = 0;
  for (auto& e : fs::directory_iterator(t.path)) entries += e.is_regular_file();
  EXPECT_EQ(entries, 1);  // no temporary file left
}

TEST(Win32Files, NamesInUtf8ReachTheSystemAsTheirLetters) {
  TempDir t;
  const platform::HeldDir dir(t.path);
  // A hex escape runs on for as long as hex digits follow. It ends after 84 here only because p is
  // not one; a name going on with a letter from a to f would need the literal split.
  const std::string name = "\xc3\x84pfel.txt";  // "Äpfel.txt"
  ASSERT_FALSE(write_file(dir, name, "ok"));
  // The file is looked up by a UTF-16 literal, not by converting the name again, so a wrong
  // conversion cannot hide by being made the same way twice.
  EXPECT_EQ(slurp(t.path / fs::path(L"\u00c4pfel.txt")), "ok");
  EXPECT_TRUE(dir.has(name));
  std::string bytes;
  EXPECT_EQ(dir.read_file(name, 100, bytes).status, platform::ReadStatus::ok);
  EXPECT_EQ(bytes, "ok");
  EXPECT_EQ(platform::read_whole_file(t.path / fs::path(L"\u00c4pfel.txt"), 100, bytes).status,
            platform::ReadStatus::ok);
}

TEST(Win32Files, AHardLinkAtTheNameIsReplacedNeverWrittenThrough) {
  TempDir t;
  put(t.path / "other.txt", "keep me");
  // The new name comes first and the existing file second. Both then name the same data, so a
  // write through AN!QOR.APP would show up in other.txt.
  ASSERT_TRUE(
      CreateHardLinkW((t.path / "AN!QOR.APP").c_str(), (t.path / "other.txt").c_str(), nullptr));
  const platform::HeldDir dir(t.path);
  ASSERT_FALSE(write_file(dir, "AN!QOR.APP", "application"));
  EXPECT_EQ(slurp(t.path / "AN!QOR.APP"), "application");
  EXPECT_EQ(slurp(t.path / "other.txt"), "keep me");
}

TEST(Win32Files, ASymbolicLinkAtTheNameIsReplacedNeverFollowed) {
  TempDir t;
  put(t.path / "target.txt", "keep me");
  if (!CreateSymbolicLinkW((t.path / "AN!QOR.APP").c_str(), (t.path / "target.txt").c_str(), 0))
    GTEST_SKIP() << "this system makes no symbolic link here (error " << GetLastError() << ")";
  const platform::HeldDir dir(t.path);
  ASSERT_FALSE(write_file(dir, "AN!QOR.APP", "application"));
  EXPECT_EQ(slurp(t.path / "target.txt"), "keep me");
  // is_symlink looks at the entry itself and not at its target, so this proves that the link was
  // replaced by a file.
  EXPECT_FALSE(fs::is_symlink(t.path / "AN!QOR.APP"));
  EXPECT_EQ(slurp(t.path / "AN!QOR.APP"), "application");
}

TEST(Win32Files, WhatMayNotBeWrittenAtTheNameIsRefusedBeforeAnythingIsMade) {
  TempDir t;
  fs::create_directory(t.path / "A_DIR");
  put(t.path / "LOCKED.APP", "locked");
  SetFileAttributesW((t.path / "LOCKED.APP").c_str(), FILE_ATTRIBUTE_READONLY);
  const platform::HeldDir dir(t.path);
  struct Case {
    const char* name;
    int err;
  };
  // The device names cover a bare name, one in lower case with an extension, and numbered ports
  // with and without an extension.
  for (const Case& c : {Case{"A_DIR", EISDIR}, Case{"LOCKED.APP", EACCES}, Case{"CON", EACCES},
                        Case{"nul.txt", EACCES}, Case{"COM1", EACCES}, Case{"LPT9.APP", EACCES}}) {
    SCOPED_TRACE(c.name);
    platform::NewFile file;
    EXPECT_EQ(file.create(dir, c.name).err, c.err);
  }
  // A plain delete refuses a read-only file, so the attribute is cleared before the folder is
  // removed.
  SetFileAttributesW((t.path / "LOCKED.APP").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(slurp(t.path / "LOCKED.APP"), "locked");
  int entries = 0;
  // Every entry counts here, folders too: A_DIR and LOCKED.APP make 2, and a temporary file left
  // by a refused create would make 3.
  for (auto& e : fs::directory_iterator(t.path)) (void)e, ++entries;
  EXPECT_EQ(entries, 2);
}

TEST(Win32Files, AnUnfinishedFileIsKeptAsPartialReplacingAnOlderFragment) {
  TempDir t;
  put(t.path / "AN!QOR.APP.partial", "older");
  const platform::HeldDir dir(t.path);
  platform::NewFile file;
  ASSERT_FALSE(file.create(dir, "AN!QOR.APP"));
  ASSERT_EQ(file.write("half", 4), 0);
  EXPECT_EQ(file.keep_partial(), "AN!QOR.APP.partial");
  EXPECT_EQ(slurp(t.path / "AN!QOR.APP.partial"), "half");
  EXPECT_FALSE(fs::exists(t.path / "AN!QOR.APP"));
}

TEST(Win32Files, AStreamOnTheNewFileWritesIt) {
  TempDir t;
  const platform::HeldDir dir(t.path);
  platform::NewFile file;
  ASSERT_FALSE(file.create(dir, "SNAP.TXT"));
  std::FILE* fp = file.open_stream();
  ASSERT_NE(fp, nullptr);
  std::fputs("line\r\n", fp);
  // Closing the stream flushes what fputs buffered, so it has to come before the commit.
  ASSERT_EQ(std::fclose(fp), 0);
  ASSERT_FALSE(file.commit());
  // A stream in text mode would turn the line feed into CR LF and leave two carriage returns,
  // which this exact comparison would catch.
  EXPECT_EQ(slurp(t.path / "SNAP.TXT"), "line\r\n");
}

// Wine reports the path a directory was opened under, not where it is now.
bool under_wine() {
  // ntdll.dll is loaded in every Windows process, so the module handle is there; the export exists
  // only in Wine's.
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

TEST(Win32Files, AHeldDirectoryKeepsItsEntriesWhenRenamed) {
  if (under_wine()) GTEST_SKIP() << "Wine does not follow a held directory that is renamed";
  TempDir t;
  fs::create_directory(t.path / "run");
  // The directory is opened before the rename; afterwards the path it was opened by leads to a
  // different folder.
  const platform::HeldDir dir(t.path / "run");
  fs::rename(t.path / "run", t.path / "moved");
  fs::create_directory(t.path / "run");  // a new folder at the old path
  ASSERT_FALSE(write_file(dir, "AN!QOR.APP", "here"));
  EXPECT_EQ(slurp(t.path / "moved" / "AN!QOR.APP"), "here");
  EXPECT_FALSE(fs::exists(t.path / "run" / "AN!QOR.APP"));
}

TEST(Win32Files, NamesMatchIgnoringTheCaseOfAsciiLetters) {
  TempDir t;
  put(t.path / "an!qor.app", "x");
  const platform::HeldDir dir(t.path);
  // The result is the name as spelled on the disk; when nothing matches, the name asked for comes
  // back unchanged, as NONE.APP does.
  EXPECT_EQ(dir.match_ignoring_case("AN!QOR.APP"), "an!qor.app");
  EXPECT_EQ(dir.match_ignoring_case("an!qor.app"), "an!qor.app");
  EXPECT_EQ(dir.match_ignoring_case("NONE.APP"), "NONE.APP");
}

TEST(Win32Files, ReadingRefusesADirectoryAndATooBigFile) {
  TempDir t;
  put(t.path / "big", std::string(100, 'x'));
  std::string bytes;
  EXPECT_EQ(platform::read_whole_file(t.path, 10, bytes).status, platform::ReadStatus::directory);
  EXPECT_EQ(platform::read_whole_file(t.path / "big", 10, bytes).status,
            platform::ReadStatus::too_big);
  EXPECT_EQ(platform::read_whole_file(t.path / "none", 10, bytes).err, ENOENT);
}

TEST(Win32Platform, TheProgramKnowsItsOwnFile) {
  const fs::path self = platform::program_path();
  EXPECT_TRUE(fs::is_regular_file(self));
  EXPECT_EQ(self.extension(), ".exe");
}

TEST(Win32Platform, TheWakeReachesAWaiterFromAnotherThreadAndKeepsAnEarlyWake) {
  platform::Wake wake;
  ASSERT_TRUE(wake.open(nullptr));
  wake.signal();  // before the wait: kept
  // The deadline is already due, so only a wake that was kept can make this true.
  EXPECT_TRUE(wake.wait(platform::after_ms(0)));
  EXPECT_FALSE(wake.wait(platform::after_ms(20)));  // taken
  std::thread other([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    wake.signal();
  });
  // The signal comes after about 30 ms; the 5000 ms only bound the test when no wake arrives.
  EXPECT_TRUE(wake.wait(platform::after_ms(5000)));
  other.join();
}

TEST(Win32Platform, TheConsoleBreakIsTheEndingEvent) {
  platform::SignalCatch signals;
  // The handler must be in place before the break is sent, since the system's default handling of
  // it ends the process.
  ASSERT_TRUE(signals.start(platform::SignalPolicy{}, nullptr));
  // Ctrl+Break to this process group: the system runs the handler on a
  // thread of its own.
  if (!GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0) &&
      !(AllocConsole() && GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0)))
    GTEST_SKIP() << "no console to send a break to (error " << GetLastError() << ")";
  // The handler's thread may not have run yet, so the test waits for its wake before asking for
  // the event.
  EXPECT_TRUE(signals.wake().wait(platform::after_ms(5000)));
  EXPECT_TRUE(signals.take(platform::SignalEvent::end));
  EXPECT_TRUE(platform::ending_signal_noted());
  signals.stop();
}

}  // namespace
