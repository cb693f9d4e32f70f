// Runs the Cortex-M3 workload on the simulated Cortex-M machine and under
// qemu-system-arm, and prints simulated instructions per second and both
// wall times.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "ARMArchitecture.h"
#include "CM3BaseSimulator.h"
#include "ARMSimulatorMemoryRegions.h"

namespace {

std::string readFile(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

double seconds(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main()
{
  const std::string image = readFile(SIMBENCH_WORKLOAD ".bin");
  if (image.empty()) {
    std::fprintf(stderr, "error: cannot read %s.bin\n", SIMBENCH_WORKLOAD);
    return 1;
  }
  // The default memory plug-in, as the simulator target interface loads it.
  ARMSimulatorMemoryRegions plugin;
  const char *const parameter[] = {"ROM", "0x0", "0x40000", "RAM", "0x20000000", "0x10000"};
  if (!plugin.initialise(1, 6, parameter) ||
      !plugin.writeBytes(0, (uint32_t)image.size(), (const uint8_t *)image.data())) {
    std::fprintf(stderr, "error: cannot set up the simulated memory\n");
    return 1;
  }
  SimulatorFlatMemory &memory = *plugin.flatMemory();
  CM3BaseSimulator machine(&plugin, v7M, 16);
  machine.reset();
  machine.running = 1;
  std::string output;
  bool exited = false;
  const auto start = std::chrono::steady_clock::now();
  while (!exited) {
    while (machine.running)
      machine.step();
    uint32_t *r = machine.registerFile.values, instruction = 0;
    if (!memory.readHalfword(r[15], instruction) || instruction != 0xBEAB) {
      std::fprintf(stderr, "error: stopped at 0x%08x: %s\n", r[15], machine.message);
      return 1;
    }
    if (r[0] == 0x04) {
      for (uint32_t i = 0, c = 0; i < 64 && memory.readByte(r[1] + i, c) && c; ++i)
        output += (char)c;
    } else if (r[0] == 0x18) {
      exited = true;
    }
    r[15] += 2;
    machine.running = 1;
  }
  const double ours = seconds(start);
  const double count = (double)machine.cycleCount;
  std::printf("simulated Cortex-M machine: %.0f instructions in %.3f s: %.1f M instructions/s; result %s",
              count, ours, count / ours / 1e6, output.c_str());

  if (std::string(SIMBENCH_QEMU).empty()) {
    std::printf("qemu-system-arm: not found\n");
    return 0;
  }
  const std::string command = std::string("timeout 120 ") + SIMBENCH_QEMU +
                              " -M mps2-an385 -nographic -monitor none -serial none"
                              " -semihosting-config enable=on,target=native -kernel " SIMBENCH_WORKLOAD ".elf 2>&1";
  const auto qemuStart = std::chrono::steady_clock::now();
  FILE *pipe = popen(command.c_str(), "r");
  std::string qemuOutput;
  if (pipe) {
    char buffer[256];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
      qemuOutput.append(buffer, n);
    pclose(pipe);
  }
  const double qemu = seconds(qemuStart);
  std::printf("qemu-system-arm -M mps2-an385: %.3f s (including start-up); result %s", qemu, qemuOutput.c_str());
  std::printf("wall time: ours %.3f s, qemu %.3f s\n", ours, qemu);
  return 0;
}
