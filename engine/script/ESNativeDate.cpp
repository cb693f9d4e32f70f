#include "ESNativeDate.h"

#include "ESContext.h"
#include "ESConversions.h"

#include <QDateTime>
#include <cmath>
#include <limits>

namespace {
enum { Constructor = 0, ToString = 1, ToDateString, ToTimeString, ToLocaleString, ToLocaleDateString,
       ToLocaleTimeString, ValueOf, GetTime, GetFullYear, GetUTCFullYear, GetMonth, GetUTCMonth, GetDate,
       GetUTCDate, GetDay, GetUTCDay, GetHours, GetUTCHours, GetMinutes, GetUTCMinutes, GetSeconds,
       GetUTCSeconds, GetMilliseconds, GetUTCMilliseconds, GetTimezoneOffset, SetTime, SetMilliseconds,
       SetUTCMilliseconds, SetSeconds, SetUTCSeconds, SetMinutes, SetUTCMinutes, SetHours, SetUTCHours,
       SetDate, SetUTCDate, SetMonth, SetUTCMonth, SetFullYear, SetUTCFullYear, ToUTCString };

const double msPerDay = 86400000.0;
const double notANumber = std::numeric_limits<double>::quiet_NaN();
// The calendar holds dates from 14 September 1752 to the end of the year 8000.
const double firstDay = 2361222;
const double lastDay = 4643517;

double floorDiv(double a, double b)
{
  return std::floor(a / b);
}

bool validCalendarDate(int year, int month, int day)
{
  if (month < 1 || month > 12 || day < 1)
    return false;
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  int limit = days[month - 1] + (month == 2 && leap ? 1 : 0);
  if (day > limit)
    return false;
  double jdn = ESNativeDate::dayNumber(year, month, day);
  return jdn >= firstDay && jdn <= lastDay;
}

// The calendar fields of a time value; false when it holds no calendar date.
struct Fields
{
  int year, month, day;  // month 1-12
  int hour, minute, second, millisecond;
  double jdn;
};

bool split(double t, Fields &f)
{
  if (!std::isfinite(t))
    return false;
  f.jdn = std::floor(t / msPerDay);
  if (f.jdn < firstDay || f.jdn > lastDay)
    return false;
  double within = std::fmod(t, msPerDay);
  long long ms = within < 0 ? 0 : (long long)within;
  f.hour = int((ms / 3600000) % 24);
  f.minute = int((ms / 60000) % 60);
  f.second = int((ms / 1000) % 60);
  f.millisecond = int(ms % 1000);
  ESNativeDate::dateOfDayNumber(f.jdn, f.year, f.month, f.day);
  return true;
}

double timeValueOf(const Fields &f)
{
  return f.jdn * msPerDay + f.hour * 3600000.0 + f.minute * 60000.0 + f.second * 1000.0 + f.millisecond;
}

double recomputed(double t)
{
  Fields f;
  return split(t, f) ? timeValueOf(f) : notANumber;
}

double makeTime(double h, double m, double s, double ms)
{
  return std::floor(h) * 3600000.0 + std::floor(m) * 60000.0 + std::floor(s) * 1000.0 + std::floor(ms);
}

double makeDay(double year, double month, double date)
{
  if (!std::isfinite(year) || !std::isfinite(month) || !std::isfinite(date))
    return notANumber;
  double y = std::trunc(year), m = std::trunc(month), d = std::trunc(date);
  if (std::fabs(y) > 1e6 || std::fabs(m) > 1e6 || std::fabs(d) > 1e6)
    return notANumber;
  int yi = int(y);
  if (yi >= 0 && yi <= 99)
    yi += 1900;
  if (!validCalendarDate(yi, int(m) + 1, int(d)))
    return notANumber;
  return ESNativeDate::dayNumber(yi, int(m) + 1, int(d));
}

double timeClip(double t)
{
  if (!std::isfinite(t))
    return t;
  if (t > 8.64e15)
    return notANumber;
  return t;
}

double day(double t) { return std::floor(t / msPerDay); }
double timeWithinDay(double t) { return std::fmod(t, msPerDay); }
double hourFromTime(double t) { return std::fmod(std::floor(t / 3600000.0), 24); }
double minFromTime(double t) { return std::fmod(std::floor(t / 60000.0), 60); }
double secFromTime(double t) { return std::fmod(std::floor(t / 1000.0), 60); }
double msFromTime(double t) { return std::fmod(t, 1000); }

QDateTime qtDateTime(const Fields &f)
{
  return QDateTime(QDate(f.year, f.month, f.day), QTime(f.hour, f.minute, f.second, f.millisecond));
}
} // namespace

double ESNativeDate::dayNumber(int year, int month, int dayOfMonth)
{
  double b = month + 12.0 * year + 57597;
  double c = std::floor(((b - 12 * floorDiv(b, 12)) * 2 + 7 + 365 * b) / 12);
  return floorDiv(b, 4800) - floorDiv(b, 1200) + 38 + c + dayOfMonth + floorDiv(b, 48) - 32083;
}

void ESNativeDate::dateOfDayNumber(double j, int &year, int &month, int &dayOfMonth)
{
  double l = std::floor(j) + 68569;
  double n = floorDiv(4 * l, 146097);
  l = l - floorDiv(146097 * n + 3, 4);
  double i = floorDiv(4000 * (l + 1), 1461001);
  l = l - floorDiv(1461 * i, 4) + 31;
  double jj = floorDiv(80 * l, 2447);
  dayOfMonth = int(l - floorDiv(2447 * jj, 80));
  l = floorDiv(jj, 11);
  month = int(jj + 2 - 12 * l);
  year = int(100 * (n - 49) + i + l);
}

ESObject *ESNativeDate::initialise(ESContext *c)
{
  ESObject *p = c->datePrototype;
  p->defineOwn(esAtoms().length, ESValue::fromNumber(7), ES_READONLY | ES_DONTENUM | ES_DONTDELETE);
  ESObject *ctor = c->defineBuiltinConstructor(ESMethodInfo("Date", "Date", 1, 1, Constructor), p, this);
  static const struct
  {
    const char *name;
    int length;
  } methods[] = {
    {"toString", 0}, {"toDateString", 0}, {"toTimeString", 0}, {"toLocaleString", 0},
    {"toLocaleDateString", 0}, {"toLocaleTimeString", 0}, {"valueOf", 0}, {"getTime", 0},
    {"getFullYear", 0}, {"getUTCFullYear", 0}, {"getMonth", 0}, {"getUTCMonth", 0}, {"getDate", 0},
    {"getUTCDate", 0}, {"getDay", 0}, {"getUTCDay", 0}, {"getHours", 0}, {"getUTCHours", 0},
    {"getMinutes", 0}, {"getUTCMinutes", 0}, {"getSeconds", 0}, {"getUTCSeconds", 0},
    {"getMilliseconds", 0}, {"getUTCMilliseconds", 0}, {"getTimezoneOffset", 0}, {"setTime", 1},
    {"setMilliseconds", 1}, {"setUTCMilliseconds", 1}, {"setSeconds", 2}, {"setUTCSeconds", 2},
    {"setMinutes", 2}, {"setUTCMinutes", 3}, {"setHours", 4}, {"setUTCHours", 4}, {"setDate", 1},
    {"setUTCDate", 1}, {"setMonth", 2}, {"setUTCMonth", 2}, {"setFullYear", 3}, {"setUTCFullYear", 3},
    {"toUTCString", 0},
  };
  int index = ToString;
  for (const auto &m : methods) {
    QByteArray full = QByteArray("Date.prototype.") + m.name;
    c->addBuiltinMethod(p, ESMethodInfo(m.name, full.constData(), m.length, 0, index++), this);
  }
  return ctor;
}

ESObject *ESNativeDate::construct(ESContext *c, ESObject *function, int argc, ESValue *)
{
  if (function->methodIndex != Constructor)
    c->throwPlainError(QStringLiteral("bad signature in builtin construct"));
  double t = 0;
  if (argc == 0) {
    QDateTime now = QDateTime::currentDateTime();
    QTime time = now.time();
    t = double(now.date().toJulianDay()) * msPerDay + time.msecsSinceStartOfDay();
  }
  return c->newObject(c->datePrototype, this, ESValue::fromNumber(t));
}

void ESNativeDate::call(ESContext *c, ESObject *function, ESObject *self, int argc, ESValue *args)
{
  const int index = function->methodIndex;
  if (index <= Constructor || index > ToUTCString)
    c->throwPlainError(QStringLiteral("bad signature in builtin call"));
  auto number = [&](int n) { return numberValue(c, argument(n, argc, args)); };
  auto passed = [&](int n) { return n < argc && !args[n].isUndefined(); };
  if (index == GetTimezoneOffset) {
    args[0] = ESValue::fromNumber(0);
    return;
  }
  if (index == SetTime) {
    double v = timeClip(number(0));
    self->value = ESValue::fromNumber(v);
    args[0] = ESValue::fromNumber(v);
    return;
  }
  double first = index >= SetMilliseconds ? number(0) : 0;
  if (!c->isDateObject(self))
    c->throwTypeError(QStringLiteral("Date object required"));
  const double stored = self->value.isNumber() ? self->value.number : numberValue(c, self->value);
  Fields f;
  const bool valid = split(stored, f);
  switch (index) {
  case ToString:
  case ToLocaleString:
  case ToUTCString:
    args[0] = ESValue::fromText(valid ? qtDateTime(f).toString(Qt::TextDate) : QString());
    return;
  case ToDateString:
  case ToLocaleDateString:
    args[0] = ESValue::fromText(valid ? QDate(f.year, f.month, f.day).toString(Qt::TextDate) : QString());
    return;
  case ToTimeString:
  case ToLocaleTimeString:
    args[0] = ESValue::fromText(valid ? QTime(f.hour, f.minute, f.second).toString(Qt::TextDate) : QString());
    return;
  case ValueOf:
    args[0] = ESValue::fromNumber(stored);
    return;
  default:
    break;
  }
  if (index <= GetUTCMilliseconds) {
    double r = notANumber;
    if (valid) {
      switch (index) {
      case GetTime: r = timeValueOf(f); break;
      case GetFullYear: case GetUTCFullYear: r = f.year; break;
      case GetMonth: case GetUTCMonth: r = f.month - 1; break;
      case GetDate: case GetUTCDate: r = f.day; break;
      case GetDay: case GetUTCDay: r = QDate(f.year, f.month, f.day).dayOfWeek(); break;
      case GetHours: case GetUTCHours: r = f.hour; break;
      case GetMinutes: case GetUTCMinutes: r = f.minute; break;
      case GetSeconds: case GetUTCSeconds: r = f.second; break;
      default: r = f.millisecond; break;
      }
    }
    args[0] = ESValue::fromNumber(r);
    return;
  }
  const double t = recomputed(stored);
  const double year = valid ? double(f.year) : notANumber;
  const double month = valid ? double(f.month - 1) : notANumber;
  const double date = valid ? double(f.day) : notANumber;
  double result;
  switch (index) {
  case SetMilliseconds:
  case SetUTCMilliseconds:
    result = day(t) * msPerDay + makeTime(hourFromTime(t), minFromTime(t), secFromTime(t), first);
    break;
  case SetSeconds:
  case SetUTCSeconds:
    result = day(t) * msPerDay +
             makeTime(hourFromTime(t), minFromTime(t), first, passed(1) ? number(1) : msFromTime(t));
    break;
  case SetMinutes:
  case SetUTCMinutes:
    result = day(t) * msPerDay + makeTime(hourFromTime(t), first, passed(1) ? number(1) : secFromTime(t),
                                          passed(2) ? number(2) : msFromTime(t));
    break;
  case SetHours:
  case SetUTCHours:
    result = day(t) * msPerDay + makeTime(first, passed(1) ? number(1) : minFromTime(t),
                                          passed(2) ? number(2) : secFromTime(t),
                                          passed(3) ? number(3) : msFromTime(t));
    break;
  case SetDate:
  case SetUTCDate:
    result = makeDay(year, month, first) * msPerDay + timeWithinDay(t);
    break;
  case SetMonth:
  case SetUTCMonth:
    result = makeDay(year, first, passed(1) ? number(1) : date) * msPerDay + timeWithinDay(t);
    break;
  default:  // setFullYear
    result = makeDay(first, passed(1) ? number(1) : month, passed(2) ? number(2) : date) * msPerDay +
             timeWithinDay(t);
    break;
  }
  result = timeClip(result);
  self->value = ESValue::fromNumber(result);
  args[0] = ESValue::fromNumber(result);
}
