#pragma once

#include <QString>

class ElfFile;

// The build attributes of an ARM ELF file (its ".ARM.attributes" section,
// "aeabi" vendor, file scope): which architecture and core it was built for,
// whether it holds ARM-state code and floating-point instructions.
class ElfBuildAttributes
{
public:
  // Reads the attributes of the file; a file without them (or with
  // attributes that cannot be read) knows nothing.
  explicit ElfBuildAttributes(const ElfFile &file);

  bool known() const { return haveArchitecture; }
  // The architecture id (ARMArchitecture.h), 0 when unknown.
  int architecture() const { return architectureId; }
  // The core named by Tag_CPU_name as the project system knows it, else
  // the one core the architecture and floating-point unit imply; 0 when
  // neither tells.
  int core() const { return coreId; }
  QString coreName() const { return cpuName; }
  // The architecture as the attributes spell it ("v7", profile 'A').
  QString architectureText() const;
  bool usesARMState() const { return armState; }
  bool usesFloatingPoint() const { return fpArch != 0; }

  // Why a core of the architecture cannot run the file's code, or an empty
  // text when it can.
  QString whyNotRunnableOn(int targetArchitecture) const;

private:
  bool haveArchitecture = false;
  int cpuArch = -1;  // Tag_CPU_arch
  int profile = 0;   // Tag_CPU_arch_profile: 'A', 'R', 'M', 'S' or 0
  int architectureId = 0;
  int coreId = 0;
  QString cpuName;
  bool armState = false;
  int fpArch = 0;     // Tag_FP_arch
};
