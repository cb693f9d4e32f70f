// A C++ program that returns at once: what starting any C++ program costs
// (the process, the C and C++ run-time libraries).
#include <cstdio>
#include <string>

int main(int argc, char **)
{
  if (argc > 99)
    std::puts(std::to_string(argc).c_str());
  return 0;
}
