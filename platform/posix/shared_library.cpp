#include "platform/shared_library.h"

#include <dlfcn.h>

namespace platform {

void* library_function(const std::filesystem::path& path, const char* function,
                       std::string* error) {
  // The library's symbols stay its own (RTLD_LOCAL); a library opened again
  // is the one already loaded.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    *error = why != nullptr ? why : "cannot be opened";
    return nullptr;
  }
  dlerror();
  void* address = dlsym(library, function);
  if (address == nullptr) {
    const char* why = dlerror();
    *error = why != nullptr ? why : std::string("no function ") + function;
  }
  return address;
}

}  // namespace platform
