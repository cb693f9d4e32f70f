#pragma once

#include "StandardLoadFile.h"

// Common base of the text hex load files: every record carries its own
// target address, so a load address does not apply, and the constructor of
// the derived class reads the whole file, so there is nothing left to read.
class TextHexLoadFile : public StandardLoadFile
{
public:
  TextHexLoadFile();
  ~TextHexLoadFile() override;

  bool hasAddresses() const override;
  void setLoadAddress(uint32_t address) override;
  bool readSections() override;
};
