// A build without FFmpeg's libraries: nothing can be recorded.
#include "hosts/audio/wav_out.h"
#include "hosts/record/encoder.h"

namespace hosts::record {

bool can_record() {
  return false;
}

std::unique_ptr<Encoder> make_encoder(const EncoderSpec&, std::FILE*, const std::string& name) {
  throw audio::RecordingError("recording " + name + ": this build cannot record");
}

}  // namespace hosts::record
