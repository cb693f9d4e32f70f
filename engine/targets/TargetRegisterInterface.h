// The register interface through which the debugger reads and writes the
// registers of a target by number and by name.
#ifndef MORVALEN_TARGETREGISTERINTERFACE_H
#define MORVALEN_TARGETREGISTERINTERFACE_H

#include <cstdint>

class TargetRegisterInterface
{
public:
  virtual ~TargetRegisterInterface();

  virtual int registerCount() const = 0;
  // The register's display name; "unknown" for a number the set lacks.
  virtual const char *registerName(int number) const = 0;
  // The number of a name, compared without regard to case; registerCount()
  // of the widest numbering (the "no register" value) when unknown.
  virtual int registerNumber(const char *name) const = 0;
  // Width of one register in bytes.
  virtual int registerWidth() const = 0;
  virtual uint32_t readPC() = 0;
  virtual void writePC(uint32_t value) = 0;
  virtual int pcNumber() const = 0;
  virtual uint32_t readPCAlternate() = 0;
  virtual uint32_t stackPointer() const = 0;
  virtual void writePCAlternate(uint32_t value) = 0;
  virtual uint32_t readRegister(int number) = 0;
  virtual void writeRegister(int number, uint32_t value) = 0;
};

#endif
