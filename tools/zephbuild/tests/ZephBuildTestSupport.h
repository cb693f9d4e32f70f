// What the zephbuild tests read from a build's output.
#pragma once

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace programtest {

// The names of the build groups the output shows (without job prefixes),
// sorted.
inline QStringList groups(const QByteArray &out)
{
  QStringList result;
  static const QRegularExpression group(
      "^(?:\\d+>)?\\s*((?:Compiling|Assembling|Linking|Generating linker script) [^ ]+)");
  for (const QString &line : QString::fromUtf8(out).split('\n')) {
    const auto m = group.match(line);
    if (m.hasMatch())
      result << m.captured(1);
  }
  result.sort();
  return result;
}

} // namespace programtest
