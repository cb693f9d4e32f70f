#pragma once

#include "GeneratorArgParse.h"

// The options of defgen: the settings of the header writer, and the
// positional arguments (memory-map file, header, target name, macros).
class MyArgParse : public GeneratorArgParse
{
public:
  explicit MyArgParse(ErrorChannel &channel);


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
