// worksheet-replay: plays a script of user actions against a fresh headless
// worksheet and prints what the window would show. See replay.h.
#include <fstream>
#include <iostream>

#include "tools/replay.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  if (argc > 2) {
    std::cerr << "usage: worksheet-replay [SCRIPT]\n";
    return 2;
  }
  if (argc == 2) {
    std::ifstream script(argv[1], std::ios::binary);
    if (!script) {
      std::cerr << "worksheet-replay: cannot read " << argv[1] << '\n';
      return 2;
    }
    return replay::play(script, std::cout, std::cerr);
  }
  return replay::play(std::cin, std::cout, std::cerr);
}
