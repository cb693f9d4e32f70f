#pragma once

#include "ClangDLL.h"
#include "ClangServer.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <unistd.h>

inline void PrintTo(const QString &s, std::ostream *out)
{
  *out << '"' << s.toStdString() << '"';
}

inline QString fixture(const char *name)
{
  return QStringLiteral(MORVALEN_TEST_DATA "/fixtures/") + QString::fromLatin1(name);
}

inline QString indexProgram()
{
  return QStringLiteral(MORVALEN_INSTALL_TREE "/bin/index");
}

// Runs a reference program; its standard output and error together.
inline QByteArray runReference(const QString &program, const QStringList &arguments, int *status = nullptr)
{
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, arguments);
  p.waitForFinished(60000);
  if (status)
    *status = p.exitCode();
  return p.readAll();
}

inline QList<QByteArray> fileLines(const QString &path)
{
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll().split('\n');
}

// A character column (1-based, UTF-16 units) of a byte column of a UTF-8 line.
inline int characterColumn(const QByteArray &line, int byteColumn)
{
  return int(QString::fromUtf8(line.left(byteColumn - 1)).size()) + 1;
}

enum class BridgeKind { inProcess, server };

inline std::unique_ptr<ClangInterface> makeBridge(BridgeKind kind)
{
  if (kind == BridgeKind::inProcess)
    return std::make_unique<ClangDLL>(QByteArray(MORVALEN_LIBCLANG));
  return std::make_unique<ClangServer>(QByteArray(MORVALEN_LIBCLANG), indexProgram());
}
