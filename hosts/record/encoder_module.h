// The recorder's module: FFmpeg's encoders and the libraries they bring (a
// hundred of them, 20 MB) are loaded only by a run that records, so every
// other run starts without them.  The module holds ffmpeg_encoder.cpp and
// gives the program its make_encoder through the one function named here;
// the program and the module are built together, from the same headers.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "hosts/record/encoder.h"

// The module's entry: make_encoder's encoder into `*out`, or the
// RecordingError make_encoder throws.
extern "C" void bbs_record_make_encoder(const hosts::record::EncoderSpec* spec, std::FILE* file,
                                        const std::string* name,
                                        std::unique_ptr<hosts::record::Encoder>* out);
using BbsRecordMakeEncoder = decltype(&bbs_record_make_encoder);
