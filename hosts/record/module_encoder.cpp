// A build whose recorder is a module of its own (encoder_module.h): the
// module is looked for beside the program (the build's tree, the Windows
// folder) and then in the installed tree's lib/PROJECT/modules/, and loaded on the
// first recording.
#include <filesystem>
#include <vector>

#include "hosts/audio/wav_out.h"
#include "hosts/record/encoder_module.h"
#include "platform/program_path.h"
#include "platform/shared_library.h"
#include "platform/utf8.h"

namespace hosts::record {

namespace {

std::vector<std::filesystem::path> module_places() {
  const std::filesystem::path exe = platform::program_path();
  if (exe.empty()) return {BBS_RECORD_MODULE};
  const std::filesystem::path dir = exe.parent_path();
  return {dir / BBS_RECORD_MODULE, dir.parent_path() / BBS_RECORD_MODULE_DIR / BBS_RECORD_MODULE};
}

// The module's entry, loaded once; nullptr with the reason when it cannot be.
BbsRecordMakeEncoder module_entry(std::string* why) {
  static std::string failure;
  static const BbsRecordMakeEncoder entry = [] {
    const std::vector<std::filesystem::path> places = module_places();
    for (const std::filesystem::path& place : places) {
      std::error_code ec;
      if (!std::filesystem::exists(place, ec)) continue;
      std::string error;
      void* f = platform::library_function(place, "bbs_record_make_encoder", &error);
      if (f != nullptr) return reinterpret_cast<BbsRecordMakeEncoder>(f);
      failure = platform::utf8_of(place) + ": " + error;
      return BbsRecordMakeEncoder{};
    }
    failure = "the recorder " + std::string(BBS_RECORD_MODULE) + " is not installed (looked in " +
              platform::utf8_of(places.front().parent_path()) +
              (places.size() > 1 ? " and " + platform::utf8_of(places.back().parent_path()) : "") +
              ")";
    return BbsRecordMakeEncoder{};
  }();
  *why = failure;
  return entry;
}

}  // namespace

bool can_record() {
  return true;
}

std::unique_ptr<Encoder> make_encoder(const EncoderSpec& spec, std::FILE* file,
                                      const std::string& name) {
  std::string why;
  const BbsRecordMakeEncoder entry = module_entry(&why);
  if (entry == nullptr) throw audio::RecordingError("recording " + name + ": " + why);
  std::unique_ptr<Encoder> encoder;
  entry(&spec, file, &name, &encoder);
  return encoder;
}

}  // namespace hosts::record
