#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// The text of a golden file checked in beside the tests.
inline QString readGolden(const char *name)
{
  QFile file(QStringLiteral(MORVALEN_TEST_DATA "/") + QLatin1String(name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return QString::fromUtf8(file.readAll());
}

// Its lines, without the empty one after the last line feed.
inline QStringList readGoldenLines(const char *name)
{
  QStringList lines = readGolden(name).split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  return lines;
}
