// boardapp in the page.
#include "boardapp/program.h"
#include "hosts/web/boot.h"

// The string that boot hands over is ignored; boardapp takes only the machine.
int main(int argc, char** argv) {
  return hosts::web::boot(
      argc, argv, {"boardapp", [](pc::Machine& m, const std::string&) { boardapp::run(m); }});
}
