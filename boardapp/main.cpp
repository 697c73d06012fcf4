// boardapp: the board application program on the emulated PC.
#include "app/runner.h"
#include "boardapp/program.h"
#include "platform/utf8.h"

int main(int argc, char** argv) {
  platform::Utf8Arguments args(argc, argv);
  app::ProgramInfo info;
  info.name = "boardapp";
  info.summary = "VeXOnet board application: answer the questions, upload the file it writes";
  info.run = boardapp::run;
  info.tunes = {"VEXO.dat"};
  return app::run_main(args.argc(), args.argv(), info);
}
