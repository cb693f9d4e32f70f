#pragma once

#include "SarnelEnvironmentSettings.h"

// The environment settings of the IDE working with ARM targets: the
// generic and target ones and those that choose the tool chain of ARM
// builds.
class ARMSarnelEnvironmentSettings : public SarnelEnvironmentSettings
{
public:
  explicit ARMSarnelEnvironmentSettings(SaveScheduler *scheduler = nullptr);
  ~ARMSarnelEnvironmentSettings() override;

  void defineSettings() override;

  EnvironmentPropertyValue *tolmDirDirectory() const { return tolmDirDirectory_; }
  EnvironmentPropertyValue *compilerCanRenameSections() const { return compilerCanRenameSections_; }
  EnvironmentPropertyValue *linkerVariantDefault() const { return linkerVariantDefault_; }
  EnvironmentPropertyValue *compilerVariantDefault() const { return compilerVariantDefault_; }
  EnvironmentPropertyValue *assemblerVariantDefault() const { return assemblerVariantDefault_; }
  EnvironmentPropertyValue *useExternalGcc() const { return useExternalGcc_; }

private:
  EnvironmentPropertyValue *tolmDirDirectory_ = nullptr;
  EnvironmentPropertyValue *compilerCanRenameSections_ = nullptr;
  EnvironmentPropertyValue *linkerVariantDefault_ = nullptr;
  EnvironmentPropertyValue *compilerVariantDefault_ = nullptr;
  EnvironmentPropertyValue *assemblerVariantDefault_ = nullptr;
  EnvironmentPropertyValue *useExternalGcc_ = nullptr;
};
