#pragma once

#include <QString>
#include <QStringList>

// Asked before a script runs a program or changes files.  The host that runs
// scripts from a source it does not trust (a solution, a package) installs
// one that asks the user; a runner of the user's own scripts allows all.
class ScriptApprovalHook
{
public:
  virtual ~ScriptApprovalHook() = default;
  // operation: the method's full name ("MVSys.run"); arguments: the paths or
  // the command line it would use.  False refuses the operation.
  virtual bool approve(const QString &operation, const QStringList &arguments) = 0;
};
