#pragma once

#include "StandardLoadFile.h"

#include <QString>

// A raw image: the whole file as one section "data" at the load address the
// user gives.  The bytes are read at construction.
class BinaryLoadFile : public StandardLoadFile
{
public:
  // Throws HException "cannot open " or "cannot read " followed by the path.
  explicit BinaryLoadFile(const QString &path);
  ~BinaryLoadFile() override;

  bool hasAddresses() const override;
  // A new address discards the section so that it is rebuilt there.
  void setLoadAddress(uint32_t address) override;
  bool readSections() override;

  uint32_t loadAddress() const { return address; }

private:
  unsigned char *bytes = nullptr;
  uint32_t byteCount = 0;
  uint32_t address = 0;
};
