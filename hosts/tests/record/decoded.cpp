/*
 * Decodes a media file with FFmpeg into pictures handed to a callback and one run of mono float
 * samples, and compares sample series. decode() opens the file, picks the best video and audio
 * stream, and feeds each packet to its decoder; receive() then empties that decoder and passes
 * each frame to take_picture() or take_sound(). All of them share one Reader, which holds the
 * FFmpeg objects and the single frame and packet that are reused throughout. The decoders are
 * flushed after the last packet, so the results are complete only when decode() returns true.
 */
#include "decoded.h"

#include <algorithm>
#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace recordtest {
namespace {

// Owns every FFmpeg object of one decode() call, so each early return frees them. The free
// functions accept members that are still null, as when the file did not open or has no sound.
struct Reader {
  AVFormatContext* fmt = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  int video_index = -1, audio_index = -1;
  SwsContext* sws = nullptr;
  SwrContext* swr = nullptr;
  AVFrame* frame = av_frame_alloc();
  AVPacket* pkt = av_packet_alloc();
  bool sound_started = false;
  ~Reader() {
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    avformat_close_input(&fmt);
    sws_freeContext(sws);
    swr_free(&swr);
    av_frame_free(&frame);
    av_packet_free(&pkt);
  }
};

std::string text(int code) {
  char t[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, t, sizeof t);
  return t;
}

// Gives null both when there is no decoder and when it does not open: avcodec_free_context also
// sets ctx to null. The caller owns the result.
AVCodecContext* open_decoder(AVStream* st) {
  const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
  if (!codec) return nullptr;
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  if (avcodec_parameters_to_context(ctx, st->codecpar) < 0 ||
      avcodec_open2(ctx, codec, nullptr) < 0)
    avcodec_free_context(&ctx);
  return ctx;
}

// Converts the frame to RGB at its own size and passes it on. The Picture is local, so a callback
// that wants to keep it must copy it.
void take_picture(Reader& r, const std::function<void(const Picture&)>& each, Decoded& out) {
  AVFrame* f = r.frame;
  AVStream* st = r.fmt->streams[r.video_index];
  Picture p;
  p.width = f->width;
  p.height = f->height;
  // From stream ticks to microseconds: tick 40 of a 1/1000 time base is 40000.
  p.at_us = av_rescale_q(f->best_effort_timestamp, st->time_base, {1, 1000000});
  p.pixels.resize(static_cast<std::size_t>(p.width) * p.height);
  // The context is reused while size and format stay the same and replaced when they change. The
  // bytes B, G, R, 0 read as 0x00RRGGBB on a little-endian machine.
  r.sws = sws_getCachedContext(r.sws, f->width, f->height, static_cast<AVPixelFormat>(f->format),
                               f->width, f->height, AV_PIX_FMT_BGR0, SWS_POINT, nullptr, nullptr,
                               nullptr);
  const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
  // Set for every frame, as a replaced context would start with default colours. The source range
  // follows the frame, the output is full range, and 1 << 16 is a factor of 1.0 for contrast and
  // saturation.
  sws_setColorspaceDetails(r.sws, bt709, f->color_range == AVCOL_RANGE_JPEG, bt709, 1, 0, 1 << 16,
                           1 << 16);
  std::uint8_t* dst[1] = {reinterpret_cast<std::uint8_t*>(p.pixels.data())};
  const int stride[1] = {p.width * 4};
  sws_scale(r.sws, f->data, f->linesize, 0, f->height, dst, stride);
  ++out.pictures;
  each(p);
}

void take_sound(Reader& r, Decoded& out) {
  AVFrame* f = r.frame;
  AVStream* st = r.fmt->streams[r.audio_index];
  // Built from the first frame and kept for the rest. The rate stays as it is; only the sample
  // format and the channel layout change.
  if (!r.swr) {
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    swr_alloc_set_opts2(&r.swr, &mono, AV_SAMPLE_FMT_FLT, f->sample_rate, &f->ch_layout,
                        static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr);
    swr_init(r.swr);
  }
  std::vector<float> got(static_cast<std::size_t>(f->nb_samples) + 64);
  std::uint8_t* dst[1] = {reinterpret_cast<std::uint8_t*>(got.data())};
  const int n = swr_convert(r.swr, dst, static_cast<int>(got.size()),
                            const_cast<const std::uint8_t**>(f->extended_data), f->nb_samples);
  // Comes before sound_started is set, so the block placed on the timeline is the first that
  // yields samples.
  if (n <= 0) return;
  got.resize(static_cast<std::size_t>(n));
  if (!r.sound_started) {
    // Place the first block on the timeline by its time.
    r.sound_started = true;
    // The block's time counted in samples: half a second at 48000 Hz is 24000, so that much
    // silence goes in front. A negative count drops samples from the block's start, at most the
    // whole block. Later blocks are appended without a look at their times.
    const std::int64_t at =
        av_rescale_q(f->best_effort_timestamp, st->time_base, {1, f->sample_rate});
    if (at > 0) {
      out.samples.assign(static_cast<std::size_t>(at), 0.0f);
    } else if (at < 0) {
      got.erase(got.begin(), got.begin() + std::min<std::int64_t>(-at, n));
    }
  }
  out.samples.insert(out.samples.end(), got.begin(), got.end());
}

// Takes frames until the decoder wants more input (EAGAIN) or is fully drained (EOF); both count
// as success. The context tells whether a frame is picture or sound.
bool receive(Reader& r, AVCodecContext* ctx, const std::function<void(const Picture&)>& each,
             Decoded& out, std::string* error) {
  for (;;) {
    const int e = avcodec_receive_frame(ctx, r.frame);
    if (e == AVERROR(EAGAIN) || e == AVERROR_EOF) return true;
    if (e < 0) {
      if (error) *error = "decoding: " + text(e);
      return false;
    }
    if (ctx == r.video)
      take_picture(r, each, out);
    else
      take_sound(r, out);
    av_frame_unref(r.frame);
  }
}

}  // namespace

bool decode(const std::filesystem::path& path, const std::function<void(const Picture&)>& each,
            Decoded& out, std::string* error) {
  // This setting holds for the whole process, not just for this file.
  av_log_set_level(AV_LOG_QUIET);
  Reader r;
  int e = avformat_open_input(&r.fmt, path.c_str(), nullptr, nullptr);
  if (e >= 0) e = avformat_find_stream_info(r.fmt, nullptr);
  if (e < 0) {
    if (error) *error = "opening " + path.string() + ": " + text(e);
    return false;
  }
  // The container's duration is already in microseconds, FFmpeg's AV_TIME_BASE.
  out.duration_us = r.fmt->duration;
  // A missing stream gives a negative index, which no packet's stream_index matches.
  r.video_index = av_find_best_stream(r.fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  r.audio_index = av_find_best_stream(r.fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (r.video_index >= 0) {
    AVStream* st = r.fmt->streams[r.video_index];
    r.video = open_decoder(st);
    out.video_codec = avcodec_get_name(st->codecpar->codec_id);
    out.width = st->codecpar->width;
    out.height = st->codecpar->height;
    AVRational sar = av_guess_sample_aspect_ratio(r.fmt, st, nullptr);
    // A zero numerator means the pixel shape is unknown, so square pixels are taken. With 5:6
    // pixels, 320 x 200 gives 1600:1200, reduced to 4:3.
    if (sar.num == 0) sar = {1, 1};
    av_reduce(&out.aspect_num, &out.aspect_den, static_cast<std::int64_t>(out.width) * sar.num,
              static_cast<std::int64_t>(out.height) * sar.den, 1 << 20);
  }
  if (r.audio_index >= 0) {
    AVStream* st = r.fmt->streams[r.audio_index];
    r.audio = open_decoder(st);
    out.audio_codec = avcodec_get_name(st->codecpar->codec_id);
    out.rate_hz = st->codecpar->sample_rate;
  }
  // A file may lack either stream, but a stream that is there must have a working decoder.
  if ((r.video_index >= 0 && !r.video) || (r.audio_index >= 0 && !r.audio)) {
    if (error) *error = "no decoder";
    return false;
  }
  while ((e = av_read_frame(r.fmt, r.pkt)) >= 0) {
    AVCodecContext* ctx = r.pkt->stream_index == r.video_index   ? r.video
                          : r.pkt->stream_index == r.audio_index ? r.audio
                                                                 : nullptr;
    if (ctx) {
      // The decoder is emptied after every packet, so it has room for the next one and EAGAIN is
      // not expected here.
      const int s = avcodec_send_packet(ctx, r.pkt);
      if (s < 0) {
        if (error) *error = "decoding: " + text(s);
        return false;
      }
    }
    av_packet_unref(r.pkt);
    if (ctx && !receive(r, ctx, each, out, error)) return false;
  }
  // The loop also ends on a read error; only the end of the file is a normal finish.
  if (e != AVERROR_EOF) {
    if (error) *error = "reading: " + text(e);
    return false;
  }
  // Decoders hold back frames, for instance to put pictures in order. A null packet makes them
  // give up the rest, and receive() then runs until EOF.
  for (AVCodecContext* ctx : {r.video, r.audio}) {
    if (!ctx) continue;
    avcodec_send_packet(ctx, nullptr);
    if (!receive(r, ctx, each, out, error)) return false;
  }
  return true;
}

// Takes the means first, then the sums of the deviations: 1, 2, 3 against 2, 4, 6 gives 4 / sqrt(2
// * 8) = 1.
double correlation(const float* a, const float* b, std::size_t n) {
  double sa = 0, sb = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sa += a[i];
    sb += b[i];
  }
  const double ma = sa / static_cast<double>(n), mb = sb / static_cast<double>(n);
  double ab = 0, aa = 0, bb = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = a[i] - ma, y = b[i] - mb;
    ab += x * y;
    aa += x * x;
    bb += y * y;
  }
  // A constant series has no deviation to divide by. Two constant series count as equal (1), even
  // at different levels, and one constant against a varying one gives 0. With n = 0 both sums are
  // zero, so the result is 1.
  if (aa == 0 || bb == 0) return aa == bb ? 1.0 : 0.0;
  return ab / std::sqrt(aa * bb);
}

}  // namespace recordtest
