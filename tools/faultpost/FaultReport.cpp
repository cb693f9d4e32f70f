#include "FaultReport.h"

#include "CrashAnalysis.h"
#include "HException.h"
#include "HostPlatform.h"
#include "ProductIdentity.h"
#include "SymbolArchive.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include <memory>

namespace {

QString part(const QString &heading, const QString &text)
{
  return QLatin1Char('\n') + heading + QLatin1Char('\n') + QString(heading.size(), QLatin1Char('-')) +
         QLatin1Char('\n') + text;
}

} // namespace

QString reportHeader()
{
  const QDateTime now = QDateTime::currentDateTime();
  return QStringLiteral("Product: ") + QString::fromUtf8(productName()) + QStringLiteral("\nVersion: ") +
         QString::fromUtf8(majorMinorVersionString()) + QLatin1Char('.') + QString::number(releaseRevision()) +
         QLatin1Char('.') + QString::fromUtf8(buildNumberString()) + QLatin1Char('.') +
         QString::fromUtf8(sourceRevisionString()) + QStringLiteral("\nVariant: Linux armv7l ") +
         QString::fromUtf8(platformName()) + QStringLiteral("\nOperating System: ") + hostOperatingSystem() +
         QLatin1Char(' ') + hostMachineName() + QStringLiteral("\nDate: ") +
         QLocale::c().toString(now.date(), QStringLiteral("ddd MMM d yyyy")) + QStringLiteral("\nTime: ") +
         now.time().toString(QStringLiteral("hh:mm:ss")) + QLatin1Char('\n');
}

QString buildCrashReport(const QString &dumpPath, const QString &description, const QString &symbolArchivePath,
                         bool &dumpMarked)
{
  QString report = reportHeader();
  if (!description.isEmpty())
    report += part(QStringLiteral("Description"), description + QLatin1Char('\n'));
  QString crashInfo, errors, log;
  dumpMarked = false;
  if (QFileInfo::exists(dumpPath)) {
    crashInfo = QStringLiteral("ID: ") + QFileInfo(dumpPath).fileName().section(QLatin1Char('.'), 0, 0) +
                QStringLiteral("\n\n");
    try {
      std::unique_ptr<SymbolArchive> archive(new SymbolArchive);
      if (QFileInfo::exists(symbolArchivePath))
        archive->open(symbolArchivePath, 0, PackageArchive::BuildNameIndex);
      else
        errors += symbolArchivePath + QStringLiteral(" not found\n");
      analyseMinidump(dumpPath, archive.get(), crashInfo, log, errors);
    } catch (const HException &e) {
      errors += QStringLiteral("Report Generation Error: ") + QString::fromUtf8(e.text()) + QLatin1Char('\n');
    }
    dumpMarked = true;
  } else {
    errors += QStringLiteral("Dump file '") + dumpPath + QStringLiteral("' does not exist\n");
  }
  if (!crashInfo.isEmpty())
    report += part(QStringLiteral("Crash Info"), crashInfo);
  if (!errors.isEmpty())
    report += part(QStringLiteral("Errors"), errors);
  if (!log.isEmpty())
    report += part(QStringLiteral("Log"), log);
  return report;
}
