// The terminal host and the door where they are not built (the Windows
// edition, whose console host and door are still to come): asking for them
// is refused with the reason.
#include <memory>
#include <string>

#include "hosts/door/door_host.h"
#include "hosts/factory.h"

namespace hosts {
namespace {

constexpr const char* not_built = "this build has no terminal host";
constexpr const char* no_door = "this build has no door";

}  // namespace

std::unique_ptr<pc::Host> make_terminal_host(const HostOptions&, std::string* error) {
  if (error) *error = not_built;
  return nullptr;
}

std::string terminal_refusal() {
  return not_built;
}

std::unique_ptr<pc::Host> make_door_host(const HostOptions&, std::string* error) {
  if (error) *error = no_door;
  return nullptr;
}

std::unique_ptr<pc::Host> make_door_host(const HostOptions&, std::unique_ptr<door::Link>, DoorClock,
                                         std::string* error) {
  if (error) *error = no_door;
  return nullptr;
}

}  // namespace hosts
