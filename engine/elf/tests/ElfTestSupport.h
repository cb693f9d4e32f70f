#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <string>

// Shared helpers of the ELF and DWARF tests: fixture paths, the reference
// tools and capture of the dump texts.
namespace elftest
{
inline QString fixture(const char *name)
{
  return QString(MORVALEN_ELF_FIXTURES) + "/" + name + ".elf";
}

inline QStringList fixtureNames()
{
  return {"thumb-o0-dwarf5", "thumb-o2-dwarf4", "arm-o0-dwarf2", "arm-o2-dwarf5",
          "thumb-o0-macros5", "arm-o2-macros4", "big-endian-dwarf4", "cpp-thumb-o0",
          "thumb-o2-at-zero", "clang-thumb-o2", "cpp-clang-o2"};
}

// Runs a reference tool and gives its standard output; a missing tool or a
// failed run fails the calling test with a message that says which.
inline QString runTool(const QString &tool, const QStringList &arguments)
{
  const QString program = QStandardPaths::findExecutable(tool);
  if (program.isEmpty()) {
    ADD_FAILURE() << "reference tool " << tool.toStdString() << " is not installed";
    return QString();
  }
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    ADD_FAILURE() << tool.toStdString() << " " << arguments.join(' ').toStdString() << " failed: "
                  << process.readAllStandardError().toStdString();
    return QString();
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

inline QByteArray readFile(const QString &path)
{
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return QByteArray();
  return f.readAll();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Everything a dump function writes to a stream, as text.
template <typename Dump>
std::string capture(Dump dump)
{
  char *buffer = nullptr;
  size_t size = 0;
  FILE *stream = open_memstream(&buffer, &size);
  dump(stream);
  fclose(stream);
  std::string text(buffer, size);
  free(buffer);
  return text;
}

// Standard output written by f, as text.
template <typename F>
std::string captureStdout(F f)
{
  fflush(stdout);
  testing::internal::CaptureStdout();
  f();
  fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// A file name in a directory of this test process, removed when it ends.
inline QString tempPath(const char *name)
{
  static QTemporaryDir dir(QDir::tempPath() + "/morvalen-elf-tests-XXXXXX");
  return dir.path() + "/" + name;
}
}
