// The recording's encoder on FFmpeg's libraries (libavformat, libavcodec,
// libswscale, libswresample), writing through callbacks onto the file the
// recording made, so that every write and its failure is seen here.
//
// .mkv: each picture as an FFV1 frame (RGB, lossless) at its own time, in
// milliseconds as Matroska keeps them, lasting until the next; the sound as
// FLAC at the kit's rate.  .mp4 and .webm: 60 frames a second, each showing
// the picture that was on screen at the middle of its sixtieth of a second,
// so that a change is shown within half a frame of its time; the picture
// twice the size in both directions, nearest neighbour, in yuv420p (BT.709,
// limited range); the sound resampled to 48 kHz, as AAC or Opus.  Every
// stream says that its pixels are shown at 4:3.  The containers are written
// bit-exact (no library versions, no random identifiers), so the same run
// gives the same file.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hosts/audio/wav_out.h"
#include "hosts/record/encoder.h"
#include "hosts/record/picture_fill.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace hosts::record {
namespace {

constexpr int shared_rate_hz = 48000;  // .mp4 and .webm sound
constexpr int shared_fps = 60;
constexpr int io_buffer_bytes = 1 << 16;

#if LIBAVFORMAT_VERSION_MAJOR >= 61
using WriteBuffer = const std::uint8_t*;
#else
using WriteBuffer = std::uint8_t*;
#endif

std::string av_error(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// What a format fixes: the container, both codecs by FFmpeg's names, and the pixel and sample
// layouts handed to them. The layouts must be ones that the named encoder accepts, or opening it
// fails.
struct Choice {
  const char* container;
  const char* video_codec;
  AVPixelFormat pixels;
  int scale;  // the picture's size over the spec's
  const char* audio_codec;
  AVSampleFormat samples;
};

// .webm leaves the switch and is returned after it, so that every path through the function
// returns a value.
Choice choice_of(Format f) {
  switch (f) {
    case Format::mkv:
      return {"matroska", "ffv1", AV_PIX_FMT_BGR0, 1, "flac", AV_SAMPLE_FMT_S16};
    case Format::mp4:
      return {"mp4", "libx264", AV_PIX_FMT_YUV420P, 2, "aac", AV_SAMPLE_FMT_FLTP};
    case Format::webm:
      break;
  }
  return {"webm", "libvpx-vp9", AV_PIX_FMT_YUV420P, 2, "libopus", AV_SAMPLE_FMT_S16};
}

// Takes pictures and sound from the run and puts their packets into one container. A picture goes
// through draw into vframe_, then through send_video to the codec and on to write; for .mp4 and
// .webm emit_until stands between and repeats vframe_ at 60 a second. Sound goes through convert
// into fifo_, from which encode_sound cuts frames of the codec's size. Both paths share pkt_ and
// fmt_, and the container reaches the file through write_cb and seek_cb. finish comes last, since
// it drains both codecs.
class FfmpegEncoder final : public Encoder {
 public:
  FfmpegEncoder(const EncoderSpec& spec, std::FILE* file, std::string name)
      : spec_(spec), choice_(choice_of(spec.format)), file_(file), name_(std::move(name)) {
    // No destructor runs for an object whose constructor threw, so what open had made by then is
    // released here. The pointers start as null, which lets release work on a half-opened encoder.
    try {
      open();
    } catch (...) {
      release();
      throw;
    }
  }

  ~FfmpegEncoder() override { release(); }

  // The I/O context keeps `this` for its callbacks and the raw pointers have one owner, so a copy
  // would free them twice.
  FfmpegEncoder(const FfmpegEncoder&) = delete;
  FfmpegEncoder& operator=(const FfmpegEncoder&) = delete;

  void picture(const pc::Frame& frame, std::uint64_t at_us) override {
    if (spec_.format == Format::mkv) {
      draw(frame);
      // The codec's time base is a millionth of a second, so program time is the pts as it stands.
      vframe_->pts = static_cast<std::int64_t>(at_us);
      send_video(vframe_);
      return;
    }
    // The frames due before `at_us` still show the old picture, so they go out before draw
    // overwrites it. Before the first picture nothing is sent and next_frame_ stays 0: if that
    // picture comes at 100000 us, the frames from time 0 on show it too.
    if (have_picture_) emit_until(at_us);
    draw(frame);
    have_picture_ = true;
  }

  void sound(const std::int16_t* samples, std::size_t count) override {
    // The resampler takes an array of planes; mono has one.
    const std::uint8_t* in[1] = {reinterpret_cast<const std::uint8_t*>(samples)};
    convert(in, static_cast<int>(count));
    encode_sound(false);
  }

  void finish(std::uint64_t end_us) override {
    if (spec_.format != Format::mkv && have_picture_) emit_until(end_us);
    // Set before the codec is drained: send_video(nullptr) works out the last .mkv picture's
    // duration from it.
    end_us_ = end_us;
    send_video(nullptr);
    // No input makes the resampler give up the samples it still holds. They must be in the fifo
    // before encode_sound(true) empties it, and that must be done before the null frame, after
    // which the codec takes no more sound.
    convert(nullptr, 0);
    encode_sound(true);
    check(avcodec_send_frame(audio_, nullptr), "the sound encoder");
    drain(audio_, audio_stream_);
    // The trailer needs every packet written before it. It can also send the container back to
    // fill in earlier parts of the file, so the flush comes after it.
    check(av_write_trailer(fmt_), "the trailer");
    check(avio_flush_checked(), "the file");
  }

 private:
  void release() {
    if (fmt_ && fmt_->pb) {
      // The buffer is freed through the context, not through the pointer open had, because
      // libavformat may have replaced it. avio_context_free leaves the buffer alone, and
      // avformat_free_context leaves a custom pb alone. The file itself stays open, as it is the
      // caller's.
      av_freep(&fmt_->pb->buffer);
      avio_context_free(&fmt_->pb);
    }
    avformat_free_context(fmt_);
    avcodec_free_context(&video_);
    avcodec_free_context(&audio_);
    sws_freeContext(sws_);
    swr_free(&swr_);
    if (fifo_) av_audio_fifo_free(fifo_);
    av_frame_free(&vframe_);
    av_frame_free(&aframe_);
    av_packet_free(&pkt_);
    av_packet_free(&held_);
    fmt_ = nullptr;
    fifo_ = nullptr;
    sws_ = nullptr;
  }

  [[noreturn]] void fail(const std::string& what, int code) {
    // A failed write can come back later from another call under a more general code, so the errno
    // kept by write_cb is reported first, whatever step noticed the failure.
    if (write_errno_ != 0)
      throw audio::RecordingError("recording " + name_ +
                                  ": cannot write: " + std::strerror(write_errno_));
    throw audio::RecordingError("recording " + name_ + ": " + what + ": " + av_error(code));
  }
  void check(int code, const std::string& what) {
    if (code < 0) fail(what, code);
  }
  // The container's buffer and the stream's, onto the disk.
  int avio_flush_checked() {
    // avio_flush returns nothing; a failure in write_cb is left in pb->error. The second flush
    // empties stdio's own buffer, where a full disk may show for the first time.
    avio_flush(fmt_->pb);
    if (fmt_->pb->error < 0) return fmt_->pb->error;
    errno = 0;
    if (std::fflush(file_) != 0) {
      write_errno_ = errno != 0 ? errno : EIO;
      return AVERROR(write_errno_);
    }
    return 0;
  }

  // --- the file ---

  static int write_cb(void* opaque, WriteBuffer buf, int size) {
    // The callbacks are plain functions for a C library, and `opaque` is the `this` given to
    // avio_alloc_context. Failures go back as negative codes, not as exceptions, which must not
    // pass through C frames.
    auto* self = static_cast<FfmpegEncoder*>(opaque);
    std::FILE* f = self->file_;
    errno = 0;
    // seek_cb only moves pos_, and the stream follows here when the two differ. After 65536 bytes
    // and a seek to 0, pos_ is 0 and file_pos_ 65536, so the stream is moved; writing 100 bytes
    // leaves both at 100 and size_ at 65536.
    if (self->pos_ != self->file_pos_ && fseeko(f, static_cast<off_t>(self->pos_), SEEK_SET) != 0) {
      self->write_errno_ = errno != 0 ? errno : EIO;
      return AVERROR(self->write_errno_);
    }
    self->file_pos_ = self->pos_;
    const std::size_t put = std::fwrite(buf, 1, static_cast<std::size_t>(size), f);
    // Counts what was really written, so a short write still leaves file_pos_ where the stream
    // stands.
    self->file_pos_ += static_cast<std::int64_t>(put);
    if (put != static_cast<std::size_t>(size)) {
      self->write_errno_ = errno != 0 ? errno : ENOSPC;
      return AVERROR(self->write_errno_);
    }
    self->pos_ += size;
    if (self->pos_ > self->size_) self->size_ = self->pos_;
    return size;
  }

  // Moves the container's position without touching the file. AVSEEK_SIZE asks for the length only
  // and moves nothing; AVSEEK_FORCE is a hint added to `whence` and is masked off first.
  static std::int64_t seek_cb(void* opaque, std::int64_t offset, int whence) {
    auto* self = static_cast<FfmpegEncoder*>(opaque);
    switch (whence & ~AVSEEK_FORCE) {
      case AVSEEK_SIZE:
        return self->size_;
      case SEEK_SET:
        self->pos_ = offset;
        break;
      case SEEK_CUR:
        self->pos_ += offset;
        break;
      case SEEK_END:
        self->pos_ = self->size_ + offset;
        break;
      default:
        return AVERROR(EINVAL);
    }
    return self->pos_;
  }

  // --- opening ---

  void open() {
    check(avformat_alloc_output_context2(&fmt_, nullptr, choice_.container, nullptr),
          "the container");
    fmt_->flags |= AVFMT_FLAG_BITEXACT;
    // It has to come from av_malloc, since libavformat may free or replace the buffer it is given.
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(io_buffer_bytes));
    if (!buffer) fail("memory", AVERROR(ENOMEM));
    // The 1 opens the context for writing, so there is no read callback. From here on the buffer
    // belongs to the context; only when making the context fails is it freed by hand.
    fmt_->pb = avio_alloc_context(buffer, io_buffer_bytes, 1, this, nullptr, &write_cb, &seek_cb);
    if (!fmt_->pb) {
      av_free(buffer);
      fail("memory", AVERROR(ENOMEM));
    }
    fmt_->flags |= AVFMT_FLAG_CUSTOM_IO;
    pkt_ = av_packet_alloc();
    held_ = av_packet_alloc();
    if (!pkt_ || !held_) fail("memory", AVERROR(ENOMEM));
    // Both streams must be in the container before its header is written, and writing the header
    // may change their time bases.
    open_video();
    open_audio();
    check(avformat_write_header(fmt_, nullptr), "the header");
  }

  AVCodecContext* new_codec(const char* name, AVStream** stream) {
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (!codec)
      fail(std::string("no ") + name + " encoder in this FFmpeg", AVERROR_ENCODER_NOT_FOUND);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    *stream = avformat_new_stream(fmt_, nullptr);
    if (!ctx || !*stream) fail("memory", AVERROR(ENOMEM));
    ctx->flags |= AV_CODEC_FLAG_BITEXACT;
    // Some containers keep the codec's headers once, in their own header, instead of in the
    // packets. The codec must know this before it is opened.
    if (fmt_->oformat->flags & AVFMT_GLOBALHEADER) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    return ctx;
  }

  void open_codec(AVCodecContext* ctx, AVStream* st, AVDictionary** options, const char* what) {
    const int r = avcodec_open2(ctx, ctx->codec, options);
    // Freed before the check, so that a throw does not leak the options.
    av_dict_free(options);
    check(r, what);
    // Copied after opening, because the encoder fills in its header data only then.
    check(avcodec_parameters_from_context(st->codecpar, ctx), what);
    // Only a wish: the container may choose another base when its header is written, which is why
    // write rescales every packet.
    st->time_base = ctx->time_base;
  }

  void open_video() {
    video_ = new_codec(choice_.video_codec, &video_stream_);
    width_ = spec_.width * choice_.scale;
    height_ = spec_.height * choice_.scale;
    video_->width = width_;
    video_->height = height_;
    video_->pix_fmt = choice_.pixels;
    // The monitor's 4:3, whatever the picture's own shape.
    av_reduce(&video_->sample_aspect_ratio.num, &video_->sample_aspect_ratio.den, 4LL * height_,
              3LL * width_, 1 << 16);
    // At 720 x 400 the ratio is 1600:2160, reduced to 20:27: 720 dots of that shape are as wide as
    // 533.3 square ones, four thirds of 400. Doubling both sides gives the same ratio.
    video_stream_->sample_aspect_ratio = video_->sample_aspect_ratio;
    AVDictionary* options = nullptr;
    if (spec_.format == Format::mkv) {
      video_->time_base = {1, 1000000};  // program time
      av_dict_set(&options, "level", "3", 0);
      av_dict_set(&options, "slicecrc", "1", 0);
      av_dict_set(&options, "coder", "range_def", 0);  // less than half golomb's size
      av_dict_set(&options, "context", "1", 0);
      // Zero lets FFmpeg choose the number of threads.
      video_->thread_count = 0;
    } else {
      video_->time_base = {1, shared_fps};
      video_->framerate = {shared_fps, 1};
      video_stream_->avg_frame_rate = video_->framerate;
      // At most 600 frames, ten seconds, from one key frame to the next, which bounds how far a
      // player must decode after a seek.
      video_->gop_size = 10 * shared_fps;
      video_->color_range = AVCOL_RANGE_MPEG;
      video_->colorspace = AVCOL_SPC_BT709;
      video_->color_primaries = AVCOL_PRI_BT709;
      video_->color_trc = AVCOL_TRC_BT709;
      if (spec_.format == Format::mp4) {
        av_dict_set(&options, "preset", "veryfast", 0);
        av_dict_set(&options, "crf", "20", 0);
        // The quickest motion search: the pictures move by whole dots.
        av_dict_set(&options, "x264-params", "me=dia:subme=1", 0);
      } else {
        // With a bit rate of 0, libvpx takes crf as a constant quality instead of a quality under
        // a rate limit.
        video_->bit_rate = 0;
        av_dict_set(&options, "crf", "20", 0);
        // The quickest motion search: the pictures move by whole dots.
        av_dict_set(&options, "x264-params", "me=dia:subme=1", 0);
        av_dict_set(&options, "deadline", "realtime", 0);
        av_dict_set(&options, "cpu-used", "8", 0);
        av_dict_set(&options, "row-mt", "1", 0);
        av_dict_set(&options, "tile-columns", "2", 0);
        av_dict_set(&options, "lag-in-frames", "0", 0);
      }
      // The colours are converted at the picture's own size, to 4:4:4: its
      // chroma is then that of 4:2:0 at twice the size, dot for dot.
      sws_ = sws_getContext(spec_.width, spec_.height, AV_PIX_FMT_BGR0, spec_.width, spec_.height,
                            AV_PIX_FMT_YUV444P, SWS_POINT, nullptr, nullptr, nullptr);
      if (!sws_) fail("the colour conversion", AVERROR(EINVAL));
      const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
      // The 1 is full range for the RGB source and the first 0 limited range for the result,
      // matching AVCOL_RANGE_MPEG above. The last three values leave brightness, contrast and
      // saturation unchanged.
      sws_setColorspaceDetails(sws_, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
      canvas_.resize(static_cast<std::size_t>(spec_.width) * spec_.height);
      luma_.resize(canvas_.size());
    }
    open_codec(video_, video_stream_, &options, "the picture encoder");
    vframe_ = av_frame_alloc();
    if (!vframe_) fail("memory", AVERROR(ENOMEM));
    vframe_->format = choice_.pixels;
    vframe_->width = width_;
    vframe_->height = height_;
    vframe_->sample_aspect_ratio = video_->sample_aspect_ratio;
    // The format and size set above decide how much is allocated, so they must come first.
    check(av_frame_get_buffer(vframe_, 0), "memory");
  }

  void open_audio() {
    audio_ = new_codec(choice_.audio_codec, &audio_stream_);
    // FLAC keeps the rate of the samples handed in, so for .mkv the resampler has the same rate
    // and layout on both sides.
    const int rate = spec_.format == Format::mkv ? spec_.sound_rate_hz : shared_rate_hz;
    audio_->sample_rate = rate;
    audio_->sample_fmt = choice_.samples;
    audio_->time_base = {1, rate};
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    check(av_channel_layout_copy(&audio_->ch_layout, &mono), "memory");
    if (spec_.format == Format::mp4) audio_->bit_rate = 96000;
    if (spec_.format == Format::webm) audio_->bit_rate = 64000;
    AVDictionary* options = nullptr;
    open_codec(audio_, audio_stream_, &options, "the sound encoder");
    // The output side comes first in the arguments, then the input.
    check(swr_alloc_set_opts2(&swr_, &mono, choice_.samples, rate, &mono, AV_SAMPLE_FMT_S16,
                              spec_.sound_rate_hz, 0, nullptr),
          "the resampler");
    check(swr_init(swr_), "the resampler");
    // 4096 samples is only the first size; the fifo grows when more is written.
    fifo_ = av_audio_fifo_alloc(choice_.samples, 1, 4096);
    aframe_ = av_frame_alloc();
    if (!fifo_ || !aframe_) fail("memory", AVERROR(ENOMEM));
    // A codec that takes frames of any length reports 0, and then 1024 samples are used.
    frame_samples_ = audio_->frame_size > 0 ? audio_->frame_size : 1024;
    aframe_->format = choice_.samples;
    aframe_->sample_rate = rate;
    aframe_->nb_samples = frame_samples_;
    check(av_channel_layout_copy(&aframe_->ch_layout, &mono), "memory");
    check(av_frame_get_buffer(aframe_, 0), "memory");
  }

  // --- pictures ---

  // The frame into vframe_, filling the picture.
  void draw(const pc::Frame& frame) {
    // The codec may still hold a reference to the last frame's buffer. This gives vframe_ a buffer
    // of its own in that case, so that drawing does not change a picture already sent.
    check(av_frame_make_writable(vframe_), "memory");
    if (spec_.format == Format::mkv) {
      // Rows may be padded, so the step from row to row comes from linesize, turned from bytes
      // into 4-byte dots.
      fill_picture(frame, width_, height_, reinterpret_cast<std::uint32_t*>(vframe_->data[0]),
                   static_cast<std::size_t>(vframe_->linesize[0]) / 4);
      return;
    }
    const int w = spec_.width, h = spec_.height;
    fill_picture(frame, w, h, canvas_.data(), static_cast<std::size_t>(w));
    const std::uint8_t* src[1] = {reinterpret_cast<const std::uint8_t*>(canvas_.data())};
    const int src_stride[1] = {w * 4};
    // The chroma goes straight into the frame, since its planes there have the spec's size: for
    // 720 x 400 the luma is 1440 x 800 and each chroma plane 720 x 400. Only the luma needs a stop
    // in luma_ to be doubled.
    std::uint8_t* planes[3] = {luma_.data(), vframe_->data[1], vframe_->data[2]};
    const int strides[3] = {w, vframe_->linesize[1], vframe_->linesize[2]};
    sws_scale(sws_, src, src_stride, 0, h, planes, strides);
    // Each dot's luma twice across and twice down.
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* in = luma_.data() + static_cast<std::size_t>(y) * w;
      std::uint8_t* out =
          vframe_->data[0] + static_cast<std::ptrdiff_t>(2 * y) * vframe_->linesize[0];
      // Dot x fills columns 2x and 2x + 1 of row 2y; the copy below then makes row 2y + 1 the
      // same.
      for (int x = 0; x < w; ++x) out[2 * x] = out[2 * x + 1] = in[x];
      std::copy(out, out + 2 * w, out + vframe_->linesize[0]);
    }
  }

  // The frames of 60 a second whose middles come before `t_us`, showing
  // the picture in vframe_.
  void emit_until(std::uint64_t t_us) {
    for (;;) {
      // Frame 0 has its middle at 1000000 / 120 = 8333 us and frame 1 at 25000 us. With a new
      // picture at 20000 us, frame 0 goes out with the old one and frame 1 waits for the new. A
      // picture replaced before any middle has passed is not shown at all.
      const std::uint64_t middle_us =
          (2 * static_cast<std::uint64_t>(next_frame_) + 1) * 1000000 / (2 * shared_fps);
      // A middle exactly at `t_us` belongs to the next picture.
      if (middle_us >= t_us) return;
      vframe_->pts = next_frame_++;
      send_video(vframe_);
    }
  }

  // Hands one frame to the codec and takes out every packet that is ready. A null frame tells the
  // codec that no more will come, and it gives up what it still holds.
  void send_video(AVFrame* frame) {
    check(avcodec_send_frame(video_, frame), "the picture encoder");
    for (;;) {
      const int r = avcodec_receive_packet(video_, pkt_);
      // EAGAIN means the codec wants another frame first, EOF that it is drained; neither is a
      // failure.
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) break;
      check(r, "the picture encoder");
      if (spec_.format != Format::mkv) {
        write(video_, video_stream_, pkt_);
        continue;
      }
      // Each picture lasts until the next: its packet waits for that time.
      if (held_->data) {
        // Both times are still in microseconds here: pictures at 0 and 50000 give the first a
        // duration of 50000. The duration must be set before write, which rescales it and hands
        // the packet over.
        held_->duration = pkt_->pts - held_->pts;
        write(video_, video_stream_, held_);
      }
      // held_ is empty by now, on the first picture or because write gave its contents away, so
      // nothing is lost by moving into it. pkt_ is left blank for the next receive.
      av_packet_move_ref(held_, pkt_);
    }
    // The last picture has no successor, so it lasts until the end time finish has stored.
    if (!frame && held_->data) {
      held_->duration = static_cast<std::int64_t>(end_us_) - held_->pts;
      write(video_, video_stream_, held_);
    }
  }

  // --- sound ---

  void convert(const std::uint8_t* const* in, int count) {
    // An upper bound that counts the samples still inside the resampler, so the output always has
    // room. On the closing call with no input it can be 0, and then there is nothing to fetch.
    const int room = swr_get_out_samples(swr_, count);
    if (room <= 0) return;
    converted_.resize(static_cast<std::size_t>(room) *
                      static_cast<std::size_t>(av_get_bytes_per_sample(choice_.samples)));
    std::uint8_t* out[1] = {converted_.data()};
    const int got = swr_convert(swr_, out, room, const_cast<const std::uint8_t**>(in), count);
    check(got, "the resampler");
    if (got > 0 && av_audio_fifo_write(fifo_, reinterpret_cast<void**>(out), got) < got)
      fail("memory", AVERROR(ENOMEM));
  }

  void encode_sound(bool last) {
    const bool short_last = (audio_->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
    // With frames of 1024 samples, 2500 waiting give two frames and leave 452 for the next call;
    // the last call takes those as a short frame.
    while (av_audio_fifo_size(fifo_) >= frame_samples_ || (last && av_audio_fifo_size(fifo_) > 0)) {
      check(av_frame_make_writable(aframe_), "memory");
      const int n = std::min(av_audio_fifo_size(fifo_), frame_samples_);
      av_audio_fifo_read(fifo_, reinterpret_cast<void**>(aframe_->data), n);
      int samples = n;
      if (n < frame_samples_ && !short_last) {
        // A codec that does not accept a short last frame gets it filled up with silence.
        av_samples_set_silence(aframe_->data, n, frame_samples_ - n, 1, choice_.samples);
        samples = frame_samples_;
      }
      aframe_->nb_samples = samples;
      // The time base is one sample, so the pts is the number of samples sent before this frame.
      aframe_->pts = audio_pts_;
      audio_pts_ += samples;
      check(avcodec_send_frame(audio_, aframe_), "the sound encoder");
      // The full count is put back because av_frame_make_writable sizes a new buffer by it.
      aframe_->nb_samples = frame_samples_;
      drain(audio_, audio_stream_);
    }
  }

  void drain(AVCodecContext* ctx, AVStream* st) {
    for (;;) {
      const int r = avcodec_receive_packet(ctx, pkt_);
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
      check(r, "the sound encoder");
      write(ctx, st, pkt_);
    }
  }

  void write(AVCodecContext* ctx, AVStream* st, AVPacket* pkt) {
    // From the codec's units to the container's: with a base of a thousandth of a second, 50000 us
    // becomes 50. Times and duration are changed together.
    av_packet_rescale_ts(pkt, ctx->time_base, st->time_base);
    pkt->stream_index = st->index;
    // The container holds packets back until it can order them by time across both streams, so
    // pictures and sound need not arrive in step. It takes over the packet's data and leaves `pkt`
    // blank for use again.
    check(av_interleaved_write_frame(fmt_, pkt), "the file");
  }

  EncoderSpec spec_;
  Choice choice_;
  std::FILE* file_;
  std::string name_;
  std::int64_t pos_ = 0, size_ = 0;  // where the container writes, and the file's end
  std::int64_t file_pos_ = 0;        // where the stream stands
  // Stays 0 until a write fails and is not cleared afterwards, so every later failure is reported
  // with a write error.
  int write_errno_ = 0;
  AVFormatContext* fmt_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  // The streams belong to fmt_ and are freed with it.
  AVStream* video_stream_ = nullptr;
  AVStream* audio_stream_ = nullptr;
  SwsContext* sws_ = nullptr;
  SwrContext* swr_ = nullptr;
  AVAudioFifo* fifo_ = nullptr;
  AVFrame* vframe_ = nullptr;
  AVFrame* aframe_ = nullptr;
  AVPacket* pkt_ = nullptr;
  // .mkv only: the newest picture's packet, waiting for its duration.
  AVPacket* held_ = nullptr;
  int width_ = 0, height_ = 0;
  std::vector<std::uint32_t> canvas_;  // .mp4, .webm: the picture at its own size
  std::vector<std::uint8_t> luma_;     // and its luma
  std::vector<std::uint8_t> converted_;
  int frame_samples_ = 1024;
  std::int64_t audio_pts_ = 0;
  std::int64_t next_frame_ = 0;  // of 60 a second
  bool have_picture_ = false;
  std::uint64_t end_us_ = 0;
};

}  // namespace

bool can_record() {
  return true;
}

std::unique_ptr<Encoder> make_encoder(const EncoderSpec& spec, std::FILE* file,
                                      const std::string& name) {
  // The level is set for the whole process, not for this encoder alone.
  av_log_set_level(AV_LOG_QUIET);  // a failure is reported as the recording's own message
  return std::make_unique<FfmpegEncoder>(spec, file, name);
}

}  // namespace hosts::record
