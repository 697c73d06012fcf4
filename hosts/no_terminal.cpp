// The terminal host where it is not built (the Windows edition, whose
// console host is still to come): asking for it is refused with the reason.
#include <memory>
#include <string>

#include "hosts/factory.h"

namespace hosts {
namespace {

constexpr const char* not_built = "this build has no terminal host";

}  // namespace

std::unique_ptr<pc::Host> make_terminal_host(const HostOptions&, std::string* error) {
  if (error) *error = not_built;
  return nullptr;
}

std::string terminal_refusal() {
  return not_built;
}

}  // namespace hosts
