// The Date built-in: Julian day numbers against Python's datetime, fields,
// setters and texts.
#include "ScriptTestSupport.h"

#include "ESNativeDate.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {

struct CalendarDate
{
  int year, month, day;
};

const CalendarDate dates[] = {
  {1752, 9, 14}, {1800, 2, 28}, {1800, 3, 1}, {1899, 12, 31}, {1900, 1, 1}, {1900, 2, 28}, {1900, 3, 1},
  {1970, 1, 1}, {1999, 12, 31}, {2000, 1, 1}, {2000, 2, 29}, {2000, 3, 1}, {2004, 2, 29}, {2023, 6, 15},
  {2024, 12, 31}, {2038, 1, 19}, {2100, 2, 28}, {2100, 3, 1}, {2400, 2, 29}, {3000, 7, 4}, {7999, 12, 31},
};

// Julian day numbers from Python: the proleptic Gregorian ordinal plus 1721425.
QList<long long> pythonDayNumbers(QString &failure)
{
  QString python = QStringLiteral(MORVALEN_PYTHON);
  if (python.isEmpty() || !QFile::exists(python))
    python = QStandardPaths::findExecutable(QStringLiteral("python3"));
  if (python.isEmpty()) {
    failure = QStringLiteral("python3 is not installed: the reference day numbers cannot be computed");
    return {};
  }
  QString program = QStringLiteral("import datetime\nfor y, m, d in [");
  for (const CalendarDate &d : dates)
    program += QStringLiteral("(%1,%2,%3),").arg(d.year).arg(d.month).arg(d.day);
  program += QStringLiteral("]:\n    print(datetime.date(y, m, d).toordinal() + 1721425)\n");
  QProcess p;
  p.start(python, {QStringLiteral("-c"), program});
  if (!p.waitForFinished(30000) || p.exitCode() != 0) {
    failure = QStringLiteral("python3 failed: ") + QString::fromUtf8(p.readAllStandardError());
    return {};
  }
  QList<long long> numbers;
  for (const QByteArray &line : p.readAllStandardOutput().split('\n'))
    if (!line.trimmed().isEmpty())
      numbers.append(line.trimmed().toLongLong());
  return numbers;
}

} // namespace

class DateBuiltin : public ScriptFixture
{
};

TEST_F(DateBuiltin, DayNumbersAgreeWithPython)
{
  QString failure;
  QList<long long> reference = pythonDayNumbers(failure);
  ASSERT_TRUE(failure.isEmpty()) << failure;
  ASSERT_EQ(reference.size(), int(sizeof(dates) / sizeof(dates[0])));
  for (int i = 0; i < reference.size(); i++) {
    const CalendarDate &d = dates[i];
    EXPECT_EQ((long long)ESNativeDate::dayNumber(d.year, d.month, d.day), reference[i]) << d.year << "-" << d.month;
    int y, m, day;
    ESNativeDate::dateOfDayNumber(double(reference[i]), y, m, day);
    EXPECT_EQ(y, d.year);
    EXPECT_EQ(m, d.month);
    EXPECT_EQ(day, d.day);
    // The same day through the script methods (years 0-99 aside).
    QString program = QStringLiteral("var d = new Date(); d.setTime(211813488000000); d.setFullYear(%1, %2, %3); "
                                     "d.getTime() / 86400000 + ':' + d.getFullYear() + ':' + d.getMonth() + ':' + d.getDate()")
                        .arg(d.year).arg(d.month - 1).arg(d.day);
    EXPECT_EQ(run(program), QStringLiteral("%1:%2:%3:%4").arg(reference[i]).arg(d.year).arg(d.month - 1).arg(d.day))
      << program;
  }
}

TEST_F(DateBuiltin, FieldsAndSetters)
{
  const ProgramCase cases[] = {
    {"var d = new Date(); d.setTime(211813488000000); d.getTime() + ':' + d.getTimezoneOffset()", "211813488000000:0"},
    {"var d = new Date(); d.setTime(211813488000000); d.getDay() + ':' + d.getMonth() + ':' + d.getFullYear()", "6:0:2000"},
    {"var d = new Date(); d.setTime(211813488000000); d.toString()", "Sat Jan 1 00:00:00 2000"},
    {"var d = new Date(); d.setTime(211813488000000); d.toDateString()", "Sat Jan 1 2000"},
    {"var d = new Date(); d.setTime(210866803200000); d.getFullYear() + '-' + d.getMonth() + '-' + d.getDate()", "1970-0-1"},
    {"var d = new Date(); d.setTime(211813488000000.5); d.valueOf() + ':' + d.getTime()", "211813488000000.5:211813488000000"},
    {"var d = new Date(); d.setTime(211813488000000.5); d.valueOf() - 211813488000000", "0.5"},
    {"var d = new Date(); d.setTime(9e15)", "NaN"},
    {"var d = new Date(); d.setTime(-1); d.valueOf()", "-1"},
    {"var d = new Date(); d.setTime(211813488000000); d.setDate(31); d.setMonth(1)", "NaN"},
    {"var d = new Date(); d.setTime(211813488000000); d.setDate(31); d.setMonth(1, 28); d.getMonth() + ':' + d.getDate()", "1:28"},
    {"var d = new Date(); d.setTime(211813488000000); d.setSeconds(9, 8); d.setHours(10, 30); d.getHours() + ':' + d.getMinutes() + ':' + d.getSeconds() + ':' + d.getMilliseconds()",
     "10:30:9:8"},
    {"var d = new Date(); d.setTime(211813488000000); d.setMinutes(5, 6, 7); d.getMinutes() + ':' + d.getSeconds() + ':' + d.getMilliseconds()",
     "5:6:7"},
    {"var d = new Date(); d.setTime(211813488000000); d.setMilliseconds(250); d.getUTCMilliseconds()", "250"},
    {"var d = new Date(); d.setTime(211813488000000); d.setFullYear(50); d.getFullYear()", "1950"},
    {"var d = new Date(); d.setTime(211813488000000); d.setHours(9, 5, 3); d.toTimeString()", "09:05:03"},
    {"var d = new Date(); d.setTime(211813488000000); d.setMonth(12)", "NaN"},
    {"var d = new Date(); d.setTime(211813488000000); d.setDate(0)", "NaN"},
    {"var d = new Date(); d.setTime(211813488000000); d.setFullYear(1752, 8, 13)", "NaN"},
    {"var d = new Date(); d.setTime(211813488000000); isNaN(d.setFullYear(1752, 8, 14))", "false"},
    {"var d = new Date(1, 2, 3); d.valueOf() + ':' + d.getTime() + ':' + d.toString() + ':'", "0:NaN::"},
    {"var n = new Date(); n.getFullYear() >= 2024", "true"},
    {"var o = {s: Date.prototype.setTime}; o.s(5); var r; try { var p = {g: Date.prototype.getTime}; p.g(); } catch (e) { r = e.name + ':' + e.message; } r",
     "TypeError:Date object required"},
    {"var o = {g: Date.prototype.getTimezoneOffset}; o.g()", "0"},
    {"Date.prototype.length + ':' + Date.prototype.setUTCMinutes.length + ':' + Date.prototype.setHours.length", "7:3:4"},
    {"var d = new Date(); d.setTime(211813488000000); d + ''", "Sat Jan 1 00:00:00 2000"},
    {"var d = new Date(); d.setTime(211813488000000); d - 0", "211813488000000"},
  };
  for (const ProgramCase &c : cases)
    EXPECT_EQ(run(QString::fromLatin1(c.source)), QString::fromLatin1(c.expected)) << c.source;
}
