#include "HException.h"
#include "UnwindTable.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>

namespace {

// DWARF's x86-64 register numbers by the names readelf gives them.
int registerNumber(const QString &name)
{
  static const std::map<QString, int> numbers = {
      {QStringLiteral("rax"), 0}, {QStringLiteral("rdx"), 1},  {QStringLiteral("rcx"), 2},  {QStringLiteral("rbx"), 3},
      {QStringLiteral("rsi"), 4}, {QStringLiteral("rdi"), 5},  {QStringLiteral("rbp"), 6},  {QStringLiteral("rsp"), 7},
      {QStringLiteral("r8"), 8},  {QStringLiteral("r9"), 9},   {QStringLiteral("r10"), 10}, {QStringLiteral("r11"), 11},
      {QStringLiteral("r12"), 12}, {QStringLiteral("r13"), 13}, {QStringLiteral("r14"), 14}, {QStringLiteral("r15"), 15},
      {QStringLiteral("ra"), 16}};
  const auto it = numbers.find(name);
  return it == numbers.end() ? -1 : it->second;
}

} // namespace

// Every row of the C library's call frame information as readelf
// interprets it (-wF): the CFA and the return address's rule at each
// location, ours the same.  The library is code we did not write, with
// remembered and restored states around early returns.
TEST(UnwindTable, EveryRowOfTheCLibraryIsReadAsReadelfReadsIt)
{
  const QString readelf = QStandardPaths::findExecutable(QStringLiteral("readelf"));
  if (readelf.isEmpty())
    GTEST_SKIP() << "readelf is not installed";
  for (const char *path : {"/lib/x86_64-linux-gnu/libc.so.6", "/lib/x86_64-linux-gnu/libstdc++.so.6"}) {
    SCOPED_TRACE(path);
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
      continue;
    const UnwindTable table = UnwindTable::fromElf(file.readAll(), QString::fromLatin1(path));
    QProcess p;
    p.start(readelf, {QStringLiteral("-wF"), QString::fromLatin1(path)});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QStringList lines = QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    const QRegularExpression rowPattern(QStringLiteral("^([0-9a-f]{8,16}) (\\S+)\\s+(.*)$"));
    const QRegularExpression cfaPattern(QStringLiteral("^([a-z0-9]+)\\+(\\d+)$"));
    QStringList columns;
    bool inFde = false;
    int rows = 0, inside = 0, mismatches = 0;
    QString firstMismatch;
    for (const QString &line : lines) {
      // The rows below a CIE are its initial rules, at no address.
      if (line.contains(QStringLiteral(" CIE ")))
        inFde = false;
      else if (line.contains(QStringLiteral(" FDE ")))
        inFde = true;
      if (line.trimmed().startsWith(QStringLiteral("LOC"))) {
        columns = line.simplified().split(QLatin1Char(' '));
        continue;
      }
      const QRegularExpressionMatch m = rowPattern.match(line);
      if (!m.hasMatch() || columns.size() < 2 || !inFde)
        continue;
      const QRegularExpressionMatch cfa = cfaPattern.match(m.captured(2));
      if (!cfa.hasMatch())
        continue; // a CFA by expression: not evaluated here
      // A rule "in another register" reads "r10 (r10)": one column.
      QString valueText = m.captured(3);
      valueText.replace(QRegularExpression(QStringLiteral("r\\d+ \\(\\w+\\)")), QStringLiteral("reg"));
      const QStringList values = valueText.simplified().split(QLatin1Char(' '));
      const int raColumn = int(columns.indexOf(QStringLiteral("ra"))) - 2;
      if (raColumn < 0 || raColumn >= values.size())
        continue;
      const uint64_t location = m.captured(1).toULongLong(nullptr, 16);
      UnwindTable::Rules rules;
      ++rows;
      QString ours = QStringLiteral("none");
      if (table.rulesAt(location, rules)) {
        ours = QStringLiteral("cfa %1+%2 ra ").arg(rules.cfaRegister).arg(rules.cfaOffset);
        const auto ra = rules.registers.find(16);
        const UnwindTable::Rule rule = ra == rules.registers.end() ? UnwindTable::Rule{UnwindTable::Rule::Undefined, 0, 0}
                                                                   : ra->second;
        switch (rule.kind) {
        case UnwindTable::Rule::Undefined: ours += QStringLiteral("u"); break;
        case UnwindTable::Rule::SameValue: ours += QStringLiteral("s"); break;
        case UnwindTable::Rule::Offset:
          ours += QStringLiteral("c%1%2").arg(rule.offset < 0 ? QString() : QStringLiteral("+")).arg(rule.offset);
          break;
        case UnwindTable::Rule::ValOffset:
          ours += QStringLiteral("v%1%2").arg(rule.offset < 0 ? QString() : QStringLiteral("+")).arg(rule.offset);
          break;
        case UnwindTable::Rule::Register: ours += QStringLiteral("reg"); break;
        case UnwindTable::Rule::Expression: ours += QStringLiteral("exp"); break;
        }
      }
      QString raText = values[raColumn];
      if (raText == QStringLiteral("vexp"))
        raText = QStringLiteral("exp");
      const QString theirs =
          QStringLiteral("cfa %1+%2 ra %3").arg(registerNumber(cfa.captured(1))).arg(cfa.captured(2)).arg(raText);
      if (ours != theirs) {
        if (++mismatches <= 8)
          firstMismatch += QStringLiteral("at %1: ours %2, readelf %3\n").arg(location, 0, 16).arg(ours, theirs);
      }
      // Rows inside a frame, not at a function's entry.
      if (m.captured(2) != QStringLiteral("rsp+8"))
        ++inside;
    }
    EXPECT_GT(rows, 1000);
    EXPECT_GT(inside, 100);
    EXPECT_EQ(mismatches, 0) << firstMismatch.toStdString();
  }
}
