#pragma once

#include <QString>
#include <QStringList>

// What the "Build" script object asks of the main window and the project
// system: builds by kind, the build configuration, the active project and the
// values of its "Target" property group (configuration "Common").
class BuildHostInterface
{
public:
  virtual ~BuildHostInterface() = default;
  // Runs a build of the kind; true when it succeeded.
  virtual bool build(int kind, bool flag1, bool flag2) = 0;
  virtual QString buildConfiguration() = 0;
  virtual void setBuildConfiguration(const QString &name) = 0;
  virtual QString activeProject() = 0;
  virtual void setActiveProject(const QString &name) = 0;
  // The group's possible values; false when the active project has no
  // "Target" group.
  virtual bool targetProcessors(QStringList &values) = 0;
  // The group's current value; false without the group.
  virtual bool targetProcessor(QString &value) = 0;
  virtual void setTargetProcessor(const QString &value) = 0;
};
