// What the web host asks of its page (hosts/web/library.js): the canvas, the
// sleep that yields to the browser, the audio queue, the end of the run.
// Each call goes to the page's object Module.bbs.
#pragma once

#include <cstdint>

extern "C" {
// A new picture for the canvas: `dots`, `width` x `height` DAC indices, of
// which the rows `first_row`..`first_row + row_count - 1` changed since the
// last call (none when only the colours did); `colours`, the DAC's 256
// colours as R, G, B, 255, or nullptr when they did not change;
// `picture_width`, the width the dots fill on the screen (mode 13h's are
// two wide).  `render_ms` is what rendering them took (for the benchmarks).
// The page draws the latest picture at the display's next refresh.
void page_show(const std::uint8_t* dots, int width, int height, int first_row, int row_count,
               const std::uint8_t* colours, int picture_width, double render_ms);
// Yields to the browser for `ms` milliseconds, or until a key arrives when
// `wake_on_input`.  The program's stack is saved meanwhile (ASYNCIFY).
void page_sleep(int ms, int wake_on_input);
// Opens the sound output at `rate_hz`; false when the browser has none.
int page_audio_start(int rate_hz);
void page_audio_stop();
// Milliseconds of sound queued ahead of the audio clock.
int page_audio_queued_ms();
void page_audio_queue(const std::int16_t* samples, int count);
// Keys typed but not yet read by the program (the host's and the BIOS's queues).
void page_input_queued(int keys);
// The run has ended: its exit code, the line saying what it means, and the
// program time it took.
void page_finished(int exit_code, const char* line, double program_ms);
// Watches the DOS directory `dir` and offers each file closed there.
void page_watch_files(const char* dir);
}
