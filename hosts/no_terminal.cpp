// The door where it is not built (the Windows edition, whose door is still
// to come): asking for it is refused with the reason.
#include <memory>
#include <string>

#include "hosts/door/door_host.h"
#include "hosts/factory.h"

namespace hosts {
namespace {

constexpr const char* no_door = "this build has no door";

}  // namespace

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
