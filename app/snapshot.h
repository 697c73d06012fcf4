// Snapshots of the emulated screen, by file extension:
//   .png  the renderer's frame (720 x 400 text, 640 x 400 mode 13h)
//   .txt  the text page as 25 lines of UTF-8
//   .bin  the raw text page (4000 bytes) in text mode, the 64000-byte plane in mode 13h
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "pc/renderer.h"
#include "pc/vga.h"

namespace app {

// Writes a snapshot; returns false (with a reason in `error`) when the file
// cannot be written or the extension is unknown.
// A .png is rendered with `render` (8-dot text cells when asked for).
bool write_snapshot(const pc::Vga& vga, std::uint64_t frame, const std::filesystem::path& path,
                    std::string* error = nullptr, pc::RenderOptions render = {});

// The text page as 25 UTF-8 lines, each ended by '\n'.
std::string text_page_utf8(const pc::Vga& vga);

// Writes an RGB PNG of a frame.
bool write_png(const pc::Frame& frame, const std::filesystem::path& path,
               std::string* error = nullptr);

}  // namespace app
