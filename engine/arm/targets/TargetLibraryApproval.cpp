#include "TargetLibraryApproval.h"

#include <QFileInfo>

#include "EnvironmentSettings.h"
#include "HostPlatform.h"

namespace {

TargetLibraryApproval::Approver &hook()
{
  static TargetLibraryApproval::Approver value;
  return value;
}

// Whether the canonical path lies inside the directory (made canonical
// here; a directory that is not there holds nothing).
bool inside(const QString &path, const QString &directory)
{
  if (directory.isEmpty() || path.isEmpty())
    return false;
  const QString root = QFileInfo(directory).canonicalFilePath();
  if (root.isEmpty())
    return false;
  return path.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

} // namespace

namespace TargetLibraryApproval {

void setApprover(Approver approver) { hook() = std::move(approver); }

bool isTrustedLocation(const QString &canonicalPath)
{
  return inside(canonicalPath, installDirectory()) || inside(canonicalPath, EnvironmentSettings::rootUserDirectory());
}

bool mayLoad(const QString &canonicalPath, const QString &kind)
{
  if (isTrustedLocation(canonicalPath))
    return true;
  // A copy: the hook may replace itself while it asks.
  const Approver ask = hook();
  return ask && ask(canonicalPath, kind);
}

QString refusal(const QString &canonicalPath)
{
  return QStringLiteral("Not loading ") + canonicalPath +
         QStringLiteral(": it is outside the installation and user directories and was not approved");
}

} // namespace TargetLibraryApproval
