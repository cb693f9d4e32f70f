// The stack computer on real ARM-state programs built without call-frame
// information: the machine runs the program, and at every instruction of a
// function that a scan from the function's start reaches, the caller's SP
// and return address that the scan gives equal the SP and LR the function
// was entered with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "ARMBaseSimulator.h"
#include "ARMStackComputer.h"
#include "JumpTestTarget.h"
#include "SimulatorProgramRunner.h"
#include "SteppedCortexMProgram.h"
#include "SimulatorTestMemory.h"

using namespace simtest;

namespace {

struct Function
{
  uint32_t start, end;
  std::string name;
};

// The program's functions from arm-none-eabi-nm (start, size, name).
std::vector<Function> functionsOf(const std::string &elf)
{
  std::string nm = ARMISA_OBJDUMP;
  const size_t at = nm.rfind("objdump");
  if (at == std::string::npos)
    return {};
  nm.replace(at, 7, "nm");
  int status = 0;
  const std::string listing = runCommand(shellWord(nm) + " -S --defined-only " + shellWord(elf), status);
  std::vector<Function> functions;
  for (const std::string &line : splitLines(listing)) {
    std::istringstream in(line);
    std::string address, size, kind, name;
    if (!(in >> address >> size >> kind >> name) || (kind != "T" && kind != "t"))
      continue;
    const uint32_t start = uint32_t(std::stoul(address, nullptr, 16));
    functions.push_back({start, start + uint32_t(std::stoul(size, nullptr, 16)), name});
  }
  return functions;
}

struct Frame
{
  const Function *function;
  uint32_t sp, lr;
};

struct Scan
{
  bool reached = false; // no change of flow and no mode change before the PC
  uint32_t callerSP = 0, returnAddress = 0;
  int32_t stackDelta = 0;
  bool fromStack = false; // the return address was read from the saved slot
};

// The debugger's scan from the function's start up to the PC.
Scan scanTo(TargetInterface &target, SimulatorFlatMemory &memory, ARMRegisters &registers, uint32_t start)
{
  ARMStackComputer computer(&target);
  computer.linkRegisterOffset = 0;
  computer.stackDelta = 0;
  computer.modeChanged = 0;
  const uint32_t pc = registers.values[15];
  Scan s;
  for (uint32_t address = start; address < pc; address += 4) {
    uint32_t word = 0;
    memory.readWord(address, word);
    bool pcWritten = false, pending = false;
    uint32_t to = 0;
    int state = 0;
    const bool flow =
        computer.calculateJump(&registers, address, word, address == start, true, pcWritten, to, state, pending);
    if (flow || computer.modeChanged)
      return s;
  }
  s.reached = true;
  s.stackDelta = computer.stackDelta;
  const uint32_t sp = registers.values[13];
  s.callerSP = sp - uint32_t(computer.stackDelta);
  s.fromStack = computer.linkRegisterOffset != 0;
  if (s.fromStack)
    memory.readWord(s.callerSP + uint32_t(computer.linkRegisterOffset), s.returnAddress);
  else
    s.returnAddress = registers.values[14];
  return s;
}

struct Program
{
  const char *name;
  int architecture;
  int coreType;
};

void PrintTo(const Program &p, std::ostream *out)
{
  *out << p.name;
}

// Every program built without call-frame information: the ARM test
// program and the frame shapes, for an ARMv4T and an ARMv5TE core, at -O0,
// -O2 and -Os.
std::vector<Program> programs()
{
  static std::vector<std::string> names;
  std::vector<Program> list;
  if (names.empty())
    for (const char *source : {"arm_tests", "stack_frames"})
      for (const char *core : {"arm7tdmi", "arm926ejs"})
        for (const char *level : {"O0", "O2", "Os"})
          names.push_back(std::string(source) + "_" + core + "_nocfi_" + level);
  for (const std::string &name : names) {
    const bool v5 = name.find("arm926ejs") != std::string::npos;
    list.push_back({name.c_str(), v5 ? v5TE : v4T, v5 ? 8 : 1});
  }
  return list;
}

class StackComputerProgramTest : public ::testing::TestWithParam<Program>
{
};

TEST_P(StackComputerProgramTest, ScansGiveTheEntryFrame)
{
  const Program &p = GetParam();
  const std::string elf = std::string(ARMISA_PROGRAMS_DIR) + "/" + p.name + ".elf";
  const std::string image = readFile(std::string(ARMISA_PROGRAMS_DIR) + "/" + p.name + ".bin");
  ASSERT_FALSE(image.empty());
  int status = 0;
  // Built without call-frame information.
  EXPECT_EQ(runCommand("arm-none-eabi-readelf -S " + shellWord(elf), status).find(".debug_frame"), std::string::npos);
  const std::vector<Function> functions = functionsOf(elf);
  ASSERT_GT(functions.size(), 5u);
  auto functionAt = [&](uint32_t pc) -> const Function * {
    for (const Function &f : functions)
      if (pc >= f.start && pc < f.end)
        return &f;
    return nullptr;
  };

  SimulatorTestMemory memory;
  loadARMProgram(memory, image);
  ARMBaseSimulator machine(memory.plugin(), p.architecture, p.coreType);
  startARMProgram(machine);
  uint32_t *r = machine.registerFile.values;
  FlatTarget target(memory.operator->());

  std::vector<Frame> frames;
  uint64_t checked = 0, checkedMoved = 0, checkedSaved = 0, checkedSingleLR = 0;
  std::string firstMismatch;
  uint64_t mismatches = 0;
  std::vector<std::string> entered;
  bool exited = false;
  uint32_t previous = 0;
  for (uint64_t i = 0; i < 20000000 && !exited; ++i) {
    const uint32_t pc = r[15];
    const Function *f = functionAt(pc);
    if (f && pc == f->start && (r[14] == previous + 4 || !functionAt(previous) || functionAt(previous) != f)) {
      frames.push_back({f, r[13], r[14]});
      if (std::find(entered.begin(), entered.end(), f->name) == entered.end())
        entered.push_back(f->name);
    }
    // ARM-state code (the Thumb parts of the programs are left out).
    if (!frames.empty() && f == frames.back().function && !(r[16] & 0x20)) {
      const Scan s = scanTo(target, *memory.operator->(), machine.registerFile, f->start);
      if (s.reached) {
        ++checked;
        if (s.stackDelta)
          ++checkedMoved;
        if (s.fromStack)
          ++checkedSaved;
        // Past gcc's one-register push of LR, str lr, [sp, #-4]!.
        uint32_t first = 0;
        memory->readWord(f->start, first);
        if (first == 0xE52DE004u && pc != f->start)
          ++checkedSingleLR;
        if (s.callerSP != frames.back().sp || s.returnAddress != frames.back().lr) {
          if (!mismatches++) {
            char text[200];
            std::snprintf(text, sizeof text, "%s at 0x%08x: SP 0x%08x (entry 0x%08x), return 0x%08x (entry 0x%08x)",
                          f->name.c_str(), pc, s.callerSP, frames.back().sp, s.returnAddress, frames.back().lr);
            firstMismatch = text;
          }
        }
      }
    }
    previous = pc;
    machine.step();
    if (!machine.running) {
      // The system calls of the test programs: write and exit.
      ASSERT_EQ(machine.stopReason, 1u << 2) << machine.message;
      if (serveARMSystemCall(machine))
        exited = true;
      previous = r[15] - 4;
    }
    while (!frames.empty() && r[15] == frames.back().lr && r[13] == frames.back().sp)
      frames.pop_back();
  }
  ASSERT_TRUE(exited);
  EXPECT_EQ(mismatches, 0u) << firstMismatch;
  EXPECT_GT(entered.size(), 5u);
  EXPECT_GT(checkedMoved, 100u);
  EXPECT_GT(checkedSaved, 20u);
  EXPECT_GT(checked, checkedMoved);
  if (std::string(p.name).rfind("stack_frames", 0) == 0 && std::string(p.name).find("O0") == std::string::npos)
    EXPECT_GT(checkedSingleLR, 0u);
}

INSTANTIATE_TEST_SUITE_P(Programs, StackComputerProgramTest, ::testing::ValuesIn(programs()),
                         [](const ::testing::TestParamInfo<Program> &info) { return std::string(info.param.name); });

} // namespace
