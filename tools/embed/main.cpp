// Build helper: writes a file's bytes as a C++ array definition.
//   embed INPUT OUTPUT.cpp NAMESPACE::NAME
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "pc/input_file.h"
#include "platform/utf8.h"

namespace {
// Data built into a program: a show block, a font; far less than this.
constexpr std::size_t max_input_bytes = 16 * pc::mib;
}  // namespace

int main(int argc, char** argv) {
  platform::Utf8Arguments utf8_args(argc, argv);
  argc = utf8_args.argc(), argv = utf8_args.argv();
  if (argc != 4) {
    std::cerr << "usage: embed INPUT OUTPUT.cpp NAMESPACE::NAME\n";
    return 2;
  }
  std::string data, why;
  if (!pc::read_input_file(platform::path_of(argv[1]), max_input_bytes, data, &why)) {
    std::cerr << argv[1] << ": " << why << "\n";
    return 2;
  }
  const std::vector<unsigned char> bytes(data.begin(), data.end());
  std::string name = argv[3];
  std::string ns, var = name;
  if (auto p = name.rfind("::"); p != std::string::npos) {
    ns = name.substr(0, p);
    var = name.substr(p + 2);
  }
  std::ofstream out(platform::path_of(argv[2]), std::ios::trunc);
  out << "// Generated from " << argv[1] << "; do not edit.\n";
  if (!ns.empty()) out << "namespace " << ns << " {\n";
  out << "extern const unsigned char " << var << "[];\nextern const unsigned long " << var
      << "_size;\n";
  out << "const unsigned char " << var << "[] = {\n";
  char buf[8];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%u,", bytes[i]);
    out << buf;
    if (i % 32 == 31) out << '\n';
  }
  out << "};\nconst unsigned long " << var << "_size = " << bytes.size() << ";\n";
  if (!ns.empty()) out << "}\n";
  if (!out) {
    std::cerr << argv[2] << ": cannot write\n";
    return 2;
  }
  return 0;
}
