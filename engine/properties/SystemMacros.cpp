#include "SystemMacros.h"

#include "FileUtilities.h"
#include "HException.h"
#include "HostPlatform.h"
#include "MacroPropertyClass.h"
#include "Path.h"
#include "ProductIdentity.h"
#include "XmlMacroExpansion.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QtGlobal>

#include <vector>

#include <sys/utsname.h>

namespace {

SystemMacros *processMacros = nullptr;
int clockReadCount = 0;
UserDirectorySource userDirectorySource = nullptr;
GlobalMacroListSource globalMacroListSource = nullptr;

QDateTime realClock()
{
  return QDateTime::currentDateTime();
}

// The XML preprocessors expand $(name) through the process's table.
QString expandForXml(const XmlMacroMap &local, const QString &text, bool useGlobal, bool useSystem)
{
  if (!processMacros)
    return expandLocalMacros(local, text);
  return processMacros->expandMacros(local, text, useGlobal, useSystem);
}

// The date and time macros and the Qt format each is computed with.
struct DateTimeMacro
{
  const char *name;
  const char *format;
  bool date;
};

const DateTimeMacro dateTimeMacros[] = {
  {"Date", "d MMMM yyyy", true},   {"DateYear", "yyyy", true},    {"DateMonth", "MM", true},
  {"DateDay", "dd", true},         {"Time", "hh:mm:ss", false},   {"TimeHour", "hh", false},
  {"TimeMinute", "mm", false},     {"TimeSecond", "ss", false}};

const DateTimeMacro *dateTimeMacro(const QString &name)
{
  for (const DateTimeMacro &macro : dateTimeMacros)
    if (name == QLatin1String(macro.name))
      return &macro;
  return nullptr;
}

QString shortName()
{
  return QString::fromUtf8(tolmNameShort());
}

QString fallbackUserDirectory()
{
  QString root = qEnvironmentVariable("MORVALEN_ROOT_USER_DIR");
  if (root.isEmpty())
    root = homeDotDirectory(QString::fromUtf8(companyName()));
  return root + QLatin1Char('/') + QString::fromUtf8(productName()) + QStringLiteral("/v") +
         QString::number(majorVersion());
}


} // namespace

SystemMacros::SystemMacros()
{
  if (!processMacros) {
    processMacros = this;
    installXmlMacroExpander(expandForXml);
  }
  setMacro(QStringLiteral("Date"), QString(), QStringLiteral("Day Month Year e.g. 21 June 2011."));
  setMacro(QStringLiteral("DateYear"), QString(), QStringLiteral("Year e.g. 2011."));
  setMacro(QStringLiteral("DateMonth"), QString(), QStringLiteral("Month e.g. June."));
  setMacro(QStringLiteral("DateDay"), QString(), QStringLiteral("Day e.g. 21."));
  setMacro(QStringLiteral("Time"), QString(),
           QStringLiteral("Hour:Minutes:Seconds e.g. 15:34:03."));
  setMacro(QStringLiteral("TimeHour"), QString(), QStringLiteral("Hour e.g. 15."));
  setMacro(QStringLiteral("TimeMinute"), QString(), QStringLiteral("Minute e.g. 34."));
  setMacro(QStringLiteral("TimeSecond"), QString(), QStringLiteral("Second e.g. 03."));
  const QString arch = hostArchitecture();
  setMacro(QStringLiteral("HostArch"), arch,
           QStringLiteral("The CPU architecture that ") + shortName() +
               QStringLiteral(" is running on e.g. x86."));
  setMacro(QStringLiteral("HostOS"), QStringLiteral("linux"),
           QStringLiteral("The name of the operating system that ") + shortName() +
               QStringLiteral(" is running on e.g. win."));
  setMacro(QStringLiteral("Micro"), QString::fromUtf8(platformName()),
           QStringLiteral("The ") + shortName() + QStringLiteral(" target e.g. ARM."));
  setMacro(QStringLiteral("TargetID"), QString::number(productFamilyCode()),
           QStringLiteral("ID number representing the ") + shortName() +
               QStringLiteral(" target."));
  setMacro(QStringLiteral("HostEXE"), QString(),
           QStringLiteral("The file extension for executables on the CPU that ") + shortName() +
               QStringLiteral(" is running on e.g. .exe."));
  setMacro(QStringLiteral("HostDLLExt"), QStringLiteral(".so"),
           QStringLiteral("The file extension for dynamic link libraries used by the operating "
                          "system that ") +
               shortName() + QStringLiteral(" is running on e.g. .dll, .so, .dylib."));
  setMacro(QStringLiteral("HostDLL"), QStringLiteral(".so_") + arch,
           QStringLiteral("The file extension for dynamic link libraries on the CPU that ") +
               shortName() + QStringLiteral(" is running on e.g. .dll."));
}

SystemMacros::~SystemMacros()
{
  for (PropertyClass *definition : *this)
    delete definition;
  clear();
  if (processMacros == this) {
    processMacros = nullptr;
    installXmlMacroExpander(nullptr);
  }
}

SystemMacros *SystemMacros::instance()
{
  return processMacros;
}

QString SystemMacros::hostArchitecture()
{
  struct utsname host;
  if (uname(&host) == 0 && host.machine[0])
    return QString::fromLatin1(host.machine);
  return QSysInfo::currentCpuArchitecture();
}

void SystemMacros::setMacro(const QString &name, const QString &value, const QString &description)
{
  if (!description.isEmpty()) {
    MacroPropertyClass *listed = nullptr;
    for (PropertyClass *definition : *this) {
      auto *macro = static_cast<MacroPropertyClass *>(definition);
      if (macro->macroName() == name) {
        listed = macro;
        break;
      }
    }
    // A macro defined again (the IDE defines the product macros twice) is
    // listed once, with its latest description.
    if (listed)
      listed->setLongDescription(description);
    else
      append(new MacroPropertyClass(name, true, description));
  }
  system_.insert(name, value);
}

void SystemMacros::setMacro(const QString &name, const Path &value, const QString &description)
{
  setMacro(name, value.toString(), description);
}

QString SystemMacros::systemMacro(const QString &name) const
{
  return system_.value(name);
}

bool SystemMacros::isProtectedMacro(const QString &name)
{
  static const char *const names[] = {
    "TolmDir",      "TolmUserDir",  "PackagesDir",         "TargetsDir",
    "SamplesDir",   "HomeDir",      "DesktopDir",          "DocumentsDir",
    "TolmExeName",  "TolmBuildToolExeName", "TolmScriptToolExeName"};
  for (const char *protectedName : names)
    if (name == QLatin1String(protectedName))
      return true;
  return false;
}

bool SystemMacros::setGlobalMacro(const QString &name, const QString &value, MacroOrigin origin)
{
  if (origin == PackageMacro && isProtectedMacro(name)) {
    qWarning("%s", qPrintable(QStringLiteral("package macro %1 ignored: it may not replace the "
                                             "built-in macro that locates the installation")
                                  .arg(name)));
    return false;
  }
  if (value.isEmpty())
    global_.remove(name);
  else
    global_.insert(name, value);
  return true;
}

SystemMacros::MacroMap SystemMacros::mergeMacros(const MacroMap &a, const MacroMap &b)
{
  return mergeMacroMaps(a, b);
}

SystemMacros::MacroMap SystemMacros::macrosFromList(const QStringList &items)
{
  return macroMapFromList(items);
}

bool SystemMacros::lookUp(const MacroMap &local, const QString &name, bool useGlobal,
                          bool useSystem, QString &value) const
{
  auto it = local.constFind(name);
  if (it != local.constEnd()) {
    value = it.value();
    return true;
  }
  if (useGlobal) {
    it = global_.constFind(name);
    if (it != global_.constEnd()) {
      value = it.value();
      return true;
    }
  }
  if (useSystem) {
    it = system_.constFind(name);
    if (it != system_.constEnd()) {
      value = it.value();
      return true;
    }
  }
  return false;
}

QString SystemMacros::expandMacros(const MacroMap &local, const QString &text, bool useGlobal,
                                   bool useSystem) const
{
  // The clock is read only for a date or time macro, once per expansion,
  // and counted: a build that read it cannot be answered from a record.
  QDateTime now;
  auto clockNow = [&]() -> const QDateTime & {
    if (!now.isValid()) {
      now = clock_ ? clock_() : realClock();
      ++clockReadCount;
    }
    return now;
  };
  MacroExpansionLimits limits;
  limits.maximumNesting = maximumPasses;
  limits.maximumLength = maximumExpandedLength;
  return expandMacroReferences(
      text,
      [&](const QString &name, QString &value) {
        if (!lookUp(local, name, useGlobal, useSystem, value))
          return false;
        if (const DateTimeMacro *macro = dateTimeMacro(name))
          value = macro->date ? clockNow().date().toString(QLatin1String(macro->format))
                              : clockNow().time().toString(QLatin1String(macro->format));
        return true;
      },
      macroCharacter, limits);
}

int SystemMacros::clockReads()
{
  return clockReadCount;
}

void setTolmMacroSources(UserDirectorySource userDirectory, GlobalMacroListSource globalMacros)
{
  userDirectorySource = userDirectory;
  globalMacroListSource = globalMacros;
}

void defineTolmMacros(const QString &installDirectory)
{
  SystemMacros *macros = SystemMacros::instance();
  if (!macros) {
    qWarning("defineTolmMacros: no system macro table");
    return;
  }
  QString fullName = QString::fromUtf8(tolmName());
  QString productFullName = fullName;
  productFullName.replace(QStringLiteral("Sarnel"), QStringLiteral("Morvalen"));
  macros->setMacro(QStringLiteral("TolmMajorVersion"), QString::number(majorVersion()),
                   QStringLiteral("The major release version of software."));
  macros->setMacro(QStringLiteral("TolmMinorVersion"), QString::number(minorVersion()),
                   QStringLiteral("The minor release version of software."));
  macros->setMacro(QStringLiteral("TolmRevision"), QString::number(releaseRevision()),
                   QStringLiteral("The release revision of software."));
  macros->setMacro(QStringLiteral("TolmName"), fullName, QStringLiteral("The full name of tolm."));
  macros->setMacro(QStringLiteral("TolmNameShort"), QString::fromUtf8(tolmNameShort()),
                   QStringLiteral("The short name of tolm."));
  macros->setMacro(QStringLiteral("Platform"), QString::fromUtf8(platformName()).toLower(),
                   QStringLiteral("The target platform."));
  macros->setMacro(QStringLiteral("ProductName"), productFullName);
  macros->setMacro(QStringLiteral("ProductNameShort"), QString::fromUtf8(productNameShort()),
                   QStringLiteral("The product name."));
  macros->setMacro(QStringLiteral("TolmDir"), Path(installDirectory),
                   QStringLiteral("The install directory of the product."));
  QString userDirectory = userDirectorySource ? userDirectorySource() : fallbackUserDirectory();
  macros->setMacro(QStringLiteral("TolmUserDir"), Path(userDirectory),
                   QStringLiteral("The directory containing the user data."));
  macros->setMacro(QStringLiteral("HomeDir"), Path(homeDirectory()),
                   QStringLiteral("Path to users home directory."));
  macros->setMacro(QStringLiteral("DesktopDir"), Path(desktopDirectory()),
                   QStringLiteral("Path to users desktop directory."));
  macros->setMacro(QStringLiteral("DocumentsDir"), Path(documentsDirectory()),
                   QStringLiteral("Path to users documents directory."));
  // The product's fixed names and file extensions.
  static const struct {
    const char *name;
    const char *value;
    const char *description;
  } fixedMacros[] = {
      {"TolmExeName", "sarnel", "The filename of the tolm executable."},
      {"TolmBuildToolExeName", "zephbuild", "The filename of the build tool executable."},
      {"TolmBuildToolName", "ZephBuild", "The name of the build tool executable."},
      {"TolmScriptToolExeName", "zephscript", "The filename of the script tool executable."},
      {"TolmScriptToolName", "ZephScript", "The name of the script tool executable."},
      {"TolmArchiveFileExt", "kqr", "The filename extension of a tolm archive file."},
      {"TolmPackageFileExt", "kqq", "The filename extension of a tolm package file."},
      {"TolmProjectFileExt", "kqp", "The filename extension of a tolm project file."},
      {"TolmSessionFileExt", "kqs", "The filename extension of a tolm session file."},
  };
  for (const auto &fixed : fixedMacros)
    macros->setMacro(QLatin1String(fixed.name), QLatin1String(fixed.value),
                     QLatin1String(fixed.description));
  QStringList items;
  if (globalMacroListSource && globalMacroListSource(items)) {
    items.removeAll(QString());
    macros->setGlobalMacros(SystemMacros::macrosFromList(items));
  }
}

void setPackagesDirectory(const QString &directory)
{
  SystemMacros *macros = SystemMacros::instance();
  if (!macros) {
    qWarning("setPackagesDirectory: no system macro table");
    return;
  }
  Path packages(macros->expandMacros(SystemMacros::MacroMap(), directory, false, true));
  QString packagesText = packages.toString();
  QString targets = packagesText + QStringLiteral("/targets");
  macros->setMacro(QStringLiteral("PackagesDir"), packages,
                   QStringLiteral("Path to the users packages directory."));
  macros->setMacro(QStringLiteral("TargetsDir"), Path(targets),
                   QStringLiteral("Path to the targets subdirectory of the packages directory."));
  macros->setMacro(QStringLiteral("SamplesDir"), Path(packagesText + QStringLiteral("/samples")),
                   QStringLiteral("Path to the samples subdirectory of the packages directory."));
  if (!QDir(targets).exists())
    createDirectoryPath(targets);
  QString frequencies = targets + QStringLiteral("/frequencies.xml");
  if (QFile::exists(frequencies))
    return;
  QFile file(frequencies);
  QByteArray content("<envelope>\n"
                     "  <include filename=\"$(TolmDir)/targets/frequencies.xml\" />\n"
                     "</envelope>\n");
  if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.flush())
    throw HException(QStringLiteral("cannot create ") + targets + QStringLiteral("/frequencies.xml"));
}
