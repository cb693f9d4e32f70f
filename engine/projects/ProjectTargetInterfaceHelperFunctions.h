#pragma once

#include "TargetInterfaceHelperFunctions.h"

#include <QString>
#include <memory>

class MemoryMap;
class ProjectElement;
class ProjectSystem;

// The project half of a target interface's host: property values, macros,
// the target script file and the memory map, answered from one project node
// and configuration.  Without a node or with an empty configuration every
// project answer is empty.  The host's own half (log, progress, questions,
// scripts, the executable's image) stays for the program to supply.
class ProjectTargetInterfaceHelperFunctions : public TargetInterfaceHelperFunctions
{
public:
  // A null system means the process's project system.
  ProjectTargetInterfaceHelperFunctions(ProjectElement *node, const QString &configuration,
                                        ProjectSystem *system = nullptr);
  ~ProjectTargetInterfaceHelperFunctions() override;

  QString projectPropertyValue(PropertyClass *property, bool expandMacros, const QString &configuration) override;
  QString projectPropertyByName(const QString &name, bool expandMacros, const QString &configuration) override;
  QString targetGroupPropertyValue(PropertyClass *property, bool expandMacros, const QString &defaultValue) override;
  QString expandMacros(const QString &text) override;
  QString expandSystemMacros(const QString &text) override;
  QString expandProjectMacros(const QString &text) override;
  QString expandWithDefinitions(const QString &definitions, const QString &text) override;
  QString targetScriptFile() override;
  void memoryMapRanges(AddressRangeList &ranges) override;
  MemoryMap *memoryMap() override;
  void registerProperty(PropertyClass *property) override;
  void unregisterProperty(PropertyClass *property) override;
  QString formatAddress(unsigned address) override;
  QString sizeText(unsigned bytes) override;
  QString projectName() override;

  ProjectElement *projectNode() const { return node; }
  const QString &configurationName() const { return configuration; }
  void setProject(ProjectElement *node, const QString &configuration);

private:
  ProjectSystem &projects() const;
  bool answers(const QString &config) const { return node && !config.isEmpty(); }
  QString configurationFor(const QString &config) const { return config.isNull() ? configuration : config; }

  ProjectElement *node;
  QString configuration;
  ProjectSystem *system;
  std::unique_ptr<MemoryMap> map;
  QString mapPath;
};
