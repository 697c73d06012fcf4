// memberapp: the member application program on the emulated PC.
#include "app/runner.h"
#include "memberapp/program.h"

int main(int argc, char** argv) {
  app::ProgramInfo info;
  info.name = "memberapp";
  info.summary = "QOR member application: answer the questions, upload the file it writes";
  info.run = memberapp::run;
  info.tunes = {"QORapp.dat"};
  return app::run_main(argc, argv, info);
}
