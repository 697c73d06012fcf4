// What both backends' dir_files.cpp share: the pieces of a held directory
// and a new file that are decisions, not system calls.
#pragma once

#include <string>
#include <string_view>

#include "platform/dir_files.h"

namespace platform {

// `err` with the system's words for it.
FileError file_error(int err);

// The temporary name a new file of `name` is written under: one no DOS file
// can have (it begins with a dot) and no other run picks.
std::string temp_name_for(const std::string& name);

// The entry of a listing that `name` means but for the case of the letters
// A..Z: `name` itself when the listing has it or nothing matches, else the
// first matching entry in byte order.
class CaseMatch {
 public:
  explicit CaseMatch(std::string_view name) : name_(name) {}
  // One entry of the listing, in any order.
  void consider(std::string_view entry);
  std::string result() const { return exact_ || match_.empty() ? name_ : match_; }

 private:
  std::string name_;
  std::string match_;
  bool exact_ = false;
};

}  // namespace platform
