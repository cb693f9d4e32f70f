#pragma once

#include "StandardLoadFile.h"

#include <QString>

// The hex listing that HexBuffer writes: an 8-digit address and space-separated byte pairs per line.
// The whole file is read by the constructor; the first error is thrown as
// HException with " : line N" appended.
class HexLoadFile : public StandardLoadFile
{
public:
  explicit HexLoadFile(const QString &path);
  ~HexLoadFile() override;

  bool hasAddresses() const override;
  void setLoadAddress(uint32_t address) override;
  bool readSections() override;
};
