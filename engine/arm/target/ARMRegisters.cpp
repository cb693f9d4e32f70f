#include "ARMRegisters.h"

#include <cstring>
#include <strings.h>

bool ARMRegisters::armState = true;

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

// r13, r14 and SPSR numbers of each banked mode.
int bankedR13(int mode)
{
  switch (mode) {
  case 0x11: return 22;
  case 0x12: return 31;
  case 0x13: return 25;
  case 0x16: return 37;
  case 0x17: return 28;
  case 0x1B: return 34;
  default: return 13;
  }
}

int bankedR14(int mode)
{
  switch (mode) {
  case 0x11: return 23;
  case 0x12: return 32;
  case 0x13: return 26;
  case 0x16: return 38;
  case 0x17: return 29;
  case 0x1B: return 35;
  default: return 14;
  }
}

int bankedSPSR(int mode)
{
  switch (mode) {
  case 0x11: return 24;
  case 0x12: return 33;
  case 0x13: return 27;
  case 0x16: return 39;
  case 0x17: return 30;
  case 0x1B: return 36;
  default: return -1;
  }
}

} // namespace

ARMRegisters::ARMRegisters()
{
  // Every value starts defined: a register window opened before the first
  // read of the target shows zeros rather than leftover memory.
  std::memset(values, 0, sizeof values);
}

ARMRegisters::ARMRegisters(const ARMRegisters &other) : TargetRegisterInterface(other)
{
  std::memcpy(values, other.values, sizeof values);
}

ARMRegisters &ARMRegisters::operator=(const ARMRegisters &other)
{
  if (this != &other)
    std::memcpy(values, other.values, sizeof values);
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

int ARMRegisters::bankedNumber(int r) const
{
  if (r < 0 || r > 17)
    return -1;
  if (r <= 7 || r == 15 || r == 16)
    return r;
  if (!armState)
    return r == 17 ? -1 : r;
  const int mode = currentMode();
  if (r <= 12)
    return mode == 0x11 ? r + 9 : r;
  if (r == 13)
    return bankedR13(mode);
  if (r == 14)
    return bankedR14(mode);
  return bankedSPSR(mode);
}

uint32_t ARMRegisters::registerValue(int r) const
{
  const int n = bankedNumber(r);
  return n < 0 ? 0 : values[n];
}

void ARMRegisters::setRegisterValue(int r, uint32_t value)
{
  if (r == 17)
    return;
  const int n = bankedNumber(r);
  if (n < 0)
    return;
  values[n] = value;
  if (!armState && r == 13)
    values[(values[cfbpNumber] & (1u << 25)) ? spProcessNumber : spMainNumber] = value;
}

void ARMRegisters::setMode(int mode)
{
  if (armState)
    values[cpsrNumber] = (values[cpsrNumber] & ~0x1Fu) | (uint32_t(mode) & 0x1Fu);
}

void ARMRegisters::setThumbState(bool on)
{
  const uint32_t bit = armState ? (1u << 5) : (1u << 24);
  if (on)
    values[cpsrNumber] |= bit;
  else
    values[cpsrNumber] &= ~bit;
}

bool ARMRegisters::isThumbState() const
{
  return armState ? (values[cpsrNumber] & (1u << 5)) != 0 : true;
}

void ARMRegisters::reset()
{
  std::memset(values, 0, sizeof values);
  if (armState) {
    values[cpsrNumber] = 0xD3;
  } else {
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
  if (number >= 16)
    return "External Interrupt(" + std::to_string(number - 16) + ")";
  return names[number];
}
