#pragma once

#include <QString>

class SVDFile;

// The system registers of a Cortex-M core that a device's SVD file usually
// leaves out: the interrupt controller (NVIC), the system timer (SysTick),
// the system control block (SCB) and the floating-point unit (FPU), added to
// an SVDFile as register groups.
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

  // The "NVIC" group: the enable, pending and active registers, one per 32
  // interrupts, and the priority registers, one per 4, with a field for each
  // named interrupt; slot k of the interrupt table is interrupt k - first.
  static void addNvicRegisters(SVDFile &svd, int priorityBits, int first, bool descriptions);
  static void addSysTickRegisters(SVDFile &svd);
  static void addScbRegisters(SVDFile &svd, int variant, int priorityBits);
  static void addFpuRegisters(SVDFile &svd, int variant);

  // Adds, in this order, the NVIC, SysTick, SCB and (with an FPU) FPU groups
  // that the map does not already have (names compared ignoring case), then
  // computes the addresses of the whole map.
  static void addCoreRegisterGroups(SVDFile &svd, int variant, bool hasFPU, int priorityBits);
};
