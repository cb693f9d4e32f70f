// The ARM questions a target interface asks of its host about the active
// project.  The IDE and the command-line loader implement them.
#ifndef MORVALEN_ARMTARGETINTERFACEHELPERFUNCTIONS_H
#define MORVALEN_ARMTARGETINTERFACEHELPERFUNCTIONS_H

#include <QString>
#include <cstdint>

class ARMTargetInterfaceHelperFunctions
{
public:
  virtual ~ARMTargetInterfaceHelperFunctions() = default;
  // True unless the project's byte order is "Little".
  virtual bool isBigEndian() = 0;
  // Architecture number of the project's core (ARMArchitecture.h).
  virtual int architecture() = 0;
  // Core type number of the project's core.
  virtual int coreType() = 0;
  // The project's FPU type is not "None".
  virtual bool hasFPU() = 0;
  // The project's arm_v8M_has_cmse property is "Yes".
  virtual bool hasSecurityExtension() = 0;
  // 2 for Thumb code at the address, from the debugger's symbols.
  virtual int instructionSetAt(uint32_t address) = 0;
  // Whether the core is the user's choice (the project's or the command
  // line's) rather than a guess, such as the one a program file suggests.
  virtual bool coreTypeChosen() { return true; }
  // The core the target's IDCODE named where none was chosen: coreType()
  // and architecture() answer it from now on.
  virtual void setIdentifiedCoreType(int coreType) { (void)coreType; }
  // The name of a core type number ("Cortex-M3"); empty when the host
  // knows none.
  virtual QString coreTypeName(int coreType)
  {
    (void)coreType;
    return QString();
  }
};

#endif
