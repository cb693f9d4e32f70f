#include "SourceControlBackgroundUpdateThread.h"

#include "SourceCodeControlSystem.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QRegularExpression>

SourceControlBackgroundUpdateThread::SourceControlBackgroundUpdateThread(QObject *receiver) : receiver_(receiver) {}

void SourceControlBackgroundUpdateThread::startQuery(SourceCodeControlSystemProviderInterface *provider,
                                                     const QString &path, const QString &directory, int serial)
{
  provider_ = provider;
  path_ = path.toUtf8();
  directory_ = directory.toUtf8();
  serial_ = serial;
  start();
}

void SourceControlBackgroundUpdateThread::run()
{
  QList<SourceCodeControlStatus> records;
  QString output;
  int result = 1;
  {
    QMutexLocker locker(&SourceControl::lock());
    result = provider_->queryStatus(QString::fromUtf8(directory_), records);
    // A failed query is explained by the provider's last output; after a
    // good one that output is the status listing itself, and only what
    // the program wrote as diagnostics is worth showing.
    if (result != 0)
      output = provider_->lastOutput();
    else if (SourceCodeControlSystem *system = SourceCodeControlSystem::instance())
      output = system->standardError().join(QLatin1Char('\n'));
  }
  QCoreApplication::postEvent(receiver_, new SourceControlStatusUpdateEvent(serial_, QString::fromUtf8(path_),
                                                                            QString::fromUtf8(directory_), result,
                                                                            records, output));
}

namespace SourceControlOutput
{
QList<Line> classify(const QString &output)
{
  QList<Line> lines;
  const QString svn = QStringLiteral("svn: "), warning = QStringLiteral("warning: "),
                missing = QStringLiteral("E200009: ");
  for (QString line : output.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts)) {
    if (!line.startsWith(svn)) {
      lines << Line{Error, line};
      continue;
    }
    line.remove(0, svn.size());
    if (line.startsWith(warning))
      lines << Line{Warning, line.mid(warning.size())};
    else if (line.startsWith(missing))
      lines << Line{Warning, line};
    else
      lines << Line{Error, line};
  }
  return lines;
}
} // namespace SourceControlOutput
