// Runs the Cortex-M3 workloads on the simulated Cortex-M machine and under
// qemu-system-arm (as it is and with -icount shift=0, one instruction per
// tick), and prints simulated instructions per second and the wall times.
// The machine runs twice: in its own run loop, and through the simulator
// target interface's go (breakpoint test and event processing included)
// over the default memory plug-in library, as the debugger runs it.  Then
// a table of programs of different kinds (table/), each on ours and under
// qemu in both modes (--table: the table alone).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ARMArchitecture.h"
#include "ARMSimulatorMemoryRegions.h"
#include "ARMSimulatorTargetInterface.h"
#include "ARMTargetInterfaceHelperFunctions.h"
#include "ARMTargetInterfaceRegisters.h"
#include "CM3BaseSimulator.h"
#include "HException.h"
#include "TargetTestSupport.h"

namespace {

std::string readFile(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

double threadCPUTime()
{
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double seconds(std::chrono::steady_clock::time_point start)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Run
{
  double seconds = 0;
  double cpuSeconds = 0; // the thread's processor time, which other load disturbs less
  uint64_t instructions = 0;
  std::string output;
  std::string error;
};

// Steps of each run() of the machine: as the slices of a run zephload polls
// drive it (16,384), unless --run-steps sets another length (300 for the
// IDE's go, which processes events between runs of 300).
uint32_t runSteps = 16384;

// One run of the workload on a fresh machine, driven the way the simulator
// target interface drives it: run() in blocks of runSteps steps,
// semihosting calls (BKPT 0xAB) served between them.
// The processor a program runs on: ours and qemu's board.
struct Processor
{
  int architecture, coreType;
  bool fpu;
  const char *ramSize, *qemuMachine;
};
const Processor cortexM3{v7M, 16, false, "0x10000", "mps2-an385"};

Run runOnce(const std::string &image, bool decodedCache, bool compiled = true, const Processor &processor = cortexM3)
{
  Run result;
  // The default memory plug-in, as the simulator target interface loads it.
  ARMSimulatorMemoryRegions plugin;
  const char *const parameter[] = {"ROM", "0x0", "0x40000", "RAM", "0x20000000", processor.ramSize};
  if (!plugin.initialise(1, 6, parameter) ||
      !plugin.writeBytes(0, (uint32_t)image.size(), (const uint8_t *)image.data())) {
    result.error = "cannot set up the simulated memory";
    return result;
  }
  SimulatorFlatMemory &memory = *plugin.flatMemory();
  CM3BaseSimulator machine(&plugin, processor.architecture, processor.coreType, processor.fpu);
  machine.setDecodedInstructionCache(decodedCache);
  machine.setBlockCompiler(compiled);
  machine.reset();
  machine.running = 1;
  bool exited = false;
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = threadCPUTime();
  while (!exited) {
    while (machine.running)
      machine.run(runSteps);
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
  result.cpuSeconds = threadCPUTime() - cpuStart;
  result.instructions = machine.cycleCount;
  return result;
}

// The active project: a Cortex-M3.
class CortexM3Project : public ARMTargetInterfaceHelperFunctions
{
public:
  bool isBigEndian() override { return false; }
  int architecture() override { return v7M; }
  int coreType() override { return 16; }
  bool hasFPU() override { return false; }
  bool hasSecurityExtension() override { return false; }
  int instructionSetAt(uint32_t) override { return 2; }
};

// The same run through the simulator target interface: go() until the
// machine stops, semihosting calls served between the runs through the
// interface's registers and memory.
Run runThroughTarget(const std::string &image)
{
  Run result;
  ttest::RecordingHelper helper;
  helper.properties[QStringLiteral("arm_simulator_memory_simulation_filename")] =
      QStringLiteral(SIMBENCH_PLUGIN);
  helper.properties[QStringLiteral("arm_simulator_memory_simulation_parameter")] =
      QStringLiteral("ROM;0x0;0x40000;RAM;0x20000000;0x10000");
  CortexM3Project project;
  ARMSimulatorTargetInterface target(&helper, &project);
  try {
    target.connect(QString(), false);
    target.prepareConnection();
    target.writeBytes(0, unsigned(image.size()), reinterpret_cast<const unsigned char *>(image.data()));
    target.reset(true, false);
    ARMTargetInterfaceRegisters *r = target.registers();
    bool exited = false;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = threadCPUTime();
    while (!exited) {
      target.go();
      const uint32_t pc = r->readRegister(15);
      if (target.peekUint16(pc) != 0xBEAB) {
        char text[1200];
        std::snprintf(text, sizeof text, "stopped at 0x%08x: %s", pc, target.currentSimulator()->message);
        result.error = text;
        return result;
      }
      const uint32_t operation = r->readRegister(0), argument = r->readRegister(1);
      if (operation == 0x04) {
        for (uint32_t i = 0; i < 64; ++i) {
          const unsigned c = target.peekUint8(argument + i);
          if (!c)
            break;
          result.output += (char)c;
        }
      } else if (operation == 0x18) {
        exited = true;
      }
      r->writeRegister(15, pc + 2);
    }
    result.seconds = seconds(start);
    result.cpuSeconds = threadCPUTime() - cpuStart;
    result.instructions = target.currentSimulator()->cycleCount;
    target.disconnect();
  } catch (const HException &e) {
    result.error = e.text();
  }
  return result;
}

struct Figures
{
  double best = 0, median = 0;
};

Figures bestAndMedian(std::vector<double> times)
{
  std::sort(times.begin(), times.end());
  return {times.front(), times[times.size() / 2]};
}

// One qemu run of the workload's ELF with the given options; wall time
// including start-up.
double qemuOnce(const std::string &workload, const char *options, std::string &output,
                const char *machine = "mps2-an385")
{
  const std::string command = std::string("timeout 300 ") + SIMBENCH_QEMU + " -M " + machine + " " + options +
                              " -nographic -monitor none -serial none"
                              " -semihosting-config enable=on,target=native -kernel " +
                              workload + ".elf 2>&1";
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

// Runs one workload `runs` times on ours (and once without the cache when
// asked) and under qemu in both modes, printing the figures.
int measure(const char *title, const std::string &workload, int runs, bool withoutCache, bool withQemu)
{
  const std::string image = readFile(workload + ".bin");
  if (image.empty()) {
    std::fprintf(stderr, "error: cannot read %s.bin\n", workload.c_str());
    return 1;
  }
  std::printf("%s\n", title);
  // `runs` runs of each kind, the two kinds alternating so that both see
  // the same load of a shared machine; false (with the message printed)
  // when one fails.
  Figures ours, target, oursCPU, targetCPU, interpreted;
  Run last, throughTarget, handlers;
  {
    std::vector<double> bare, through, bareCPU, throughCPU, plain;
    for (int i = 0; i < runs; ++i) {
      last = runOnce(image, true);
      throughTarget = runThroughTarget(image);
      // The same machine with its block compiler off: the predecoded
      // blocks' handlers run every block.
      handlers = runOnce(image, true, false);
      plain.push_back(handlers.seconds);
      for (const Run *run : {&last, &throughTarget, &handlers})
        if (!run->error.empty()) {
          std::fprintf(stderr, "error: %s\n", run->error.c_str());
          return 1;
        }
      bare.push_back(last.seconds);
      through.push_back(throughTarget.seconds);
      bareCPU.push_back(last.cpuSeconds);
      throughCPU.push_back(throughTarget.cpuSeconds);
    }
    ours = bestAndMedian(bare);
    target = bestAndMedian(through);
    oursCPU = bestAndMedian(bareCPU);
    targetCPU = bestAndMedian(throughCPU);
    interpreted = bestAndMedian(plain);
  }
  const double count = double(last.instructions);
  std::printf("  ours, simulated Cortex-M machine: %.0f instructions; best of %d runs %.3f s: %.1f M instructions/s; "
              "median %.3f s: %.1f M/s; result %s",
              count, runs, ours.best, count / ours.best / 1e6, ours.median, count / ours.median / 1e6,
              last.output.c_str());
  std::printf("  ours with the block compiler off (the blocks' handlers): best %.3f s: %.1f M instructions/s; "
              "median %.3f s: %.1f M/s; compiled/handlers wall time %.2f (best), %.2f (median); result %s",
              interpreted.best, double(handlers.instructions) / interpreted.best / 1e6, interpreted.median,
              double(handlers.instructions) / interpreted.median / 1e6, ours.best / interpreted.best,
              ours.median / interpreted.median, handlers.output.c_str());
  const double targetCount = double(throughTarget.instructions);
  std::printf("  ours through ARMSimulatorTargetInterface::go: best %.3f s: %.1f M instructions/s; median %.3f s: "
              "%.1f M/s; result %s"
              "    cost beside the run loop: wall time %+.1f %% (best), %+.1f %% (median); processor time %+.1f %% "
              "(best), %+.1f %% (median)\n",
              target.best, targetCount / target.best / 1e6, target.median, targetCount / target.median / 1e6,
              throughTarget.output.c_str(), 100.0 * (target.best / ours.best - 1),
              100.0 * (target.median / ours.median - 1), 100.0 * (targetCPU.best / oursCPU.best - 1),
              100.0 * (targetCPU.median / oursCPU.median - 1));
  if (withoutCache) {
    const Run plain = runOnce(image, false);
    std::printf("  ours without the decoded-instruction cache: %.3f s: %.1f M instructions/s; result %s",
                plain.seconds, double(plain.instructions) / plain.seconds / 1e6, plain.output.c_str());
  }
  if (!withQemu)
    return 0;
  if (std::string(SIMBENCH_QEMU).empty()) {
    std::printf("  qemu-system-arm: not found\n");
    return 0;
  }
  struct Mode
  {
    const char *options, *name;
  };
  const Mode modes[] = {{"", "qemu-system-arm -M mps2-an385"},
                        {"-icount shift=0", "qemu-system-arm -M mps2-an385 -icount shift=0"}};
  for (const Mode &mode : modes) {
    std::string output;
    std::vector<double> qemuTimes;
    for (int i = 0; i < runs; ++i)
      qemuTimes.push_back(qemuOnce(workload, mode.options, output));
    const Figures qemu = bestAndMedian(qemuTimes);
    std::printf("  %s: best of %d runs %.3f s (%.1f M instructions/s); median %.3f s; ours/qemu wall time %.2f "
                "(best), %.2f (median); result %s",
                mode.name, runs, qemu.best, count / qemu.best / 1e6, qemu.median, ours.best / qemu.best,
                ours.median / qemu.median, output.c_str());
  }
  return 0;
}

// qemu's cost of a run without the work: the best wall time of a build of
// a table program with no rounds on `machine` with `options`.
double qemuStartup(const std::string &program, const char *options, const char *machine, int runs)
{
  std::string output;
  std::vector<double> times;
  for (int i = 0; i < runs; ++i)
    times.push_back(qemuOnce(std::string(SIMBENCH_TABLE) + "/" + program, options, output, machine));
  return bestAndMedian(times).best;
}

// The table: each program on ours (block compiler on) and under qemu as it
// is and with -icount shift=0, `runs` times each; best and median wall
// times (qemu's with its start-up), ours/qemu ratios and their geometric
// means; then the same ratios with qemu's start-up (its run of the program
// built with no rounds) taken off, since our figure is the run alone.
int table(int runs)
{
  struct Program
  {
    const char *file, *title;
    Processor processor;
    const char *startup; // the same machine's program with no rounds
  };
  const Processor cortexM4F{v7EM, 17, true, "0x40000", "mps2-an386"};
  const Processor cortexM3Table{v7M, 16, false, "0x40000", "mps2-an385"};
  const Program programs[] = {
    {"sha256", "SHA-256 of 50,000 bytes (M3)", cortexM3Table, "startup_m3"},
    {"crc32_table", "CRC-32 by a table (M3)", cortexM3Table, "startup_m3"},
    {"crc32_bits", "CRC-32 bit by bit (M3)", cortexM3Table, "startup_m3"},
    {"sieve", "sieve of 160,000 (M3)", cortexM3Table, "startup_m3"},
    {"qsort_structs", "newlib qsort of 16-byte records (M3)", cortexM3Table, "startup_m3"},
    {"strings", "newlib string handling (M3)", cortexM3Table, "startup_m3"},
    {"fp_soft", "FP kernel, soft float (M4F)", cortexM4F, "startup_m4f"},
    {"fp_hard", "FP kernel, hard float (M4F)", cortexM4F, "startup_m4f"},
    {"state_machine", "tokenizer state machine (M3)", cortexM3Table, "startup_m3"},
  };
  std::printf("table of programs (arm-none-eabi-gcc -O2), best / median wall time of %d runs; qemu's include its "
              "start-up; ours in runs of %u steps\n",
              runs, runSteps);
  std::printf("  %-38s %9s %16s %16s %16s %14s %14s  %s\n", "program", "M instr", "ours s (M/s)", "qemu s",
              "icount s", "ours/qemu", "ours/icount", "result");
  double logQemu = 0, logIcount = 0, logQemuNet = 0, logIcountNet = 0;
  int counted = 0;
  struct Net
  {
    const char *title;
    double ours, qemu, icount;
  };
  std::vector<Net> net;
  bool allAgree = true;
  for (const Program &p : programs) {
    const std::string base = std::string(SIMBENCH_TABLE) + "/" + p.file;
    const std::string image = readFile(base + ".bin");
    if (image.empty()) {
      std::fprintf(stderr, "error: cannot read %s.bin\n", base.c_str());
      return 1;
    }
    std::vector<double> ours, qemu, icount;
    Run last;
    std::string qemuOutput, icountOutput;
    for (int i = 0; i < runs; ++i) {
      last = runOnce(image, true, true, p.processor);
      if (!last.error.empty()) {
        std::fprintf(stderr, "error: %s: %s\n", p.file, last.error.c_str());
        return 1;
      }
      ours.push_back(last.seconds);
      if (!std::string(SIMBENCH_QEMU).empty()) {
        qemu.push_back(qemuOnce(base, "", qemuOutput, p.processor.qemuMachine));
        icount.push_back(qemuOnce(base, "-icount shift=0", icountOutput, p.processor.qemuMachine));
      }
    }
    const Figures o = bestAndMedian(ours);
    const double count = double(last.instructions);
    std::string result = last.output;
    if (!result.empty() && result.back() == '\n')
      result.pop_back();
    if (qemu.empty()) {
      std::printf("  %-38s %9.1f %7.3f (%6.1f) %16s\n", p.title, count / 1e6, o.best, count / o.best / 1e6,
                  "qemu not found");
      continue;
    }
    const Figures q = bestAndMedian(qemu), c = bestAndMedian(icount);
    const bool agree = qemuOutput == last.output && icountOutput == last.output;
    allAgree = allAgree && agree;
    std::printf("  %-38s %9.1f %7.3f (%6.1f) %7.3f / %6.3f %7.3f / %6.3f %6.2f / %5.2f %6.2f / %5.2f  %s%s\n",
                p.title, count / 1e6, o.best, count / o.best / 1e6, q.best, q.median, c.best, c.median,
                o.best / q.best, o.median / q.median, o.best / c.best, o.median / c.median, result.c_str(),
                agree ? " (qemu: the same)" : " (qemu: DIFFERENT)");
    std::printf("  %-38s %9s %7.3f median\n", "", "", o.median);
    logQemu += std::log(o.best / q.best);
    logIcount += std::log(o.best / c.best);
    const double qemuStart = qemuStartup(p.startup, "", p.processor.qemuMachine, runs);
    const double icountStart = qemuStartup(p.startup, "-icount shift=0", p.processor.qemuMachine, runs);
    net.push_back({p.title, o.best, q.best - qemuStart, c.best - icountStart});
    logQemuNet += std::log(o.best / net.back().qemu);
    logIcountNet += std::log(o.best / net.back().icount);
    ++counted;
  }
  if (!net.empty()) {
    std::printf("  without qemu's start-up (best of its runs of the program built with no rounds taken off):\n");
    std::printf("  %-38s %16s %16s %16s %14s %14s\n", "program", "ours s", "qemu s", "icount s", "ours/qemu",
                "ours/icount");
    for (const Net &n : net)
      std::printf("  %-38s %16.3f %16.3f %16.3f %14.2f %14.2f\n", n.title, n.ours, n.qemu, n.icount,
                  n.ours / n.qemu, n.ours / n.icount);
  }
  if (counted)
    std::printf("  geometric mean of ours/qemu wall time (best): %.2f against qemu, %.2f against -icount shift=0; "
                "results %s\n",
                std::exp(logQemu / counted), std::exp(logIcount / counted),
                allAgree ? "all equal to qemu's" : "NOT all equal to qemu's");
  if (counted)
    std::printf("  geometric mean without qemu's start-up: %.2f against qemu, %.2f against -icount shift=0\n",
                std::exp(logQemuNet / counted), std::exp(logIcountNet / counted));
  return 0;
}

} // namespace

int main(int argc, char **argv)
{
  // --run-steps N first: the machine runs in runs of N steps (1 to 2^24).
  if (argc > 2 && std::string(argv[1]) == "--run-steps") {
    char *end = nullptr;
    const unsigned long steps = std::strtoul(argv[2], &end, 10);
    if (*argv[2] == '-' || *end || steps < 1 || steps > (1u << 24)) {
      std::fprintf(stderr, "error: --run-steps takes a number of steps from 1 to 16777216, not %s\n", argv[2]);
      return 2;
    }
    runSteps = uint32_t(steps);
    argc -= 2;
    argv += 2;
  }
  const std::string option = argc > 1 ? argv[1] : "";
  // --once [short | IMAGE.bin]: one run of the long program (or the short
  // one, or a binary image of another build of a workload) in the machine's
  // run loop, for a profiler (cachegrind, perf) to look at.
  // --once-interpreted [...]: the same with the block compiler off.
  if (option == "--once" || option == "--once-interpreted") {
    const std::string which = argc > 2 ? argv[2] : "";
    const std::string image = which.empty()        ? std::string(SIMBENCH_LONG_WORKLOAD) + ".bin"
                              : which == "short" ? std::string(SIMBENCH_WORKLOAD) + ".bin"
                                                 : which;
    const Run run = runOnce(readFile(image), true, option == "--once");
    if (!run.error.empty()) {
      std::fprintf(stderr, "error: %s\n", run.error.c_str());
      return 1;
    }
    std::printf("%llu instructions in %.3f s; result %s", (unsigned long long)run.instructions, run.seconds,
                run.output.c_str());
    return 0;
  }
  // --once-table NAME: one run of a program of the table (sha256, fp_hard,
  // ...) on its processor, for a profiler.
  if (option == "--once-table" && argc > 2) {
    const std::string name = argv[2];
    const bool m4f = name.rfind("fp_", 0) == 0;
    const Processor processor = m4f ? Processor{v7EM, 17, true, "0x40000", "mps2-an386"}
                                    : Processor{v7M, 16, false, "0x40000", "mps2-an385"};
    const Run run = runOnce(readFile(std::string(SIMBENCH_TABLE) + "/" + name + ".bin"), true, true, processor);
    if (!run.error.empty()) {
      std::fprintf(stderr, "error: %s\n", run.error.c_str());
      return 1;
    }
    std::printf("%llu instructions in %.3f s; result %s", (unsigned long long)run.instructions, run.seconds,
                run.output.c_str());
    return 0;
  }
  // --table: the table of programs only.
  if (option == "--table")
    return table(5);
  // --ours: our figures only.
  const bool withQemu = option != "--ours";
  // Several runs each: on a shared machine the best is the figure to
  // compare, the median shows the spread.  The qemu times include its
  // start-up, which dominates the short program.
  if (measure("short program (workload.c)", SIMBENCH_WORKLOAD, 7, true, withQemu))
    return 1;
  if (measure("long program (long_workload.c)", SIMBENCH_LONG_WORKLOAD, 5, false, withQemu))
    return 1;
  return withQemu ? table(5) : 0;
}
