#pragma once

#include "EnvironmentSettings.h"

// The environment settings of a program with targets: the generic ones and
// the options of connecting, identifying and downloading to targets.
class SarnelEnvironmentSettings : public EnvironmentSettings
{
public:
  explicit SarnelEnvironmentSettings(SaveScheduler *scheduler = nullptr);
  ~SarnelEnvironmentSettings() override;

  void defineSettings() override;

  EnvironmentPropertyValue *targets() const { return targets_; }
  EnvironmentPropertyValue *initialisedTargets() const { return initialisedTargets_; }
  EnvironmentPropertyValue *autoConnect() const { return autoConnect_; }
  EnvironmentPropertyValue *autoDisconnect() const { return autoDisconnect_; }
  EnvironmentPropertyValue *identify() const { return identify_; }
  EnvironmentPropertyValue *loadVerification() const { return loadVerification_; }
  EnvironmentPropertyValue *processorCheck() const { return processorCheck_; }
  EnvironmentPropertyValue *differentialDownload() const { return differentialDownload_; }
  EnvironmentPropertyValue *backgroundTargetScan() const { return backgroundTargetScan_; }

private:
  EnvironmentPropertyValue *targets_ = nullptr;
  EnvironmentPropertyValue *initialisedTargets_ = nullptr;
  EnvironmentPropertyValue *autoConnect_ = nullptr;
  EnvironmentPropertyValue *autoDisconnect_ = nullptr;
  EnvironmentPropertyValue *identify_ = nullptr;
  EnvironmentPropertyValue *loadVerification_ = nullptr;
  EnvironmentPropertyValue *processorCheck_ = nullptr;
  EnvironmentPropertyValue *differentialDownload_ = nullptr;
  EnvironmentPropertyValue *backgroundTargetScan_ = nullptr;
};
