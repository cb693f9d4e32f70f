// The program of the disassembly benchmark: C++ with the standard
// containers, strings and streams, so that the linked image holds much of
// the C and C++ libraries as a real Cortex-M4F application does.
#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace inventory {

struct Item
{
  std::string name;
  double price;
  int count;
};

class Store
{
public:
  void add(const std::string &name, double price, int count) { items[name] = Item{name, price, count}; }
  double value() const
  {
    double total = 0;
    for (const auto &entry : items)
      total += entry.second.price * entry.second.count;
    return total;
  }
  std::vector<std::string> names() const
  {
    std::vector<std::string> out;
    for (const auto &entry : items)
      out.push_back(entry.first);
    std::sort(out.begin(), out.end(), [](const std::string &a, const std::string &b) { return a.size() < b.size(); });
    return out;
  }

private:
  std::map<std::string, Item> items;
};

} // namespace inventory

// The semihosting C library has no entropy source, which the C++ library's
// random device refers to.
extern "C" int getentropy(void *, std::size_t)
{
  return -1;
}

int main()
{
  inventory::Store store;
  for (int i = 0; i < 20; ++i) {
    std::ostringstream name;
    name << "item" << i;
    store.add(name.str(), 1.25 * i, i % 7);
  }
  std::ostringstream report;
  report << store.value() << ' ' << store.names().front();
  std::printf("%s\n", report.str().c_str());
  return 0;
}
