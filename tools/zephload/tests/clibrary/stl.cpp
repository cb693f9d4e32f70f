// The C++ standard library on the target: containers, algorithms, strings
// and streams, smart pointers, a static constructor and an exception.
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Registry
{
  Registry() : names{"flash", "ram", "uart"} {}
  std::vector<std::string> names;
};
Registry registry; // constructed before main

int parse(const std::string &text)
{
  std::istringstream in(text);
  int value = 0;
  if (!(in >> value))
    throw std::invalid_argument("not a number: " + text);
  return value;
}

} // namespace

int main(int argc, char **argv)
{
  std::vector<int> values{42, 7, 19, 3, 88, 19, 56};
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  std::ostringstream line;
  for (int v : values)
    line << v << ' ';
  std::printf("sorted: %s\n", line.str().c_str());
  std::printf("sum: %d\n", std::accumulate(values.begin(), values.end(), 0));

  std::map<std::string, int> counts;
  for (const char *word : {"bus", "clock", "bus", "reset", "clock", "bus"})
    ++counts[word];
  for (const auto &entry : counts)
    std::printf("%s=%d\n", entry.first.c_str(), entry.second);

  auto shared = std::make_shared<std::string>("shared text");
  std::unique_ptr<std::string> owned(new std::string(*shared + " copied"));
  std::printf("%s (%zu uses)\n", owned->c_str(), static_cast<size_t>(shared.use_count()));

  for (const std::string &name : registry.names)
    std::printf("registered: %s\n", name.c_str());
  for (int i = 1; i < argc; ++i) {
    try {
      std::printf("argument %d: %d\n", i, parse(argv[i]));
    } catch (const std::invalid_argument &e) {
      std::printf("caught: %s\n", e.what());
    }
  }
  return static_cast<int>(values.size());
}
