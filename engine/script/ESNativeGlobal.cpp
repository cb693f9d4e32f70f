#include "ESNativeGlobal.h"

#include "ESContext.h"
#include "ESConversions.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <limits>

namespace {
enum { Eval = 1, ParseInt = 2, ParseFloat = 3, IsNaN = 4, IsFinite = 5, Load = 6 };

bool isWhite(QChar c)
{
  ushort u = c.unicode();
  return u == 9 || u == 10 || u == 11 || u == 12 || u == 13 || u == 32 || u == 0xa0 || u == 0xfeff ||
         u == 0x2028 || u == 0x2029 || c.category() == QChar::Separator_Space;
}

double parseInteger(const QString &text, int32_t radix)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  int i = 0, n = int(text.size());
  while (i < n && isWhite(text[i]))
    i++;
  double sign = 1;
  if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
    if (text[i] == QLatin1Char('-'))
      sign = -1;
    i++;
  }
  bool stripPrefix = true;
  if (radix != 0) {
    if (radix < 2 || radix > 36)
      return nan;
    if (radix != 16)
      stripPrefix = false;
  } else {
    radix = 10;
  }
  if (stripPrefix && i + 1 < n && text[i] == QLatin1Char('0') &&
      (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
    i += 2;
    radix = 16;
  }
  double value = 0;
  int digits = 0;
  for (; i < n; i++) {
    ushort c = text[i].unicode();
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'z' ? c - 'a' + 10 : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : 99;
    if (d >= radix)
      break;
    value = value * radix + d;
    digits++;
  }
  if (digits == 0)
    return nan;
  return sign * value;
}

double parseFloatText(const QString &text)
{
  int i = 0, n = int(text.size());
  while (i < n && isWhite(text[i]))
    i++;
  int start = i;
  if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
    i++;
  if (QStringView(text).mid(i).startsWith(QLatin1String("Infinity")))
    return text[start] == QLatin1Char('-') ? -std::numeric_limits<double>::infinity()
                                           : std::numeric_limits<double>::infinity();
  int digits = 0;
  while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
    i++;
    digits++;
  }
  if (i < n && text[i] == QLatin1Char('.')) {
    i++;
    while (i < n && text[i].unicode() >= '0' && text[i].unicode() <= '9') {
      i++;
      digits++;
    }
  }
  if (digits == 0)
    return std::numeric_limits<double>::quiet_NaN();
  if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
    int j = i + 1;
    if (j < n && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
      j++;
    int expDigits = 0;
    while (j < n && text[j].unicode() >= '0' && text[j].unicode() <= '9') {
      j++;
      expDigits++;
    }
    if (expDigits > 0)
      i = j;
  }
  return std::strtod(text.mid(start, i - start).toLatin1().constData(), nullptr);
}
} // namespace

ESObject *ESNativeGlobal::initialise(ESContext *c)
{
  ESObject *g = c->globalObject;
  put(c, g, internAtom(QStringLiteral("NaN")), esNaN);
  put(c, g, internAtom(QStringLiteral("Infinity")), esInfinity);
  put(c, g, internAtom(QStringLiteral("undefined")), ESValue());
  static const struct
  {
    const char *name;
    int length;
    int index;
  } functions[] = {
    {"eval", 1, Eval}, {"parseInt", 2, ParseInt}, {"parseFloat", 1, ParseFloat},
    {"isNaN", 1, IsNaN}, {"isFinite", 1, IsFinite}, {"load", 1, Load},
  };
  for (const auto &f : functions)
    c->addMethod(g, ESMethodInfo(f.name, f.name, f.length, 0, f.index), c->functionPrototype, this);
  return g;
}

ESObject *ESNativeGlobal::construct(ESContext *c, ESObject *, int, ESValue *)
{
  c->throwPlainError(QStringLiteral("bad signature in builtin construct"));
}

namespace {
// Opens a regular file (devices, pipes and directories are not scripts).
bool openScript(QFile &file, const QString &path)
{
  file.setFileName(path);
  return QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
}
} // namespace

bool ESNativeGlobal::load(ESContext *c, const QString &name)
{
  QFile file;
  QString opened;
  if (openScript(file, name)) {
    opened = name;
  } else {
    for (const QString &directory : loadPath) {
      if (openScript(file, directory + QLatin1Char('/') + name)) {
        opened = file.fileName();
        break;
      }
    }
  }
  if (opened.isEmpty())
    return false;
  // The size is read again while reading: the file may grow after the check.
  const qint64 limit = maximumLoadSize;
  if (file.size() > limit)
    c->throwPlainError(QStringLiteral("script file too large to load: ") + opened);
  QByteArray bytes = file.read(limit + 1);
  file.close();
  if (bytes.size() > limit)
    c->throwPlainError(QStringLiteral("script file too large to load: ") + opened);
  c->checkMemory(size_t(bytes.size()) * 2 * sizeof(QChar));
  QString text = QString::fromUtf8(bytes);
  bytes.clear();
  ESContext::ScriptCodeOnly scriptCode(c);
  ESEvalResult result = c->evaluate(opened, text);
  if (result.status == ESEvalException)
    throw ESException(result.value);
  return true;
}

void ESNativeGlobal::call(ESContext *c, ESObject *function, ESObject *, int argc, ESValue *args)
{
  switch (function->methodIndex) {
  case Eval: {
    ESValue v = argument(0, argc, args);
    if (v.isObject() && (c->isStringObject(v.object) || c->isNumberObject(v.object) || c->isBooleanObject(v.object)))
      v = v.object->value;
    if (v.isString()) {
      // The text runs as script code: it may collect.
      ESContext::ScriptCodeOnly scriptCode(c);
      ESEvalResult r = c->evaluate(QString(), v.text());
      args[0] = r.status == ESEvalException ? ESValue() : r.value;
    } else {
      args[0] = v;
    }
    return;
  }
  case ParseInt: {
    QString text = toString(c, argument(0, argc, args));
    int32_t radix = toInt32(c, argument(1, argc, args));
    args[0] = ESValue::fromNumber(parseInteger(text, radix));
    return;
  }
  case ParseFloat:
    args[0] = ESValue::fromNumber(parseFloatText(toString(c, argument(0, argc, args))));
    return;
  case IsNaN:
    args[0] = ESValue::fromBool(std::isnan(numberValue(c, argument(0, argc, args))));
    return;
  case IsFinite:
    args[0] = ESValue::fromBool(std::isfinite(numberValue(c, argument(0, argc, args))));
    return;
  case Load:
    args[0] = ESValue::fromBool(load(c, toString(c, argument(0, argc, args))));
    return;
  default:
    c->throwPlainError(QStringLiteral("bad signature in builtin call"));
  }
}
