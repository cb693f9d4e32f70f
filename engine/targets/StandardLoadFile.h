#pragma once

#include "LoadFileInterface.h"

// Common base of the binary and text hex load files: keeps an entry point.
class StandardLoadFile : public LoadFileInterface
{
public:
  StandardLoadFile();
  ~StandardLoadFile() override;

  bool hasEntryPoint() const override;
  void setEntryPoint(uint32_t address) override;
  uint32_t entryPoint() const override;

  // Clears the sections so that the next sections() reads them again.
  void discardSections();

protected:
  uint32_t entry = 0;
  bool hasEntry = false;
};
