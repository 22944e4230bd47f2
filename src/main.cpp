#include <cstdio>

int main() {
  std::puts("velmora: under construction");
  return 0;
}
