#include <cstdio>

int main() {
  std::puts("Tezmo: the window and the screens are not built yet; this build has the libraries only.");
  return 0;
}
