#include "StepSimulator.h"

#include "HException.h"
#include "TargetMemoryInterface.h"

StepSimulator::StepSimulator(TargetMemoryInterface *targetMemory_, ARMRegisters *registers, int architecture,
                             int coreType)
    : ARMInstructionSetSimulatorWithRegisters(registers, architecture, coreType), targetMemory(targetMemory_)
{
}

StepSimulator::~StepSimulator() = default;

bool StepSimulator::stepOver()
{
  uint32_t *raw = registers->values;
  const uint32_t a = raw[15];
  // A failing target access leaves the set exactly as it was: the caller
  // then steps the core, which must start from the original state.
  ARMRegisters before(*registers);
  clearPendingHalf();
  try {
    if (registers->isThumbState()) {
      currentAddress = a;
      raw[15] = a + 2;
      executeThumb(readHalfword(a));
      if (pendingHalf) {
        currentAddress = a + 2;
        raw[15] = a + 4;
        executeThumb(readHalfword(a + 2));
      }
    } else {
      currentAddress = a;
      raw[15] = a + 4;
      executeARM(readWord(a));
    }
  } catch (const HException &) {
    *registers = before;
    clearPendingHalf();
    return false;
  } catch (const MemoryError &) {
    *registers = before;
    clearPendingHalf();
    return false;
  } catch (const ExceptionRaised &) {
    stepOK = 0;
  }
  if (stepOK)
    return true;
  // Refused: nothing of the instruction stays (a coprocessor transfer's
  // base write-back, say).
  *registers = before;
  clearPendingHalf();
  return false;
}

// Where an unaligned access goes: the exact address on cores that perform
// unaligned accesses, the aligned one on the old ARM cores (whose rotation
// the core applies itself); v6-M and v8-M Baseline fault, so the step is
// refused there.
bool StepSimulator::unalignedAddress(uint32_t &address, uint32_t alignment)
{
  if ((address & (alignment - 1)) == 0)
    return true;
  switch (architecture) {
  case v4T:
  case v5TE:
    address &= ~(alignment - 1);
    return true;
  case v6M:
  case v8M_Baseline:
    stepOK = 0;
    return false;
  default:
    return true;
  }
}

void StepSimulator::writeByte(uint32_t address, uint32_t value)
{
  const unsigned char byte = (unsigned char)value;
  targetMemory->writeBytes(address, 1, &byte);
}

void StepSimulator::writeHalfword(uint32_t address, uint32_t value)
{
  const uint16_t halfword = (uint16_t)value;
  if (unalignedAddress(address, 2))
    targetMemory->writeUint16s(address, 1, &halfword);
}

void StepSimulator::writeWord(uint32_t address, uint32_t value)
{
  if (unalignedAddress(address, 4))
    targetMemory->writeUint32s(address, 1, &value);
}

uint32_t StepSimulator::readByte(uint32_t address)
{
  unsigned char byte = 0;
  if (!targetMemory->readBytes(address, 1, &byte))
    throw HException(TargetMemoryInterface::readFailedText(address));
  return byte;
}

uint32_t StepSimulator::readHalfword(uint32_t address)
{
  uint16_t halfword = 0;
  if (!unalignedAddress(address, 2))
    return 0;
  if (!targetMemory->readUint16s(address, 1, &halfword))
    throw HException(TargetMemoryInterface::readFailedText(address));
  return halfword;
}

uint32_t StepSimulator::readWord(uint32_t address)
{
  uint32_t word = 0;
  if (!unalignedAddress(address, 4))
    return 0;
  if (!targetMemory->readUint32s(address, 1, &word))
    throw HException(TargetMemoryInterface::readFailedText(address));
  return word;
}
