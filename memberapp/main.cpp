// memberapp: the member application program on the emulated PC.
#include "app/runner.h"
#include "memberapp/program.h"
#include "platform/utf8.h"

int main(int argc, char** argv) {
  platform::Utf8Arguments args(argc, argv);
  app::ProgramInfo info;
  info.name = "memberapp";
  info.summary = "QOR member application: answer the questions, upload the file it writes";
  info.run = memberapp::run;
  info.tunes = {"QORapp.dat"};
  return app::run_main(args.argc(), args.argv(), info);
}
