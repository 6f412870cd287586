// Writes the page's protocol (app/page_protocol.h) to the file named by its one argument.
#include <cstdio>
#include <fstream>

#include "app/page_protocol.h"
#include "base/page_names.h"

int main(int argc, char** argv) {
  using namespace nubrel;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.ts\n", argv[0]);
    return 2;
  }
  auto text = app::page_protocol_typescript(app::command_table(), kPageEvents, kPageWindows);
  if (!text.ok()) {
    std::fprintf(stderr, "page protocol: %s\n", text.error().text().c_str());
    return 1;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << *text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "page protocol: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
