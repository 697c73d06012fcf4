// The recorder module's entry (see encoder_module.h).
#include "hosts/record/encoder_module.h"

// The encoder goes out through `*out`, which is left as it was when make_encoder throws.
extern "C" void bbs_record_make_encoder(const hosts::record::EncoderSpec* spec, std::FILE* file,
                                        const std::string* name,
                                        std::unique_ptr<hosts::record::Encoder>* out) {
  *out = hosts::record::make_encoder(*spec, file, *name);
}
