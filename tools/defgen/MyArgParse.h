#pragma once

#include "ArgParse.h"

#include <QStringList>

// The options of defgen: the settings of the header writer, and the
// positional arguments (memory-map file, header, target name, macros).
class MyArgParse : public ArgParse
{
public:
  explicit MyArgParse(ErrorChannel &channel);

  void argument(const char *word) override;
  // Writes the usage text when there are no arguments (status 0 then) and
  // parses; the exit status when the program should end, else -1.
  int run(int argc, char **argv);

  QStringList positional;

  const char *registerSuffix = "";
  const char *definitionPrefix = "";
  const char *registerBaseSuffix = "_BASE";
  const char *registerOffsetSuffix = "_OFFSET";
  const char *excludeBitFieldPattern = "";
  QStringList excludeBitFieldRegisters;
  uint32_t bitBandBase = 0xFFFFFFFFu;
  uint32_t bitBandSize = 0;
  bool fixDefinitions = false;
  bool noBitFields = false;
  bool noPrependRegister = false;
  bool singleBitFieldNames = false;
  bool prependRegisterGroup = false;
  bool registerBaseOffsets = false;

private:
  void excludeRegister(const char *option, const char *value);
  void bitBand(const char *option, const char *value);
};
