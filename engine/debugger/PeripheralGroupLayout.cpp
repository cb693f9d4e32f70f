#include "PeripheralGroupLayout.h"

namespace PeripheralGroupLayout
{
namespace
{
QString stem(const QString &name)
{
  int n = name.size();
  while (n > 0 && name[n - 1].isDigit() && name[n - 1].unicode() < 128)
    --n;
  return name.left(n);
}

bool isDecimalDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

QString head(const QString &name)
{
  const int i = name.indexOf(QLatin1Char('_'));
  return i < 0 ? name : name.left(i);
}

// The text before the last "_"; a null text for a name without one.
QString tailLess(const QString &name)
{
  const int i = name.lastIndexOf(QLatin1Char('_'));
  return i < 0 ? QString() : name.left(i);
}

bool letterSuccessor(const QString &before, const QString &after)
{
  if (before.isEmpty() || before.size() != after.size())
    return false;
  const int last = before.size() - 1;
  return before.left(last) == after.left(last) && after[last].unicode() == before[last].unicode() + 1;
}

const QString terminator = QStringLiteral("*** TERMINATOR ***");
}

void sortNames(QStringList &names)
{
  for (int i = 0; i < names.size(); ++i)
    for (int j = i + 1; j < names.size(); ++j) {
      const QString pi = stem(names[i]), pj = stem(names[j]);
      bool exchange;
      if (pi == pj)
        exchange = names[j].mid(pj.size()).toLongLong() < names[i].mid(pi.size()).toLongLong();
      else
        exchange = pi > pj;
      if (exchange)
        names.swapItemsAt(i, j);
    }
}

QList<QStringList> formRuns(const QStringList &sortedNames)
{
  QStringList names = sortedNames;
  names << terminator;
  QList<QStringList> runs;
  int at = 0;
  while (at < names.size() - 1) {
    const QString c = names[at];
    const QString s = names[at + 1];
    QStringList run{c};
    int next = at + 1;
    const int lastPos = c.size() - 1;
    if (!c.isEmpty() && isDecimalDigit(c[lastPos]) && s.size() > lastPos && isDecimalDigit(s[lastPos]) &&
        stem(c) == stem(s)) {
      while (next < names.size() - 1 && stem(names[next]) == stem(c))
        run << names[next++];
    } else if (c.count(QLatin1Char('_')) >= 2 && !tailLess(s).isNull() && tailLess(c) == tailLess(s)) {
      while (next < names.size() - 1 && !tailLess(names[next]).isNull() && tailLess(names[next]) == tailLess(c))
        run << names[next++];
    } else if (head(c) == head(s)) {
      while (next < names.size() - 1 && head(names[next]) == head(c))
        run << names[next++];
    } else if (letterSuccessor(c, s)) {
      while (next < names.size() - 1 && letterSuccessor(run.last(), names[next]))
        run << names[next++];
    }
    runs << run;
    at = next;
  }
  return runs;
}

QList<Column> columns(const QStringList &cpuGroups, const QList<QStringList> &runs)
{
  QList<Column> result;
  bool open = false;
  if (!cpuGroups.isEmpty()) {
    result << Column{cpuGroups, {}};
    open = true;
  }
  for (const QStringList &run : runs) {
    if (open) {
      if (result.last().switches.size() + run.size() < maximumColumnSwitches + 1 &&
          !result.last().switches.isEmpty())
        result.last().separatorsBefore << result.last().switches.size();
      else
        open = false;
    }
    for (const QString &name : run) {
      if (!open) {
        result << Column();
        open = true;
      }
      result.last().switches << name;
      if (result.last().switches.size() >= maximumColumnSwitches)
        open = false;
    }
  }
  return result;
}
}
