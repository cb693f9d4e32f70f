// Runs the Cortex-M3 workload on the simulated Cortex-M machine and under
// qemu-system-arm, and prints simulated instructions per second and both
// wall times.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

struct Run
{
  double seconds = 0;
  uint32_t instructions = 0;
  std::string output;
  std::string error;
};

// One run of the workload on a fresh machine, driven the way the simulator
// target interface drives it: run() in blocks of steps, semihosting calls
// (BKPT 0xAB) served between them.
Run runOnce(const std::string &image, bool decodedCache)
{
  Run result;
  // The default memory plug-in, as the simulator target interface loads it.
  ARMSimulatorMemoryRegions plugin;
  const char *const parameter[] = {"ROM", "0x0", "0x40000", "RAM", "0x20000000", "0x10000"};
  if (!plugin.initialise(1, 6, parameter) ||
      !plugin.writeBytes(0, (uint32_t)image.size(), (const uint8_t *)image.data())) {
    result.error = "cannot set up the simulated memory";
    return result;
  }
  SimulatorFlatMemory &memory = *plugin.flatMemory();
  CM3BaseSimulator machine(&plugin, v7M, 16);
  machine.setDecodedInstructionCache(decodedCache);
  machine.reset();
  machine.running = 1;
  bool exited = false;
  const auto start = std::chrono::steady_clock::now();
  while (!exited) {
    while (machine.running)
      machine.run(300);
    uint32_t *r = machine.registerFile.values, instruction = 0;
    if (!memory.readHalfword(r[15], instruction) || instruction != 0xBEAB) {
      char text[1200];
      std::snprintf(text, sizeof text, "stopped at 0x%08x: %s", r[15], machine.message);
      result.error = text;
      return result;
    }
    if (r[0] == 0x04) {
      for (uint32_t i = 0, c = 0; i < 64 && memory.readByte(r[1] + i, c) && c; ++i)
        result.output += (char)c;
    } else if (r[0] == 0x18) {
      exited = true;
    }
    r[15] += 2;
    machine.running = 1;
  }
  result.seconds = seconds(start);
  result.instructions = machine.cycleCount;
  return result;
}

double qemuOnce(std::string &output)
{
  const std::string command = std::string("timeout 120 ") + SIMBENCH_QEMU +
                              " -M mps2-an385 -nographic -monitor none -serial none"
                              " -semihosting-config enable=on,target=native -kernel " SIMBENCH_WORKLOAD ".elf 2>&1";
  const auto start = std::chrono::steady_clock::now();
  output.clear();
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe) {
    char buffer[256];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
      output.append(buffer, n);
    pclose(pipe);
  }
  return seconds(start);
}

} // namespace

int main()
{
  const std::string image = readFile(SIMBENCH_WORKLOAD ".bin");
  if (image.empty()) {
    std::fprintf(stderr, "error: cannot read %s.bin\n", SIMBENCH_WORKLOAD);
    return 1;
  }
  // Several runs: on a shared machine the best of them is the figure to
  // compare, the median shows the spread.
  const int runs = 7;
  std::vector<double> times;
  Run last;
  for (int i = 0; i < runs; ++i) {
    last = runOnce(image, true);
    if (!last.error.empty()) {
      std::fprintf(stderr, "error: %s\n", last.error.c_str());
      return 1;
    }
    times.push_back(last.seconds);
  }
  std::sort(times.begin(), times.end());
  const double count = last.instructions;
  std::printf("simulated Cortex-M machine: %.0f instructions, best of %d runs %.3f s: %.1f M instructions/s "
              "(median %.3f s: %.1f M/s); result %s",
              count, runs, times.front(), count / times.front() / 1e6, times[runs / 2],
              count / times[runs / 2] / 1e6, last.output.c_str());
  const Run plain = runOnce(image, false);
  std::printf("  without the decoded-instruction cache: %.3f s: %.1f M instructions/s; result %s", plain.seconds,
              plain.instructions / plain.seconds / 1e6, plain.output.c_str());

  if (std::string(SIMBENCH_QEMU).empty()) {
    std::printf("qemu-system-arm: not found\n");
    return 0;
  }
  std::string qemuOutput;
  double qemu = 1e9;
  for (int i = 0; i < 3; ++i)
    qemu = std::min(qemu, qemuOnce(qemuOutput));
  std::printf("qemu-system-arm -M mps2-an385: best of 3 runs %.3f s (including start-up); result %s", qemu,
              qemuOutput.c_str());
  std::printf("wall time: ours %.3f s, qemu %.3f s\n", times.front(), qemu);
  return 0;
}
