// memberapp in the page.
#include "hosts/web/boot.h"
#include "memberapp/program.h"

// The string that boot hands over is ignored; memberapp takes only the machine.
int main(int argc, char** argv) {
  return hosts::web::boot(
      argc, argv, {"memberapp", [](pc::Machine& m, const std::string&) { memberapp::run(m); }});
}
