// ARMIdcodeIdentification: what a JTAG IDCODE (IEEE 1149.1 layout: bit 0
// set, the JEDEC manufacturer in bits 11:1, the part number in bits 27:12,
// the version in bits 31:28) says of the ARM core behind it: the core
// type, the debug-interface type that reaches it, and a name for messages.
//
// ARM's own core part numbers name the core whatever manufacturer code
// the chip's maker put beside them (an ARM926EJ-S in an Atmel part reads
// 0x0792603F); Intel's XScale part numbers count only with Intel's code.
// A CoreSight JTAG-DP names the debug interface (ADIv5) but not the core,
// which the debug port's own identification finds.
#ifndef MORVALEN_ARMIDCODEIDENTIFICATION_H
#define MORVALEN_ARMIDCODEIDENTIFICATION_H

#include <QString>
#include <cstdint>
#include <vector>

class ARMIdcodeIdentification
{
public:
  explicit ARMIdcodeIdentification(uint32_t idcode);

  uint32_t idcode() const { return code; }
  // The IDCODE follows the layout: bit 0 set, not all ones.
  bool wellFormed() const;
  uint32_t manufacturer() const { return (code >> 1) & 0x7FFu; }
  uint32_t partNumber() const { return (code >> 12) & 0xFFFFu; }
  uint32_t version() const { return code >> 28; }

  // The IDCODE names a core or a debug port this table knows.
  bool known() const { return debugInterface >= 0; }
  // The core types the part may be (the first is the one taken when the
  // project names none); empty for a debug port.
  const std::vector<int> &coreTypes() const { return cores; }
  bool allowsCore(int coreType) const;
  // The debug-interface type number (ARMHardwareTargetInterface), -1 when
  // the IDCODE is unknown.
  int debugInterfaceType() const { return debugInterface; }
  // "ARM926EJ-S", "XScale (PXA27x)", "CoreSight JTAG-DP"; empty when
  // unknown.
  QString name() const { return text; }

private:
  uint32_t code;
  std::vector<int> cores;
  int debugInterface = -1;
  QString text;
};

#endif
