/*
 * Keeps a core's registers in one flat array and translates a logical register (r0-r15, CPSR,
 * SPSR) into the word that holds it. There are two ways in: readRegister and writeRegister take
 * raw array numbers, while registerValue and setRegisterValue go through bankedNumber, which in
 * ARM state follows the mode bits of word 16. A change to that word therefore changes which words
 * later logical accesses reach. The per-object numbering flag selects names, banking, Thumb bit
 * and reset values.
 */
#include "ARMRegisters.h"

#include <cstring>
#include <strings.h>

// Register sets built by the default constructor before setARMStateFlag is called get the
// ARM-state numbering.
bool ARMRegisters::processARMState = true;

namespace {

const char *const armStateNames[ARMRegisters::armStateRegisterCount] = {
    "r0",       "r1",       "r2",       "r3",       "r4",       "r5",       "r6",       "r7",
    "r8",       "r9",       "r10",      "r11",      "r12",      "r13",      "r14",      "r15",
    "cpsr",     "r8_fiq",   "r9_fiq",   "r10_fiq",  "r11_fiq",  "r12_fiq",  "r13_fiq",  "r14_fiq",
    "spsr_fiq", "r13_svc",  "r14_svc",  "spsr_svc", "r13_abt",  "r14_abt",  "spsr_abt", "r13_irq",
    "r14_irq",  "spsr_irq", "r13_und",  "r14_und",  "spsr_und", "r13_mon",  "r14_mon",  "spsr_mon"};

const char *const mProfileNames[20] = {"r0",  "r1",  "r2",   "r3",      "r4",         "r5",  "r6",
                                       "r7",  "r8",  "r9",   "r10",     "r11",        "r12", "r13",
                                       "r14", "r15", "xpsr", "sp_main", "sp_process", "cfbp"};

} // namespace

// The flag is read once, here; changing it later leaves existing sets as they are.
ARMRegisters::ARMRegisters() : ARMRegisters(processARMState)
{
}

ARMRegisters::ARMRegisters(bool armState_) : armState(armState_)
{
  // Every value starts defined: a register window opened before the first
  // read of the target shows zeros rather than leftover memory.
  std::memset(values, 0, sizeof values);
}

ARMRegisters::ARMRegisters(const ARMRegisters &other) : TargetRegisterInterface(other), armState(other.armState)
{
  std::memcpy(values, other.values, sizeof values);
}

ARMRegisters &ARMRegisters::operator=(const ARMRegisters &other)
{
  if (this != &other) {
    std::memcpy(values, other.values, sizeof values);
    armState = other.armState;
  }
  return *this;
}

ARMRegisters::~ARMRegisters() = default;

int ARMRegisters::registerCount() const
{
  return armState ? armStateRegisterCount : mProfileRegisterCount;
}

const char *ARMRegisters::registerName(int number) const
{
  if (armState) {
    if (number >= 0 && number < armStateRegisterCount)
      return armStateNames[number];
  } else if (number >= 0 && number < 20) {
    return mProfileNames[number];
  }
  return "unknown";
}

int ARMRegisters::registerNumber(const char *name) const
{
  // The result for a null or unknown name, 40, lies just past the array, so readRegister gives 0
  // for it and writeRegister ignores it.
  if (!name)
    return noRegister;
  if (strcasecmp(name, "sp") == 0)
    return 13;
  if (strcasecmp(name, "lr") == 0)
    return 14;
  if (strcasecmp(name, "pc") == 0)
    return 15;
  if (strcasecmp(name, "cpsr") == 0 || strcasecmp(name, "xpsr") == 0)
    return cpsrNumber;
  // r0-r15 are common; the banked names belong to the ARM-state numbering
  // and the stack-pointer names to the M-profile one, whose numbers would
  // otherwise name a different register.
  for (int i = 0; i < 16; ++i)
    if (strcasecmp(name, armStateNames[i]) == 0)
      return i;
  if (armState) {
    for (int i = 17; i < armStateRegisterCount; ++i)
      if (strcasecmp(name, armStateNames[i]) == 0)
        return i;
  } else {
    for (int i = spMainNumber; i <= cfbpNumber; ++i)
      if (strcasecmp(name, mProfileNames[i]) == 0)
        return i;
  }
  return noRegister;
}

int ARMRegisters::registerWidth() const
{
  return 4;
}

uint32_t ARMRegisters::readPC()
{
  return readRegister(15);
}

void ARMRegisters::writePC(uint32_t value)
{
  writeRegister(15, value);
}

int ARMRegisters::pcNumber() const
{
  return 15;
}

uint32_t ARMRegisters::readPCAlternate()
{
  return readRegister(15);
}

// Follows the current mode, unlike readRegister(13): with CPSR mode 0x13 it returns word 25,
// r13_svc.
uint32_t ARMRegisters::stackPointer() const
{
  return registerValue(13);
}

void ARMRegisters::writePCAlternate(uint32_t value)
{
  writeRegister(15, value);
}

uint32_t ARMRegisters::readRegister(int number)
{
  if (number < 0 || number >= valueCount)
    return 0;
  return values[number];
}

void ARMRegisters::writeRegister(int number, uint32_t value)
{
  if (number < 0 || number >= valueCount)
    return;
  values[number] = value;
}

int ARMRegisters::bankedNumberInMode(int r, int mode)
{
  if (r < 0 || r > 17)
    return -1;
  // These have a single copy shared by all modes.
  if (r <= 7 || r == 15 || r == 16)
    return r;
  // r13, r14 and the SPSR of a banked mode are three consecutive words
  // (FIQ's follow its r8-r12).
  int base;
  switch (mode & 0x1F) {
  case 0x11:
    // FIQ alone banks r8-r12, in words 17-21: r8 gives 8 + 9 = 17.
    if (r <= 12)
      return r + 9;
    base = 22;
    break;
  case 0x12: base = 31; break;
  case 0x13: base = 25; break;
  case 0x16: base = 37; break;
  case 0x17: base = 28; break;
  case 0x1B: base = 34; break;
  // A zeroed CPSR has mode bits 0 and lands here, so a new set uses the unbanked words.
  default: return r == 17 ? -1 : r; // User, System and the unused values
  }
  if (r <= 12)
    return r;
  // Example for SVC, base 25: r13 gives 25, r14 gives 26 and the SPSR 27.
  return r == 17 ? base + 2 : base + (r - 13);
}

int ARMRegisters::bankedNumber(int r) const
{
  if (armState)
    return bankedNumberInMode(r, currentMode());
  // M profile: no banked copies of r8-r14 and no SPSR.
  return r >= 0 && r <= 16 ? r : -1;
}

uint32_t ARMRegisters::registerValue(int r) const
{
  const int n = bankedNumber(r);
  return n < 0 ? 0 : values[n];
}

void ARMRegisters::setRegisterValue(int r, uint32_t value)
{
  // Needed because bankedNumber finds a valid word for the SPSR in exception modes, which would
  // otherwise be written.
  if (r == 17)
    return;
  const int n = bankedNumber(r);
  if (n < 0)
    return;
  // An M-profile stack pointer's bits 1:0 are always zero.
  if (!armState && r == 13)
    value &= ~3u;
  values[n] = value;
  // Bit 25 of word 19 is bit 1 of CONTROL, SPSEL. Word 13 and the selected stack pointer are kept
  // equal here; a raw writeRegister(13) updates word 13 alone.
  if (!armState && r == 13)
    values[(values[cfbpNumber] & (1u << 25)) ? spProcessNumber : spMainNumber] = value;
}

// No register values move: each bank keeps its words, and the next logical access simply resolves
// to different ones.
void ARMRegisters::setMode(int mode)
{
  if (armState)
    values[cpsrNumber] = (values[cpsrNumber] & ~0x1Fu) | (uint32_t(mode) & 0x1Fu);
}

void ARMRegisters::setThumbState(bool on)
{
  // The T bit is bit 5 of the CPSR but bit 24 of the xPSR.
  const uint32_t bit = armState ? (1u << 5) : (1u << 24);
  if (on)
    values[cpsrNumber] |= bit;
  else
    values[cpsrNumber] &= ~bit;
}

bool ARMRegisters::isThumbState() const
{
  // M-profile cores execute only Thumb code, so the stored bit 24 is not consulted.
  return armState ? (values[cpsrNumber] & (1u << 5)) != 0 : true;
}

void ARMRegisters::reset()
{
  std::memset(values, 0, sizeof values);
  if (armState) {
    // SVC mode (0x13) with IRQ and FIQ masked (0x80 and 0x40) and the T bit clear.
    values[cpsrNumber] = 0xD3;
  } else {
    // Only the T bit is set; exception number 0 means thread mode.
    values[cpsrNumber] = 0x01000000;
    values[14] = 0xFFFFFFFF;
  }
}

const char *processorModeText(uint32_t psr)
{
  switch (psr & 0x1F) {
  case 0x10: return "User";
  case 0x11: return "FIQ";
  case 0x12: return "IRQ";
  case 0x13: return "SVC";
  case 0x16: return "Monitor";
  case 0x17: return "Abort";
  case 0x1B: return "Undef";
  case 0x1F: return "System";
  default: return "";
  }
}

std::string exceptionNumberText(uint32_t psr)
{
  static const char *const names[16] = {"thread",    "reset",         "NMI",      "HardFault",
                                        "MemManage", "BusFault",      "UsageFault", "RESERVED",
                                        "RESERVED",  "RESERVED",      "RESERVED", "SVCall",
                                        "Debug Monitor", "RESERVED",  "PendSV",   "SysTick"};
  const uint32_t number = psr & 0x1FF;
  // Nine bits allow 0 to 511, so the 16-entry table must be guarded: 16 gives "External
  // Interrupt(0)", 511 gives "External Interrupt(495)".
  if (number >= 16)
    return "External Interrupt(" + std::to_string(number - 16) + ")";
  return names[number];
}
