// Snapshots of the emulated screen: the rendered frame as PNG, the text page
// as UTF-8 lines, or the raw video memory of the current mode.
#include "app/snapshot.h"

#include <png.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "pc/cp437.h"
#include "pc/dir_files.h"
#include "pc/quoted.h"
#include "pc/text_page.h"
#include "platform/utf8.h"

namespace app {

namespace {

// A null `error` means the caller wants only the true or false result, so the text is dropped.
void set_error(std::string* error, std::string what) {
  if (error) *error = std::move(what);
}

// The reason from pc::write_new_file doubles as the status: empty means success, and `error` is
// then left as it was.
bool write_bytes(const std::filesystem::path& path, const void* data, std::size_t n,
                 std::string* error) {
  const std::string why = pc::write_new_file(path, data, n);
  if (!why.empty()) set_error(error, why);
  return why.empty();
}

}  // namespace

std::string text_page_utf8(const pc::Vga& vga) {
  const pc::ConstTextPage cells(vga.b800());
  std::string page;
  for (int row = 1; row <= pc::text_rows; ++row) {
    std::string line;
    for (int col = 1; col <= pc::text_columns; ++col) {
      // Only the character of a cell is read; its attribute, and so the colour, has no place in a
      // text file. Columns and rows count from 1.
      const std::uint8_t ch = cells.char_at(col, row);
      // A NUL cell shows blank; a text file gets a space for it.
      line += static_cast<char>(ch == 0 ? ' ' : ch);
    }
    page += pc::cp437::to_utf8(line);
    page += '\n';
  }
  return page;
}

namespace {

// libpng's errors end the write through the setjmp of write_png, without a
// word of its own: the reason is the system's (errno), said once.
[[noreturn]] void on_png_error(png_structp png, png_const_charp) {
  // libpng requires that an error handler never returns. The jump lands in the setjmp branch of
  // write_png, which frees the libpng structs.
  png_longjmp(png, 1);
}
// Replaces libpng's default handler, which would print warnings on standard error.
void on_png_warning(png_structp, png_const_charp) {}

// An `err` of 0 means the system gave no reason, and the message then ends after the path.
std::string write_failure(const std::filesystem::path& path, int err) {
  return "cannot write " + platform::utf8_of(path) +
         (err ? std::string(": ") + std::strerror(err) : "");
}

}  // namespace

bool write_png(const pc::Frame& frame, const std::filesystem::path& path, std::string* error) {
  const pc::HeldDir dir(path.parent_path());
  pc::NewFile out;
  if (pc::FileError e = out.create(dir, platform::utf8_of(path.filename()))) {
    set_error(error, "cannot create " + platform::utf8_of(path) + ": " + e.reason);
    return false;
  }
  // The deleter closes the stream on the early returns; the normal end releases it, because there
  // the result of fclose matters.
  std::unique_ptr<FILE, int (*)(FILE*)> file(out.open_stream(), &std::fclose);
  if (!file) {
    set_error(error, "cannot create " + platform::utf8_of(path));
    return false;
  }
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    set_error(error, "cannot encode " + platform::utf8_of(path));
    return false;
  }
  // Built before setjmp on purpose: a longjmp over the construction of an object with a destructor
  // is undefined behaviour.
  std::vector<png_byte> row(static_cast<std::size_t>(frame.width) * 3);
  // Cleared so that a libpng failure without a system error does not report a stale reason.
  errno = 0;
  if (setjmp(png_jmpbuf(png))) {
    // Saved first, as freeing the structs may change errno.
    const int err = errno;
    png_destroy_write_struct(&png, &info);
    set_error(error, write_failure(path, err));
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width),
               static_cast<png_uint_32>(frame.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const std::uint32_t p = frame.at(x, y);
      // A pixel holds red, green and blue from bit 16 down, and each cast keeps the low eight
      // bits: 0xFFAA55 is stored as FF, AA, 55.
      row[static_cast<std::size_t>(x) * 3] = static_cast<png_byte>(p >> 16);
      row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>(p >> 8);
      row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(p);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Data still in the stdio buffer may fail only here, for example on a full disk.
  const bool written = std::fflush(file.get()) == 0 && !std::ferror(file.get());
  const int err = errno;
  // fclose stands first in the condition so that it runs even after a failed flush; release()
  // keeps the unique_ptr from closing the stream again.
  if (std::fclose(file.release()) != 0 || !written) {
    set_error(error, write_failure(path, written ? errno : err));
    return false;
  }
  // Committed only once the stream is closed without error, so a failed write returns before this
  // step.
  if (pc::FileError e = out.commit()) {
    set_error(error, "cannot write " + platform::utf8_of(path) + ": " + e.reason);
    return false;
  }
  return true;
}

// `frame` and `render` matter to a .png alone; the other types copy video memory as it stands.
bool write_snapshot(const pc::Vga& vga, std::uint64_t frame, const std::filesystem::path& path,
                    std::string* error, pc::RenderOptions render) {
  std::string ext = platform::utf8_of(path.extension());
  // The extension matches in any case, so .PNG works. tolower is undefined for negative values,
  // which bytes of a UTF-8 name can be as plain char, hence the cast.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".png") return write_png(pc::render(vga, frame, render), path, error);
  if (ext == ".txt") {
    const std::string page = text_page_utf8(vga);
    return write_bytes(path, page.data(), page.size(), error);
  }
  if (ext == ".bin") {
    if (vga.mode() == pc::VideoMode::graphics320x200)
      return write_bytes(path, vga.a000().data(), 64000, error);
    return write_bytes(path, vga.b800().data(), pc::text_page_bytes, error);
  }
  set_error(error, "unknown snapshot type " + pc::quoted(ext) + " for " + platform::utf8_of(path) +
                       " (use .png, .txt or .bin)");
  return false;
}

}  // namespace app
