#pragma once

#include <QString>

class SVDFile;

// What a Cortex-M core's SVD file is completed with: the size of its
// interrupt table, its number of priority bits, and the groups of the
// interrupt controller (NVIC), the system timer (SysTick), the system
// control block (SCB) and the floating-point unit (FPU) that the file leaves
// out (SVDFile::addNvic and the others).
//
// The variant selects the architecture's register set: 0 for ARMv6-M cores,
// 3 for the Cortex-M3, 4 for the Cortex-M4 and ARMv8-M Mainline, 7 for the
// Cortex-M7.  P is the number of implemented interrupt priority bits.
class CortexMCoreRegisters
{
public:
  // The variant of an "ARM Core Type" value.
  static int variantOfCore(const QString &coreType);
  // The interrupt-name table the SVD file is read into: 256 entries, or 32
  // for an ARMv6-M core without FPU.
  static int interruptTableSize(int variant, bool hasFPU);
  // P when the file gives none: 8, or 2 for an ARMv6-M core without FPU.
  static int defaultPriorityBits(int variant, bool hasFPU);
  // The decimal value of the SVD file's nvicPrioBits element, else fallback.
  static int priorityBitsOfFile(const QString &svdPath, int fallback);

  // Adds, in this order, the NVIC, SysTick, SCB and (with an FPU) FPU groups
  // that the map does not already have (names compared ignoring case), then
  // computes the addresses of the whole map.
  static void addCoreRegisterGroups(SVDFile &svd, int variant, bool hasFPU, int priorityBits);
};
