// A reference beside the floor: a program that loads the C++ runtime
// (libstdc++ and its stream set-up) and exits. What the tool costs above
// this is its own work; what lies between this and the floor is the price
// of the runtime alone.
#include <iostream>

int main() {
  std::cout.flush();
  return 0;
}
