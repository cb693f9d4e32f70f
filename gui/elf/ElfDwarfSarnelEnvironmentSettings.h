#pragma once
// The environment settings of ELF-based debugging: which file extensions
// the IDE treats as ELF executables and as ELF object files.

#include "SarnelEnvironmentSettings.h"

class ElfDwarfSarnelEnvironmentSettings : public SarnelEnvironmentSettings
{
public:
  explicit ElfDwarfSarnelEnvironmentSettings(SaveScheduler *scheduler = nullptr);
  ~ElfDwarfSarnelEnvironmentSettings() override;
  void defineSettings() override;

  EnvironmentPropertyValue *executableExtensions() const { return executableExtensions_; }
  EnvironmentPropertyValue *objectExtensions() const { return objectExtensions_; }

private:
  EnvironmentPropertyValue *executableExtensions_ = nullptr;
  EnvironmentPropertyValue *objectExtensions_ = nullptr;
};
