// ARM register sets: the two numberings, names in and out, the banked view
// of each processor mode, the M-profile stack pointers, the reset preset,
// each set's own numbering beside the process-wide flag, and the mode and
// exception texts.
#include <gtest/gtest.h>

#include "ARMRegisters.h"

namespace {

// Sets the process-wide ARM-state flag for one test and restores it.
class StateFlag
{
public:
  // The old flag is saved before the body changes it. Declare this object ahead of any
  // default-constructed ARMRegisters, because that constructor reads the flag.
  explicit StateFlag(bool armState) : saved(ARMRegisters::armStateFlag()) { ARMRegisters::setARMStateFlag(armState); }
  // Runs at the end of the scope, also when a fatal assertion leaves the test early, so one test's
  // setting cannot leak into the next.
  ~StateFlag() { ARMRegisters::setARMStateFlag(saved); }

private:
  bool saved;
};

TEST(ARMRegisters, NamesAndNumbersWithARMState)
{
  StateFlag flag(true);
  ARMRegisters registers;
  EXPECT_EQ(registers.registerCount(), 40);
  // The position in this list is the index into values[]. After cpsr at 16 come eight FIQ
  // registers, 17 to 24, and then r13, r14 and spsr for each remaining mode, so r13_svc is 17 + 8
  // = 25.
  const char *expected[40] = {"r0",       "r1",      "r2",       "r3",       "r4",      "r5",       "r6",
                              "r7",       "r8",      "r9",       "r10",      "r11",     "r12",      "r13",
                              "r14",      "r15",     "cpsr",     "r8_fiq",   "r9_fiq",  "r10_fiq",  "r11_fiq",
                              "r12_fiq",  "r13_fiq", "r14_fiq",  "spsr_fiq", "r13_svc", "r14_svc",  "spsr_svc",
                              "r13_abt",  "r14_abt", "spsr_abt", "r13_irq",  "r14_irq", "spsr_irq", "r13_und",
                              "r14_und",  "spsr_und", "r13_mon", "r14_mon",  "spsr_mon"};
  for (int i = 0; i < 40; ++i) {
    EXPECT_STREQ(registers.registerName(i), expected[i]);
    EXPECT_EQ(registers.registerNumber(expected[i]), i) << expected[i];
    // Name to number and back again must give the same text, which rules out two registers sharing
    // one name.
    EXPECT_STREQ(registers.registerName(registers.registerNumber(expected[i])), expected[i]);
  }
  // The first index past the end and a negative one both give a printable text, never a null
  // pointer.
  EXPECT_STREQ(registers.registerName(40), "unknown");
  EXPECT_STREQ(registers.registerName(-1), "unknown");
  EXPECT_EQ(registers.registerWidth(), 4);
  EXPECT_EQ(registers.pcNumber(), 15);
}

TEST(ARMRegisters, NamesAndNumbersWithoutARMState)
{
  StateFlag flag(false);
  ARMRegisters registers;
  // The count is 30 although names stop at 19: slots 20 to 29 are part of the set but answer
  // "unknown". That is why the round trip below covers just the first 20.
  EXPECT_EQ(registers.registerCount(), 30);
  EXPECT_STREQ(registers.registerName(16), "xpsr");
  EXPECT_STREQ(registers.registerName(17), "sp_main");
  EXPECT_STREQ(registers.registerName(18), "sp_process");
  EXPECT_STREQ(registers.registerName(19), "cfbp");
  EXPECT_STREQ(registers.registerName(20), "unknown");
  EXPECT_STREQ(registers.registerName(29), "unknown");
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(registers.registerNumber(registers.registerName(i)), i) << i;
}

TEST(ARMRegisters, NameInput)
{
  // Each row gives the number expected with and without ARM state. 40 means "no such register" in
  // both numberings, even where the set has only 30. Case is ignored, but a trailing blank is not
  // trimmed, and null is answered like an unknown name.
  struct Case { const char *name; int withARMState, withoutARMState; } cases[] = {
      {"SP", 13, 13}, {"sp", 13, 13}, {"Lr", 14, 14}, {"PC", 15, 15}, {"R7", 7, 7}, {"r15", 15, 15},
      {"CPSR", 16, 16}, {"xPSR", 16, 16},
      // Each numbering's own names; the other's would name a different
      // register there.
      {"R13_SVC", 25, 40}, {"spsr_und", 36, 40}, {"r8_fiq", 17, 40},
      {"SP_Main", 40, 17}, {"sp_process", 40, 18}, {"CFBP", 40, 19},
      {"foo", 40, 40}, {"", 40, 40}, {"r16", 40, 40}, {"r1 ", 40, 40}, {nullptr, 40, 40}};
  for (bool armState : {true, false}) {
    // Made anew in each pass and before the register set, which picks up its numbering from the
    // flag.
    StateFlag flag(armState);
    ARMRegisters registers;
    for (const Case &c : cases)
      EXPECT_EQ(registers.registerNumber(c.name), armState ? c.withARMState : c.withoutARMState)
          << (c.name ? c.name : "null") << " arm " << armState;
  }
}

TEST(ARMRegisters, BankedViewPerMode)
{
  StateFlag flag(true);
  // The columns are indices into values[] where the mode keeps its r8, r13, r14 and SPSR. User
  // (0x10) and System (0x1F) have no SPSR, written as -1. FIQ (0x11) is the one mode with its own
  // r8 to r12.
  struct Case { uint32_t mode; int r8, r13, r14, spsr; } cases[] = {
      {0x10, 8, 13, 14, -1},  {0x11, 17, 22, 23, 24}, {0x12, 8, 31, 32, 33}, {0x13, 8, 25, 26, 27},
      {0x16, 8, 37, 38, 39},  {0x17, 8, 28, 29, 30},  {0x1B, 8, 34, 35, 36}, {0x1F, 8, 13, 14, -1}};
  for (const Case &c : cases) {
    ARMRegisters registers;
    // Each slot holds 0x1000 plus its own index, so a value read back tells which slot it came
    // from: r13 in mode 0x13 must read 0x1019, slot 25.
    for (int i = 0; i < 40; ++i)
      registers.values[i] = 0x1000u + uint32_t(i);
    // Overwrites the pattern in slot 16, because the mode bits there decide the banking. The flag
    // bits at the top must not disturb it.
    registers.values[16] = 0x60000000u | c.mode;
    EXPECT_EQ(registers.currentMode(), int(c.mode));
    EXPECT_EQ(registers.registerValue(8), 0x1000u + uint32_t(c.r8)) << std::hex << c.mode;
    // r8 to r12 lie next to each other in either bank, so checking both ends is enough: in FIQ
    // mode r12 is slot 17 + 4 = 21.
    EXPECT_EQ(registers.registerValue(12), 0x1000u + uint32_t(c.r8 + 4)) << std::hex << c.mode;
    EXPECT_EQ(registers.registerValue(13), 0x1000u + uint32_t(c.r13)) << std::hex << c.mode;
    EXPECT_EQ(registers.registerValue(14), 0x1000u + uint32_t(c.r14)) << std::hex << c.mode;
    // Logical number 17 stands for the current mode's SPSR and reads as 0 where there is none.
    EXPECT_EQ(registers.registerValue(17), c.spsr < 0 ? 0u : 0x1000u + uint32_t(c.spsr)) << std::hex << c.mode;
    EXPECT_EQ(registers.registerValue(7), 0x1007u);
    EXPECT_EQ(registers.registerValue(15), 0x100Fu);
    EXPECT_EQ(registers.registerValue(16), 0x60000000u | c.mode);
    EXPECT_EQ(registers.registerValue(18), 0u);
    EXPECT_EQ(registers.stackPointer(), 0x1000u + uint32_t(c.r13));
    // Writes go to the same banked copy; SPSR cannot be written this way.
    registers.setRegisterValue(13, 0xAAAA0000u);
    registers.setRegisterValue(9, 0xBBBB0000u);
    // This write is ignored, which the check of values[c.spsr] below confirms by finding the old
    // pattern.
    registers.setRegisterValue(17, 0xCCCC0000u);
    EXPECT_EQ(registers.values[c.r13], 0xAAAA0000u);
    EXPECT_EQ(registers.values[c.r8 + 1], 0xBBBB0000u);
    if (c.spsr >= 0) {
      EXPECT_EQ(registers.values[c.spsr], 0x1000u + uint32_t(c.spsr));
    }
    // In a mode with its own r13, the User copy in slot 13 must not have been touched. In User and
    // System mode slot 13 is the one just written, so there is nothing to check.
    if (c.r13 != 13) {
      EXPECT_EQ(registers.values[13], 0x100Du);
    }
  }
}

TEST(ARMRegisters, MProfileStackPointers)
{
  StateFlag flag(false);
  ARMRegisters registers;
  registers.values[16] = 0x0100001Fu; // the low bits are no mode
  // 0x1F would be System mode in the ARM numbering. An M-profile set reports 16 whatever the low
  // bits hold, since they are the exception number.
  EXPECT_EQ(registers.currentMode(), 16);
  registers.setRegisterValue(13, 0x20001000u);
  EXPECT_EQ(registers.values[13], 0x20001000u);
  // A write to r13 lands in slot 13 and also in the stack pointer that is selected, sp_main while
  // SPSEL is clear. sp_process stays as it was.
  EXPECT_EQ(registers.values[17], 0x20001000u);
  EXPECT_EQ(registers.values[18], 0u);
  // CONTROL is the top byte of this combined register, so its SPSEL bit, bit 1, appears as bit 25.
  // From here on r13 goes with sp_process, and sp_main must keep 0x20001000.
  registers.values[19] = 0x02000000u; // CONTROL.SPSEL
  registers.setRegisterValue(13, 0x20002000u);
  EXPECT_EQ(registers.values[18], 0x20002000u);
  EXPECT_EQ(registers.values[17], 0x20001000u);
  EXPECT_EQ(registers.registerValue(13), 0x20002000u);
  // No banking of r8-r14 and no SPSR.
  registers.values[9] = 9;
  EXPECT_EQ(registers.registerValue(9), 9u);
  EXPECT_EQ(registers.registerValue(17), 0u);
  // Setting a mode does nothing on the M profile; writing the bits would corrupt the exception
  // number in xPSR.
  registers.setMode(0x13);
  EXPECT_EQ(registers.values[16], 0x0100001Fu);
}

// Every logical register in every mode, against the numbering table; the
// same table through the static form that names the mode.
TEST(ARMRegisters, BankedNumberOfEveryLogicalRegister)
{
  // The last two rows, 0x00 and 0x1A, are not valid ARM modes. They must behave like User mode,
  // with no banking and no SPSR.
  struct Mode { uint32_t mode; int r8, r13, spsr; } modes[] = {
      {0x10, 8, 13, -1}, {0x11, 17, 22, 24}, {0x12, 8, 31, 33}, {0x13, 8, 25, 27}, {0x16, 8, 37, 39},
      {0x17, 8, 28, 30}, {0x1B, 8, 34, 36},  {0x1F, 8, 13, -1}, {0x00, 8, 13, -1}, {0x1A, 8, 13, -1}};
  for (const Mode &m : modes) {
    ARMRegisters registers(true);
    registers.values[16] = 0xF0000000u | m.mode;
    // The range runs past both ends, so numbers below 0 and above 17 are checked to give -1 as
    // well.
    for (int r = -2; r <= 19; ++r) {
      // The expectation is worked out from the table row: r14 directly follows r13 in a banked
      // pair, so in mode 0x12 it is 31 + 1 = 32, while in an unbanked mode it stays 14.
      int expected = -1;
      if ((r >= 0 && r <= 7) || r == 15 || r == 16)
        expected = r;
      else if (r >= 8 && r <= 12)
        expected = m.r8 + (r - 8);
      else if (r == 13 || r == 14)
        expected = m.r13 == 13 ? r : m.r13 + (r - 13);
      else if (r == 17)
        expected = m.spsr;
      EXPECT_EQ(registers.bankedNumber(r), expected) << "mode " << std::hex << m.mode << std::dec << " r" << r;
      // Bits above 4:0 of the mode are no part of it.
      EXPECT_EQ(ARMRegisters::bankedNumberInMode(r, int(m.mode | 0xE0)), expected)
          << "mode " << std::hex << m.mode << std::dec << " r" << r;
    }
  }
  // M profile: r0-r15 and xPSR as they are, no SPSR, nothing beyond.
  ARMRegisters registers(false);
  // 0x13 would select the Supervisor bank in the ARM numbering. Here it is an exception number and
  // must not move r13 or r14.
  registers.values[16] = 0x01000013u;
  for (int r = -2; r <= 19; ++r)
    EXPECT_EQ(registers.bankedNumber(r), r >= 0 && r <= 16 ? r : -1) << "r" << r;
}

// A register set keeps the numbering it was made with: the default
// constructor reads the process-wide flag once, the explicit one ignores
// it, and copies carry theirs along.
TEST(ARMRegisters, EachSetKeepsItsOwnNumbering)
{
  StateFlag flag(false);
  // The order of these lines matters: this set reads the flag while it is false, laterFromFlag
  // reads it after it turned true, and the two explicit sets are each made against the flag's
  // current value.
  ARMRegisters fromFlag;
  ARMRegisters armState(true);
  ARMRegisters::setARMStateFlag(true);
  ARMRegisters mProfile(false);
  ARMRegisters laterFromFlag;

  EXPECT_FALSE(fromFlag.hasARMState());
  EXPECT_TRUE(laterFromFlag.hasARMState());
  EXPECT_EQ(fromFlag.registerCount(), 30);
  EXPECT_STREQ(fromFlag.registerName(17), "sp_main");
  EXPECT_EQ(fromFlag.registerNumber("cfbp"), 19);
  EXPECT_EQ(mProfile.registerCount(), 30);
  // The process-wide flag is true at this point, yet the ARM name stays unknown to this set,
  // because the lookup goes by the set's own numbering.
  EXPECT_EQ(mProfile.registerNumber("r13_svc"), 40);
  EXPECT_EQ(armState.registerCount(), 40);
  EXPECT_STREQ(armState.registerName(17), "r8_fiq");

  // Flipping the flag once more must leave the existing sets alone, including the one that took
  // its numbering from the flag.
  ARMRegisters::setARMStateFlag(false);
  EXPECT_EQ(armState.registerCount(), 40);
  EXPECT_EQ(laterFromFlag.registerCount(), 40);

  // Banking, mode, Thumb bit and preset follow the set's numbering.
  armState.values[16] = 0x13;
  // Slot 25 is r13_svc, the register that r13 stands for in mode 0x13.
  armState.values[25] = 0x2500;
  EXPECT_EQ(armState.currentMode(), 0x13);
  EXPECT_EQ(armState.registerValue(13), 0x2500u);
  armState.setMode(0x12);
  EXPECT_EQ(armState.values[16], 0x12u);
  armState.setThumbState(true);
  // Mode 0x12 plus the ARM-state Thumb bit, 0x20. In the M-profile numbering the Thumb bit would
  // be bit 24.
  EXPECT_EQ(armState.values[16], 0x32u);
  EXPECT_TRUE(armState.isThumbState());
  mProfile.values[16] = 0x13;
  EXPECT_EQ(mProfile.currentMode(), 16);
  mProfile.setRegisterValue(13, 0x20000100u);
  EXPECT_EQ(mProfile.values[17], 0x20000100u);
  armState.reset();
  // 0xD3 is Supervisor mode, 0x13, with the IRQ and FIQ mask bits, 0xC0, and the Thumb bit clear.
  EXPECT_EQ(armState.values[16], 0xD3u);
  // The flag is set against the set's own numbering before the reset, so a preset chosen by the
  // flag would show up as 0xD3.
  ARMRegisters::setARMStateFlag(true);
  mProfile.reset();
  EXPECT_EQ(mProfile.values[16], 0x01000000u);
  EXPECT_EQ(mProfile.values[14], 0xFFFFFFFFu);

  ARMRegisters copy(mProfile);
  EXPECT_FALSE(copy.hasARMState());
  EXPECT_EQ(copy.values[14], 0xFFFFFFFFu);
  ARMRegisters assigned(true);
  // Assignment replaces the numbering along with the values, although this set was made with ARM
  // state.
  assigned = mProfile;
  EXPECT_FALSE(assigned.hasARMState());
  EXPECT_EQ(assigned.registerCount(), 30);
  // Switching the numbering of an existing set reinterprets the slots and leaves their values in
  // place.
  assigned.setARMState(true);
  EXPECT_EQ(assigned.registerCount(), 40);
  EXPECT_EQ(assigned.values[14], 0xFFFFFFFFu);
}

TEST(ARMRegisters, ThumbStateAndMode)
{
  {
    StateFlag flag(true);
    ARMRegisters registers;
    EXPECT_EQ(registers.values[16], 0u);
    registers.values[16] = 0xF00000D3u;
    registers.setMode(0x11);
    // Only bits 4:0 are replaced: 0xD3 becomes 0xD1, while the interrupt masks and condition flags
    // stay.
    EXPECT_EQ(registers.values[16], 0xF00000D1u);
    EXPECT_FALSE(registers.isThumbState());
    registers.setThumbState(true);
    EXPECT_EQ(registers.values[16], 0xF00000F1u);
    EXPECT_TRUE(registers.isThumbState());
    registers.setThumbState(false);
    EXPECT_EQ(registers.values[16], 0xF00000D1u);
  }
  {
    StateFlag flag(false);
    ARMRegisters registers;
    // xPSR is still zero here, so the answer comes from the numbering and not from the Thumb bit.
    // Clearing the bit below does not change it either.
    EXPECT_TRUE(registers.isThumbState());
    registers.setThumbState(true);
    EXPECT_EQ(registers.values[16], 0x01000000u);
    registers.setThumbState(false);
    EXPECT_EQ(registers.values[16], 0u);
    EXPECT_TRUE(registers.isThumbState());
  }
}

TEST(ARMRegisters, ResetPresetAndCopies)
{
  for (bool armState : {true, false}) {
    StateFlag flag(armState);
    ARMRegisters registers;
    // Every slot gets a value that reset() would not produce, so a slot left out of the reset or
    // the copy is noticed.
    for (int i = 0; i < 40; ++i)
      registers.values[i] = 0xDEAD0000u + uint32_t(i);
    ARMRegisters copy(registers);
    ARMRegisters assigned;
    assigned = registers;
    for (int i = 0; i < 40; ++i) {
      EXPECT_EQ(copy.values[i], registers.values[i]);
      EXPECT_EQ(assigned.values[i], registers.values[i]);
    }
    registers.reset();
    for (int i = 0; i < 40; ++i) {
      uint32_t expected = 0;
      if (i == 16)
        expected = armState ? 0xD3u : 0x01000000u;
      if (i == 14 && !armState)
        expected = 0xFFFFFFFFu;
      EXPECT_EQ(registers.values[i], expected) << i << " arm " << armState;
    }
    // The copy has its own storage: resetting the source after copying must not reach it.
    EXPECT_EQ(copy.values[5], 0xDEAD0005u);
  }
}

TEST(ARMRegisters, RegisterInterfaceBounds)
{
  // No StateFlag is needed: index 15 is the PC and 40 is out of range in both numberings.
  ARMRegisters registers;
  registers.writeRegister(15, 0x8000);
  EXPECT_EQ(registers.readPC(), 0x8000u);
  registers.writePC(0x8004);
  EXPECT_EQ(registers.readPCAlternate(), 0x8004u);
  registers.writePCAlternate(0x8008);
  EXPECT_EQ(registers.readRegister(15), 0x8008u);
  // Writes outside the set are dropped, and reads out there answer 0 instead of touching memory
  // beyond the array.
  registers.writeRegister(40, 1);
  registers.writeRegister(-1, 1);
  EXPECT_EQ(registers.readRegister(40), 0u);
  EXPECT_EQ(registers.readRegister(-5), 0u);
}

TEST(ARMRegisters, ProcessorModeText)
{
  // The text depends on bits 4:0 alone, so 0x600000D3 is "SVC" and 0xFFFFFFE0 counts as mode 0.
  // Values that name no mode give an empty string.
  struct Case { uint32_t psr; const char *text; } cases[] = {
      {0x10, "User"}, {0x11, "FIQ"}, {0x12, "IRQ"}, {0x600000D3, "SVC"}, {0x16, "Monitor"}, {0x17, "Abort"},
      {0x1B, "Undef"}, {0x1F, "System"}, {0x1A, ""}, {0x03, ""}, {0x00, ""}, {0x14, ""}, {0xFFFFFFE0, ""}};
  for (const Case &c : cases)
    EXPECT_STREQ(processorModeText(c.psr), c.text) << std::hex << c.psr;
}

TEST(ARMRegisters, ExceptionNumberText)
{
  // The exception number is bits 8:0, so 0x200 is still "thread" and the Thumb bit in 0x01000013
  // is ignored. From 16 on the interrupt number is the exception number less 16: 0x13 is 19,
  // giving 3, and the highest, 0x1FF, gives 495.
  struct Case { uint32_t psr; const char *text; } cases[] = {
      {0, "thread"}, {1, "reset"}, {2, "NMI"}, {3, "HardFault"}, {4, "MemManage"}, {5, "BusFault"},
      {6, "UsageFault"}, {7, "RESERVED"}, {9, "RESERVED"}, {10, "RESERVED"}, {11, "SVCall"},
      {12, "Debug Monitor"}, {13, "RESERVED"}, {14, "PendSV"}, {15, "SysTick"},
      {0x01000013, "External Interrupt(3)"}, {0x200, "thread"}, {16, "External Interrupt(0)"},
      {0x1FF, "External Interrupt(495)"}};
  for (const Case &c : cases)
    EXPECT_EQ(exceptionNumberText(c.psr), c.text) << std::hex << c.psr;
}

} // namespace
