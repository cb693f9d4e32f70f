#include "InstallCommandLine.h"

#include "InstallConfigurationItem.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

InstallCommandLine InstallCommandLine::parse(const QStringList &arguments)
{
  InstallCommandLine line;
  for (int i = 1; i < arguments.size(); ++i) {
    const QString &word = arguments[i];
    if (word == QLatin1String("-modify")) {
      line.modify = true;
    } else if (word == QLatin1String("-remove")) {
      line.remove = true;
    } else if (word == QLatin1String("-repair")) {
      line.repair = true;
    } else if (word == QLatin1String("-no-upgrade")) {
      line.noUpgrade = true;
    } else if (word == QLatin1String("--data-file")) {
      if (i + 1 >= arguments.size())
        break;
      line.dataFile = arguments[++i];
    } else if (word == QLatin1String("--data-offset")) {
      if (i + 1 >= arguments.size())
        break;
      const QByteArray text = arguments[++i].toLatin1();
      line.dataOffset = uint32_t(std::strtoul(text.constData(), nullptr, 16));
    } else if (word == QLatin1String("--user-mode-install")) {
      line.userMode = true;
    } else {
      line.unknownOption = word;
      break;
    }
  }
  return line;
}

InstallApplication::Mode InstallCommandLine::requestedMode(const QString &programPath) const
{
  InstallApplication::Mode mode = InstallApplication::Typical;
  if (QFileInfo(programPath).fileName().contains(QLatin1String("uninstall"), Qt::CaseInsensitive))
    mode = InstallApplication::Remove;
  if (modify)
    mode = InstallApplication::Modify;
  else if (remove)
    mode = InstallApplication::Remove;
  else if (repair)
    mode = InstallApplication::Repair;
  return mode;
}

QString userModeApplicationDirectory()
{
  const QString data = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
  if (!data.isEmpty() && QDir::isAbsolutePath(data))
    return data;
  return QDir::homePath() + QStringLiteral("/.local/share");
}

namespace {
bool userModeRun = false;
}

void setInstallUserMode(bool userMode)
{
  userModeRun = userMode;
}

bool installUserMode()
{
  return userModeRun;
}

bool recordedUserMode(const QString &path)
{
  const QString expanded = expandInstallMacros(path);
  if (!QFileInfo(expanded).isFile() || !isTrustedInstallRecord(expanded))
    return false;
  QFile file(expanded);
  QDomDocument document;
  if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
    return false;
  return document.firstChildElement(QStringLiteral("configuration")).attribute(QStringLiteral("userMode")) ==
         QLatin1String("true");
}
