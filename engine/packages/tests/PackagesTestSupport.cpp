/*
 * Runs the Python archive script for the tests and moves bytes between files and memory.
 * listArchive and forgeArchive both go through runPython; forgeArchive passes its spec in a JSON
 * file next to the archive and removes it once the script has ended.
 */
#include "PackagesTestSupport.h"

#include "HException.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

namespace PackagesTest
{
QString testData(const QString &name)
{
  return QStringLiteral(MORVALEN_TEST_DATA) + QLatin1Char('/') + name;
}

QByteArray runPython(const QStringList &arguments, int *status)
{
  QProcess process;
  process.start(QStringLiteral("python3"), arguments);
  EXPECT_TRUE(process.waitForFinished(120000));
  const QByteArray error = process.readAllStandardError();
  // A caller that passes status judges the exit code itself; without it a non-zero code fails the
  // test and shows the script's error output.
  if (status)
    *status = process.exitCode();
  else
    EXPECT_EQ(process.exitCode(), 0) << error.constData();
  return process.readAllStandardOutput();
}

QJsonObject listArchive(const QString &path, int offset)
{
  const QByteArray out =
    runPython({testData("archive_tool.py"), QStringLiteral("list"), path, QString::number(offset)});
  return QJsonDocument::fromJson(out).object();
}

void forgeArchive(const QString &form, const QString &path, const QJsonObject &spec)
{
  const QString specPath = path + QLatin1String(".json");
  writeAll(specPath, QJsonDocument(spec).toJson());
  runPython({testData("archive_tool.py"), QStringLiteral("write"), form, path, specPath});
  QFile::remove(specPath);
}

QByteArray readAll(const QString &path)
{
  QFile file(path);
  // A file that cannot be opened reads the same as an empty one.
  if (!file.open(QIODevice::ReadOnly))
    return QByteArray();
  return file.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
  QFile file(path);
  // On failure this leaves only writeAll; the calling test runs on.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

QString errorOf(const std::function<void()> &operation)
{
  try
  {
    operation();
  }
  catch (const HException &e)
  {
    return QString::fromUtf8(e.text());
  }
  return QString();
}
}
