// Runs the Cortex-M3 workloads on the simulated Cortex-M machine and under
// qemu-system-arm (as it is and with -icount shift=0, one instruction per
// tick), and prints simulated instructions per second and the wall times.
// The machine runs twice: in its own run loop, and through the simulator
// target interface's go (breakpoint test and event processing included)
// over the default memory plug-in library, as the debugger runs it.  Then
// a table of programs of different kinds (table/), each on ours and under
// qemu in both modes (--table: the table alone).  --forms: a table of the
// instruction forms the decoder knows, each one's path (compiled in line,
// compiled with a call out, interpreted) and rate beside the rate of the
// same form with r0-r12 operands.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "HostPlatform.h"
#include "ARMArchitecture.h"
#include "ARMSimulatorMemoryRegions.h"
#include "ARMSimulatorTargetInterface.h"
#include "ARMTargetInterfaceHelperFunctions.h"
#include "ARMTargetInterfaceRegisters.h"
#include "CM3BaseSimulator.h"
#include "CM3BlockCompiler.h"
#include "CM3InstructionClassifier.h"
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

// Steps of each run() of the machine: 0, as the slices of a run zephload
// polls drive it (ARMSimulatorTargetInterface::sliceStepsAfter, in slices
// of the default length), unless --run-steps sets a length (300 for the
// IDE's go, which processes events between runs of 300).
uint32_t runSteps = 0;

// Runs the machine until it stops, in runs of runSteps steps or as
// zephload's slices make them.
void runWhileRunning(CM3BaseSimulator &machine)
{
  if (runSteps) {
    while (machine.running)
      machine.run(runSteps);
    return;
  }
  const auto slice = std::chrono::milliseconds(ARMSimulatorTargetInterface::defaultSliceMilliseconds);
  uint32_t steps = ARMSimulatorTargetInterface::sliceRunSteps;
  auto last = std::chrono::steady_clock::now();
  while (machine.running) {
    machine.run(steps);
    const auto now = std::chrono::steady_clock::now();
    steps = ARMSimulatorTargetInterface::sliceStepsAfter(steps, now - last, slice);
    last = now;
  }
}

// One run of the workload on a fresh machine, driven the way the simulator
// target interface drives it: runs of steps as runWhileRunning makes them,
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
  // (As the simulator target interface has them: compiled apart.)
  machine.setCompilingApart(compiled);
  machine.reset();
  machine.running = 1;
  bool exited = false;
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = threadCPUTime();
  while (!exited) {
    runWhileRunning(machine);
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
  const std::string steps = runSteps ? std::to_string(runSteps) + " steps" : std::string("zephload's slices");
  std::printf("table of programs (arm-none-eabi-gcc -O2), best / median wall time of %d runs; qemu's include its "
              "start-up; ours in runs of %s\n",
              runs, steps.c_str());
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

// ---- --forms: every instruction form the decoder knows, its path and rate

// One row: the instruction (repeated in the loop's body, or the body of a
// function the loop calls), and the row whose rate it stands beside (its
// form with r0-r12 operands; nullptr: the plain ADD.W row).
struct FormRow
{
  const char *text;      // the key instruction(s), lines split by ';'
  const char *reference; // text of the row to compare with
  bool function;         // text is a function's body the loop calls (BL)
  bool floatUnit;        // needs the FP unit enabled
};

const char *const kBaseline = "add.w r0, r1, r2";

const FormRow kFormRows[] = {
  // Data processing.
  {"add.w r0, r1, r2", nullptr, false, false},
  {"adds r0, r1, r2", nullptr, false, false},
  {"add.w r0, r1, lr", "add.w r0, r1, r2", false, false},
  {"add.w r0, sp, r2", "add.w r0, r1, r2", false, false},
  {"add r0, sp, #8", "adds r0, r1, #7", false, false},
  {"adds r0, r1, #7", nullptr, false, false},
  {"adds.w r0, r1, #255", nullptr, false, false},
  {"add r0, pc", "add r0, r1", false, false},
  {"add r0, r1", nullptr, false, false},
  {"addw r0, r1, #1000", nullptr, false, false},
  {"orr.w r0, r1, r2, lsl #3", nullptr, false, false},
  {"orr.w r0, r1, lr, lsl #3", "orr.w r0, r1, r2, lsl #3", false, false},
  {"eors.w r0, r1, r2, ror #7", nullptr, false, false},
  {"adc.w r0, r1, r2", nullptr, false, false},
  {"rsb.w r0, r1, #10", nullptr, false, false},
  {"bic.w r0, r1, #255", nullptr, false, false},
  {"orn r0, r1, r2", nullptr, false, false},
  {"mov r0, r1", nullptr, false, false},
  {"mov r11, lr", "mov r11, r1", false, false},
  {"mov r11, r1", nullptr, false, false},
  {"mov r0, sp", "mov r0, r1", false, false},
  {"movs r0, #200", nullptr, false, false},
  {"mvn.w r0, r1", nullptr, false, false},
  {"movw r0, #4660", nullptr, false, false},
  {"movt r0, #4660", nullptr, false, false},
  {"cmp r0, r1", nullptr, false, false},
  {"cmp.w r0, lr", "cmp.w r0, r1", false, false},
  {"cmp.w r0, r1", nullptr, false, false},
  {"cmp.w sp, r1", "cmp.w r0, r1", false, false},
  {"tst.w r0, #255", nullptr, false, false},
  {"teq.w r0, r1", nullptr, false, false},
  {"lsls r0, r1, #3", nullptr, false, false},
  {"lsl.w r0, r1, r8", nullptr, false, false},
  {"asrs.w r0, r1, r8", nullptr, false, false},
  {"ror.w r0, r1, lr", "ror.w r0, r1, r8", false, false},
  {"ror.w r0, r1, r8", nullptr, false, false},
  {"rrx r0, r1", nullptr, false, false},
  {"sub sp, #8;add sp, #8", "subs r0, #8;adds r0, #8", false, false},
  {"subs r0, #8;adds r0, #8", nullptr, false, false},
  {"it eq;moveq r0, r1", nullptr, false, false},
  {"ite ne;movne r0, r1;moveq r0, r2", nullptr, false, false},
  // Multiplies and divides.
  {"mul r0, r1, r2", nullptr, false, false},
  {"muls r0, r1", nullptr, false, false},
  {"mla r0, r1, r2, r3", nullptr, false, false},
  {"mls r0, r1, r2, r3", nullptr, false, false},
  {"mul r0, r1, lr", "mul r0, r1, r2", false, false},
  {"umull r0, r1, r2, r3", nullptr, false, false},
  {"smull r0, r1, r2, r3", nullptr, false, false},
  {"umlal r0, r1, r2, r3", nullptr, false, false},
  {"smlal r0, r1, r2, r3", nullptr, false, false},
  {"umaal r0, r1, r2, r3", nullptr, false, false},
  {"sdiv r0, r1, r4", nullptr, false, false},
  {"udiv r0, r1, r4", nullptr, false, false},
  {"udiv r0, r1, lr", "udiv r0, r1, r4", false, false},
  // Bits, bytes, extends.
  {"clz r0, r1", nullptr, false, false},
  {"rbit r0, r1", nullptr, false, false},
  {"rev r0, r1", nullptr, false, false},
  {"rev.w r0, r1", nullptr, false, false},
  {"rev16 r0, r1", nullptr, false, false},
  {"revsh r0, r1", nullptr, false, false},
  {"rev r0, lr", "rev.w r0, r1", false, false},
  {"sxtb r0, r1", nullptr, false, false},
  {"uxth.w r0, r1, ror #8", nullptr, false, false},
  {"sxtab r0, r1, r2", nullptr, false, false},
  {"uxtah r0, r1, r2, ror #16", nullptr, false, false},
  {"ubfx r0, r1, #3, #9", nullptr, false, false},
  {"sbfx r0, r1, #3, #9", nullptr, false, false},
  {"bfi r0, r1, #4, #8", nullptr, false, false},
  {"bfc r0, #4, #8", nullptr, false, false},
  {"ubfx r0, lr, #1, #9", "ubfx r0, r1, #3, #9", false, false},
  // DSP multiplies.
  {"smulbb r0, r1, r2", nullptr, false, false},
  {"smultt r0, r1, r2", nullptr, false, false},
  {"smlabb r0, r1, r2, r3", nullptr, false, false},
  {"smulwb r0, r1, r2", nullptr, false, false},
  {"smlawt r0, r1, r2, r3", nullptr, false, false},
  {"smlalbb r0, r1, r2, r3", nullptr, false, false},
  {"smuad r0, r1, r2", nullptr, false, false},
  {"smuadx r0, r1, r2", nullptr, false, false},
  {"smusd r0, r1, r2", nullptr, false, false},
  {"smlad r0, r1, r2, r3", nullptr, false, false},
  {"smlsd r0, r1, r2, r3", nullptr, false, false},
  {"smlald r0, r1, r2, r3", nullptr, false, false},
  {"smlsld r0, r1, r2, r3", nullptr, false, false},
  {"smmul r0, r1, r2", nullptr, false, false},
  {"smmulr r0, r1, r2", nullptr, false, false},
  {"smmla r0, r1, r2, r3", nullptr, false, false},
  {"smmls r0, r1, r2, r3", nullptr, false, false},
  {"smlabb r0, r1, lr, r3", "smlabb r0, r1, r2, r3", false, false},
  // SIMD adds and subtracts.
  {"sadd16 r0, r1, r2", nullptr, false, false},  {"ssub16 r0, r1, r2", nullptr, false, false},
  {"sadd8 r0, r1, r2", nullptr, false, false},   {"ssub8 r0, r1, r2", nullptr, false, false},
  {"sasx r0, r1, r2", nullptr, false, false},    {"ssax r0, r1, r2", nullptr, false, false},
  {"qadd16 r0, r1, r2", nullptr, false, false},  {"qsub16 r0, r1, r2", nullptr, false, false},
  {"qadd8 r0, r1, r2", nullptr, false, false},   {"qsub8 r0, r1, r2", nullptr, false, false},
  {"qasx r0, r1, r2", nullptr, false, false},    {"qsax r0, r1, r2", nullptr, false, false},
  {"shadd16 r0, r1, r2", nullptr, false, false}, {"shsub16 r0, r1, r2", nullptr, false, false},
  {"shadd8 r0, r1, r2", nullptr, false, false},  {"shsub8 r0, r1, r2", nullptr, false, false},
  {"shasx r0, r1, r2", nullptr, false, false},   {"shsax r0, r1, r2", nullptr, false, false},
  {"uadd16 r0, r1, r2", nullptr, false, false},  {"usub16 r0, r1, r2", nullptr, false, false},
  {"uadd8 r0, r1, r2", nullptr, false, false},   {"usub8 r0, r1, r2", nullptr, false, false},
  {"uasx r0, r1, r2", nullptr, false, false},    {"usax r0, r1, r2", nullptr, false, false},
  {"uqadd16 r0, r1, r2", nullptr, false, false}, {"uqsub16 r0, r1, r2", nullptr, false, false},
  {"uqadd8 r0, r1, r2", nullptr, false, false},  {"uqsub8 r0, r1, r2", nullptr, false, false},
  {"uqasx r0, r1, r2", nullptr, false, false},   {"uqsax r0, r1, r2", nullptr, false, false},
  {"uhadd16 r0, r1, r2", nullptr, false, false}, {"uhsub16 r0, r1, r2", nullptr, false, false},
  {"uhadd8 r0, r1, r2", nullptr, false, false},  {"uhsub8 r0, r1, r2", nullptr, false, false},
  {"uhasx r0, r1, r2", nullptr, false, false},   {"uhsax r0, r1, r2", nullptr, false, false},
  {"uadd8 r0, lr, r1", "uadd8 r0, r1, r2", false, false},
  // Saturation, packing, selection.
  {"qadd r0, r1, r2", nullptr, false, false},
  {"qsub r0, r1, r2", nullptr, false, false},
  {"qdadd r0, r1, r2", nullptr, false, false},
  {"qdsub r0, r1, r2", nullptr, false, false},
  {"qadd r0, lr, r1", "qadd r0, r1, r2", false, false},
  {"ssat r0, #16, r1, lsl #3", nullptr, false, false},
  {"ssat r0, #8, r1, asr #4", nullptr, false, false},
  {"usat r0, #8, r1", nullptr, false, false},
  {"ssat r0, #16, lr", "ssat r0, #16, r1, lsl #3", false, false},
  {"ssat16 r0, #8, r1", nullptr, false, false},
  {"usat16 r0, #8, r1", nullptr, false, false},
  {"pkhbt r0, r1, r2, lsl #16", nullptr, false, false},
  {"pkhtb r0, r1, r2, asr #16", nullptr, false, false},
  {"pkhbt r0, r1, lr, lsl #16", "pkhbt r0, r1, r2, lsl #16", false, false},
  {"sel r0, r1, r2", nullptr, false, false},
  {"usad8 r0, r1, r2", nullptr, false, false},
  {"usada8 r0, r1, r2, r3", nullptr, false, false},
  {"sxtb16 r0, r1", nullptr, false, false},
  {"uxtb16 r0, r1, ror #8", nullptr, false, false},
  {"sxtab16 r0, r1, r2", nullptr, false, false},
  {"uxtab16 r0, r1, r2", nullptr, false, false},
  // Loads and stores.
  {"ldr r0, [r5, #4]", nullptr, false, false},
  {"ldr r0, [r5, r4]", nullptr, false, false},
  {"ldr.w r0, [r9, #8]", nullptr, false, false},
  {"ldr.w r0, [r9, #-8]", nullptr, false, false},
  {"ldr r0, [sp, #8]", "ldr r0, [r5, #4]", false, false},
  {"str r0, [sp, #8]", "str r0, [r5, #4]", false, false},
  {"str r0, [r5, #4]", nullptr, false, false},
  {"ldrb r0, [r5, #3]", nullptr, false, false},
  {"ldrh r0, [r5, #2]", nullptr, false, false},
  {"ldrsb.w r0, [r9, #1]", nullptr, false, false},
  {"ldrsh r0, [r5, r4]", nullptr, false, false},
  {"strb r0, [r5, #3]", nullptr, false, false},
  {"strh r0, [r5, #2]", nullptr, false, false},
  {"ldr.w r6, [r9, r4, lsl #2]", nullptr, false, false},
  {"ldr.w r6, [r9, lr, lsl #2]", "ldr.w r6, [r9, r4, lsl #2]", false, false},
  {"ldrb.w r6, [r9, r4]", nullptr, false, false},
  {"ldrb.w r6, [r9, lr]", "ldrb.w r6, [r9, r4]", false, false},
  {"ldrsh.w r6, [r9, r4, lsl #1]", nullptr, false, false},
  {"ldrsh.w r6, [r9, lr, lsl #1]", "ldrsh.w r6, [r9, r4, lsl #1]", false, false},
  {"str.w r6, [r9, r4, lsl #2]", nullptr, false, false},
  {"str.w r6, [r9, lr, lsl #2]", "str.w r6, [r9, r4, lsl #2]", false, false},
  {"strh.w r6, [r9, r4, lsl #1]", nullptr, false, false},
  {"strh.w r6, [r9, lr, lsl #1]", "strh.w r6, [r9, r4, lsl #1]", false, false},
  {"ldr.w r0, [r9, #4]!;ldr.w r0, [r9, #-4]!", nullptr, false, false},
  {"ldr.w r0, [r9], #4;ldr.w r0, [r9], #-4", nullptr, false, false},
  {"ldr r0, =0x12345678", nullptr, false, false},
  {"ldrd r0, r1, [r9, #8]", nullptr, false, false},
  {"strd r0, r1, [r9, #8]", nullptr, false, false},
  {"ldrd r0, lr, [r9, #8]", "ldrd r0, r1, [r9, #8]", false, false},
  {"strd r0, lr, [r9, #8]", "strd r0, r1, [r9, #8]", false, false},
  {"ldmdb r9, {r0, r1}", nullptr, false, false},
  {"ldm r5, {r0, r1, r2}", nullptr, false, false},
  {"stm.w r9, {r0, r1, r2}", nullptr, false, false},
  {"push {r0, r1};pop {r0, r1}", nullptr, false, false},
  {"push {r0, lr};pop {r0, lr}", "push {r0, r1};pop {r0, r1}", false, false},
  {"ldrex r0, [r9];strex r1, r0, [r9]", nullptr, false, false},
  {"ldrex r0, [r9, #8];strex r1, r0, [r9, #8]", "ldrex r0, [r9];strex r1, r0, [r9]", false, false},
  {"ldrexb r0, [r9];strexb r1, r0, [r9]", "ldrex r0, [r9];strex r1, r0, [r9]", false, false},
  {"ldrexh r0, [r9];strexh r1, r0, [r9]", "ldrex r0, [r9];strex r1, r0, [r9]", false, false},
  {"strex r1, r0, [r9]", "str.w r6, [r9, r4, lsl #2]", false, false},
  {"ldrt r0, [r9, #4]", "ldr.w r0, [r9, #8]", false, false},
  {"strbt r0, [r9, #4]", "strb r0, [r5, #3]", false, false},
  {"ldrex r0, [r9]", "ldr.w r0, [r9, #8]", false, false},
  {"pld [r9]", nullptr, false, false},
  // Calls and returns.
  {"bx lr", nullptr, true, false},
  {"push {lr};pop {pc}", nullptr, true, false},
  {"str.w lr, [sp, #-4]!;ldr.w pc, [sp], #4", "push {lr};pop {pc}", true, false},
  {"push {r4, lr};pop {r4, pc}", nullptr, true, false},
  {"push.w {r4, r5, r6, lr};pop.w {r4, r5, r6, pc}", "push {r4, lr};pop {r4, pc}", true, false},
  {"mov pc, lr", "bx lr", true, false},
  // Hints, barriers, the status word.
  {"nop", nullptr, false, false},
  {"nop.w", nullptr, false, false},
  {"dmb", nullptr, false, false},
  {"dsb", nullptr, false, false},
  {"isb", nullptr, false, false},
  {"mrs r0, apsr", nullptr, false, false},
  {"msr APSR_nzcvq, r7", nullptr, false, false},
  {"msr APSR_g, r7", nullptr, false, false},
  // The FP unit.
  {"vadd.f32 s0, s1, s2", nullptr, false, true},
  {"vmul.f32 s0, s1, s2", nullptr, false, true},
  {"vsub.f32 s0, s1, s2", "vadd.f32 s0, s1, s2", false, true},
  {"vnmul.f32 s0, s1, s2", "vmul.f32 s0, s1, s2", false, true},
  {"vmla.f32 s0, s1, s2", nullptr, false, true},
  {"vfma.f32 s0, s1, s2", nullptr, false, true},
  {"vdiv.f32 s0, s1, s2", nullptr, false, true},
  {"vsqrt.f32 s0, s1", nullptr, false, true},
  {"vcvt.s32.f32 s0, s1", nullptr, false, true},
  {"vcvt.f32.s32 s0, s1", nullptr, false, true},
  {"vcmp.f32 s1, s2;vmrs APSR_nzcv, fpscr", nullptr, false, true},
  {"vmov r0, s1", nullptr, false, true},
  {"vmov s0, r1", nullptr, false, true},
  {"vmov lr, s1", "vmov r0, s1", false, true},
  {"vmov s0, lr", "vmov s0, r1", false, true},
  {"vmov.f32 s0, #1.5", nullptr, false, true},
  {"vldr s0, [r9, #8]", nullptr, false, true},
  {"vstr s0, [r9, #8]", nullptr, false, true},
  {"vpush {s16-s17};vpop {s16-s17}", nullptr, false, true},
  {"vmrs r0, fpscr", nullptr, false, true},
  // Its double precision (the Cortex-M7's), on d5 = 1.5 and d6 = 2.5 into d4.
  {"vadd.f64 d4, d5, d6", nullptr, false, true},
  {"vmul.f64 d4, d5, d6", nullptr, false, true},
  {"vsub.f64 d4, d5, d6", "vadd.f64 d4, d5, d6", false, true},
  {"vfma.f64 d4, d5, d6", nullptr, false, true},
  {"vdiv.f64 d4, d5, d6", nullptr, false, true},
  {"vsqrt.f64 d4, d5", nullptr, false, true},
  {"vcvt.f64.f32 d4, s2", nullptr, false, true},
  {"vcvt.f32.f64 s8, d5", nullptr, false, true},
  {"vcvt.s32.f64 s8, d5", nullptr, false, true},
  {"vcvt.f64.s32 d4, s2", nullptr, false, true},
  {"vcmp.f64 d5, d6;vmrs APSR_nzcv, fpscr", nullptr, false, true},
  {"vmov.f64 d4, d5", nullptr, false, true},
  {"vmov.f64 d4, #1.5", nullptr, false, true},
  {"vmov r0, r1, d5", nullptr, false, true},
  {"vmov d4, r1, r2", nullptr, false, true},
  {"vmov r0, lr, d5", "vmov r0, r1, d5", false, true},
  {"vmov r0, r1, s10, s11", nullptr, false, true},
  {"vmov s8, s9, r1, r2", nullptr, false, true},
  {"vldr d4, [r9, #8]", nullptr, false, true},
  {"vstr d4, [r9, #8]", nullptr, false, true},
  {"vldr d4, [pc, #0]", "vldr d4, [r9, #8]", false, true},
  {"vpush {d8-d9};vpop {d8-d9}", nullptr, false, true},
  {"vselge.f64 d4, d5, d6", nullptr, false, true},
  {"vmaxnm.f64 d4, d5, d6", nullptr, false, true},
  {"vrinta.f64 d4, d5", nullptr, false, true},
  {"vcvta.s32.f64 s8, d5", nullptr, false, true},
};

std::vector<std::string> splitForm(const char *text)
{
  std::vector<std::string> lines;
  std::string t = text;
  for (size_t at = 0;;) {
    const size_t semi = t.find(';', at);
    lines.push_back(t.substr(at, semi == std::string::npos ? std::string::npos : semi - at));
    if (semi == std::string::npos)
      return lines;
    at = semi + 1;
  }
}

// The forms' program: a table (SP, reset at the set-up, then per row the
// loop, the key instructions' start and end), the set-up (the FP unit
// enabled, s0-s2 numbers whose sums and products are normal) and each row's loop of 8 copies (or 8 calls) and SUBS/BNE on
// r12, ending at BKPT 0xAB.
std::string formsAssembly()
{
  std::ostringstream s;
  const size_t count = sizeof kFormRows / sizeof *kFormRows;
  s << "  .syntax unified\n  .cpu cortex-m7\n  .fpu fpv5-d16\n  .thumb\n  .text\n  .balign 4\n";
  s << "  .word 0x20040000\n  .word setup + 1\n";
  for (size_t i = 0; i < count; ++i)
    s << "  .word loop_" << i << ", key_" << i << ", keyEnd_" << i << "\n";
  s << "  .thumb_func\nsetup:\n  ldr r0, =0xE000ED88\n  ldr r1, =0x00F00000\n  str r1, [r0]\n  dsb\n  isb\n"
       "  vmov.f32 s0, #1.0\n  vmov.f32 s1, #1.5\n  vmov.f32 s2, #2.5\n  vmov.f64 d5, #1.5\n  vmov.f64 d6, #2.5\n"
       "  bkpt 0xab\n  .ltorg\n";
  for (size_t i = 0; i < count; ++i) {
    const FormRow &row = kFormRows[i];
    const std::vector<std::string> lines = splitForm(row.text);
    s << "  .balign 4\nloop_" << i << ":\n";
    for (int k = 0; k < 8; ++k) {
      if (!row.function && k == 0)
        s << "key_" << i << ":\n";
      if (row.function)
        s << "  bl function_" << i << "\n";
      else
        for (const std::string &line : lines)
          s << "  " << line << "\n";
      if (!row.function && k == 0)
        s << "keyEnd_" << i << ":\n";
    }
    s << "  subs r12, r12, #1\n  bne loop_" << i << "\n  bkpt 0xab\n";
    if (row.function) {
      s << "  .thumb_func\nfunction_" << i << ":\nkey_" << i << ":\n";
      for (const std::string &line : lines)
        s << "  " << line << "\n";
      s << "keyEnd_" << i << ":\n";
    }
    s << "  .ltorg\n";
  }
  return s.str();
}

// Builds the forms' program (binary image) in a directory of its own.
bool buildForms(std::string &image, std::string &error)
{
  char pattern[] = "/tmp/simbench-forms-XXXXXX";
  const char *dir = mkdtemp(pattern);
  if (!dir) {
    error = "cannot make a temporary directory";
    return false;
  }
  const std::string base = std::string(dir) + "/forms";
  {
    std::ofstream out(base + ".S");
    out << formsAssembly();
  }
  const std::string command = std::string(SIMBENCH_GCC_PATH) + " -mcpu=cortex-m7 -mthumb -nostdlib -nostartfiles" +
                              " -Wl,-Ttext=0 -Wl,-e,0 -o " + base + ".elf " + base + ".S > " + base + ".log 2>&1 && " +
                              SIMBENCH_OBJCOPY_PATH + " -O binary " + base + ".elf " + base + ".bin >> " + base +
                              ".log 2>&1";
  const int status = std::system(command.c_str());
  image = readFile(base + ".bin");
  if (status != 0 || image.empty())
    error = "the forms' program did not build:\n" + readFile(base + ".log");
  for (const char *suffix : {".S", ".elf", ".bin", ".log"})
    std::remove((base + suffix).c_str());
  rmdir(dir);
  return error.empty();
}

uint32_t wordAt(const std::string &image, uint32_t at)
{
  uint32_t w = 0;
  if (at + 4 <= image.size())
    std::memcpy(&w, image.data() + at, 4);
  return w;
}

// The path of the key instructions at [from, to): "interpreted" when one
// has no compiled form, "calls out" when one's code calls the machine's
// operation, else "compiled".
std::string formPath(const std::string &image, uint32_t from, uint32_t to)
{
  CM3InstructionClassifier classifier(v7EM, 17);
  std::string path = "compiled";
  for (uint32_t at = from; at + 2 <= to;) {
    uint16_t first = 0, second = 0;
    std::memcpy(&first, image.data() + at, 2);
    if (at + 4 <= image.size())
      std::memcpy(&second, image.data() + at + 2, 2);
    CM3BlockCompiler::Block block{};
    CM3BlockCompiler::BlockEntry &e = block.entries[0];
    classifier.classify(first, second, e.d);
    e.address = at;
    e.next = at + e.d.size;
    block.start = at;
    block.count = 1;
    if (e.d.operation == CM3DecodedInstruction::decode16 || e.d.operation == CM3DecodedInstruction::decode32 ||
        !CM3BlockCompiler::compilable(block))
      return "interpreted";
    if (!CM3BlockCompiler::madeInLine(e.d))
      path = "calls out";
    at += e.d.size;
  }
  return path;
}

// Runs every row of the forms' table (runs times each, the best time) and
// prints its path, its rate and the rate of its reference row beside it.
int forms(int runs, const std::string &filter)
{
  std::string image, error;
  if (!buildForms(image, error)) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return 1;
  }
  ARMSimulatorMemoryRegions plugin;
  const char *const parameter[] = {"ROM", "0x0", "0x40000", "RAM", "0x20000000", "0x40000"};
  if (!plugin.initialise(1, 6, parameter) ||
      !plugin.writeBytes(0, (uint32_t)image.size(), (const uint8_t *)image.data())) {
    std::fprintf(stderr, "error: cannot set up the simulated memory\n");
    return 1;
  }
  SimulatorFlatMemory &memory = *plugin.flatMemory();
  // (A Cortex-M7: its unit has double precision and FPv5's operations.)
  CM3BaseSimulator machine(&plugin, v7EM, 18, true);
  machine.setDecodedInstructionCache(true);
  machine.setBlockCompiler(true);
  machine.reset();
  uint32_t *r = machine.registerFile.values;
  // Runs from the machine's PC to a BKPT 0xAB; false (message) otherwise.
  const auto runToBreakpoint = [&](std::string &message) {
    machine.running = 1;
    runWhileRunning(machine);
    uint32_t instruction = 0;
    if (!memory.readHalfword(r[15], instruction) || instruction != 0xBEAB) {
      char at[32];
      std::snprintf(at, sizeof at, "stopped at 0x%08x: ", r[15]);
      message = std::string(at) + machine.message;
      return false;
    }
    return true;
  };
  std::string message;
  if (!runToBreakpoint(message)) {
    std::fprintf(stderr, "error: the set-up %s\n", message.c_str());
    return 1;
  }
  const size_t count = sizeof kFormRows / sizeof *kFormRows;
  const uint32_t iterations = 500000;
  struct Result
  {
    double rate = 0;
    std::string path, failure;
  };
  std::vector<Result> results(count);
  // The rows to run: those whose text holds the filter, and their
  // references.
  std::vector<bool> wanted(count, filter.empty());
  wanted[0] = true; // (the plain ADD.W row, which rows without a reference stand beside)
  for (size_t i = 0; i < count; ++i)
    if (std::strstr(kFormRows[i].text, filter.c_str())) {
      wanted[i] = true;
      const char *reference = kFormRows[i].reference ? kFormRows[i].reference : kBaseline;
      for (size_t k = 0; k < count; ++k)
        if (!std::strcmp(kFormRows[k].text, reference))
          wanted[k] = true;
    }
  for (size_t i = 0; i < count; ++i) {
    if (!wanted[i])
      continue;
    const uint32_t loop = wordAt(image, 8 + 12 * uint32_t(i)), key = wordAt(image, 12 + 12 * uint32_t(i)),
                   keyEnd = wordAt(image, 16 + 12 * uint32_t(i));
    results[i].path = formPath(image, key, keyEnd);
    double best = 0;
    for (int run = 0; run < runs && results[i].failure.empty(); ++run) {
      static const uint32_t kStart[16] = {0x12345678, 0x9ABCDEF0, 0x0F0F1234, 0x80000001, 4,
                                          0x20002000, 0x7FFF8000, 0x00FF00FF, 5,          0x20001000,
                                          0x20003000, 0x13579BDF, 0,          0x2003F000, 4, 0};
      for (int k = 0; k < 15; ++k)
        r[k] = kStart[k];
      r[12] = iterations;
      r[15] = loop;
      const uint64_t before = machine.cycleCount;
      const auto start = std::chrono::steady_clock::now();
      if (!runToBreakpoint(results[i].failure))
        break;
      const double s = seconds(start);
      const double rate = double(machine.cycleCount - before) / s / 1e6;
      best = std::max(best, rate);
    }
    results[i].rate = best;
  }
  std::printf("instruction forms: the loop of 8 copies (or 8 calls) and SUBS/BNE, %u rounds, best of %d runs on a "
              "Cortex-M4F; M instructions/s beside the row of the same form with r0-r12 operands (or ADD.W)\n",
              iterations, runs);
  std::printf("  %-46s %-12s %10s  %-34s %10s %7s\n", "form", "path", "M instr/s", "beside", "M instr/s", "ratio");
  int slow = 0, interpreted = 0;
  for (size_t i = 0; i < count; ++i) {
    if (!wanted[i])
      continue;
    const FormRow &row = kFormRows[i];
    const char *reference = row.reference ? row.reference : kBaseline;
    size_t ref = 0;
    while (ref < count && std::strcmp(kFormRows[ref].text, reference) != 0)
      ++ref;
    if (!results[i].failure.empty()) {
      std::printf("  %-46s %-12s %s\n", row.text, results[i].path.c_str(), results[i].failure.c_str());
      continue;
    }
    const double beside = ref < count ? results[ref].rate : 0;
    const double ratio = beside > 0 ? results[i].rate / beside : 0;
    std::printf("  %-46s %-12s %10.1f  %-34s %10.1f %7.2f\n", row.text, results[i].path.c_str(), results[i].rate,
                reference, beside, ratio);
    if (results[i].path == "interpreted")
      ++interpreted;
    if (row.reference && ratio < 0.7)
      ++slow;
  }
  std::printf("  %d forms interpreted; %d forms with LR, SP or PC operands below 0.7 of their r0-r12 form\n",
              interpreted, slow);
  return 0;
}

} // namespace

int main(int argc, char **argv)
{
  // The plug-in is the build tree's installed one: that installation is
  // this program's, so the simulator target trusts the plug-in there.
  initInstallDirectories(SIMBENCH_PLUGIN, 1);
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
    std::printf("%llu instructions in %.5f s; result %s", (unsigned long long)run.instructions, run.seconds,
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
    std::printf("%llu instructions in %.5f s; result %s", (unsigned long long)run.instructions, run.seconds,
                run.output.c_str());
    return 0;
  }
  // --table: the table of programs only.
  if (option == "--table")
    return table(5);
  // --forms [TEXT]: the table of instruction forms, their paths and rates
  // (with TEXT: the rows whose instruction holds it, and their references).
  if (option == "--forms")
    return forms(5, argc > 2 ? argv[2] : "");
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
