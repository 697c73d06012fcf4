// Prints the key script of a whole run with many applications, for scripts/bench:
//   app_scripts member|board N
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app_scripts.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: app_scripts member|board N\n");
    return 2;
  }
  const std::string which = argv[1];
  const int n = std::atoi(argv[2]);
  const std::string keys = which == "board" ? systest::board_keys(n) : systest::member_keys(n);
  std::fwrite(keys.data(), 1, keys.size(), stdout);
  return 0;
}
