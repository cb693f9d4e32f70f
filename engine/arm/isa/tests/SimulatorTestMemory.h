// The memory of the simulator tests: the default memory plug-in with RAM
// regions, and its plain memory for the tests' own reads and writes.
#ifndef MORVALEN_SIMULATORTESTMEMORY_H
#define MORVALEN_SIMULATORTESTMEMORY_H

#include <cstdint>
#include <string>
#include <vector>

#include "ARMSimulatorMemoryRegions.h"
#include "HException.h"
#include "SimulatorDataBreakpoint.h"

namespace simtest {

class SimulatorTestMemory
{
public:
  // Adds a RAM region.  The plug-in is set up again, so regions are added
  // before any contents are written.
  void addRegion(uint32_t base, uint32_t size)
  {
    parameter.push_back("RAM");
    parameter.push_back(std::to_string(base));
    parameter.push_back(std::to_string(size));
    std::vector<const char *> argv;
    for (const std::string &p : parameter)
      argv.push_back(p.c_str());
    if (!regions.initialise(1, (int)argv.size(), argv.data()))
      throw HException("test memory regions refused");
  }
  ARMSimulatorMemoryInterface *plugin() { return &regions; }
  SimulatorFlatMemory *operator->() { return regions.flatMemory(); }

private:
  std::vector<std::string> parameter;
  ARMSimulatorMemoryRegions regions;
};

// A data breakpoint on stores to one word.
class StoreWatch : public SimulatorDataBreakpoint
{
public:
  explicit StoreWatch(uint32_t address_) : address(address_) {}
  bool matchesAccess(uint32_t a, uint32_t, uint32_t size, bool isRead) const override
  {
    return !isRead && a <= address && address < a + size;
  }
  uint32_t address;
};

} // namespace simtest

#endif
