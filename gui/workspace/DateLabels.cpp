/*
 * Turns a date and a given today into heading text by testing the distance in days from near to
 * far, so the later tests count on the earlier ones having failed. Weekday and month names come
 * from the C locale and stay English whatever the user's locale.
 */
#include "DateLabels.h"

#include <QLocale>

namespace DateLabels {

QString relativeDateLabel(const QDate &date, const QDate &today)
{
  if (!date.isValid())
    return QStringLiteral("Ancient");
  const qint64 days = date.daysTo(today);
  if (days < 0)
    return QStringLiteral("Future");
  if (days == 0)
    return QStringLiteral("Today");
  if (days == 1)
    return QStringLiteral("Yesterday");
  if (days < 7)
    return QLocale::c().dayName(date.dayOfWeek(), QLocale::LongFormat);
  if (days < 14)
    return QStringLiteral("Last Week");
  if (days < 21)
    return QStringLiteral("Two Weeks Ago");
  if (days < 28)
    return QStringLiteral("Three Weeks Ago");
  // Days 28 to 61, whatever the calendar month.
  if (days < 62)
    return QStringLiteral("Last Month");
  if (days < 366)
    return QStringLiteral("Older");
  return QStringLiteral("Ancient");
}

QString shortDateLabel(const QDate &date, const QDate &today)
{
  if (!date.isValid())
    return QString();
  const qint64 days = date.daysTo(today);
  if (days == 0)
    return QStringLiteral("Today");
  if (days == 1)
    return QStringLiteral("Yesterday");
  // Within the current week (weeks start on Monday).
  const QDate monday = today.addDays(1 - today.dayOfWeek());
  // On a Wednesday, monday is today minus 2: that Monday gives its weekday name, while the Sunday
  // before it gives only a month.
  if (date >= monday && date < today)
    return QLocale::c().dayName(date.dayOfWeek(), QLocale::LongFormat);
  if (date.year() != today.year())
    return QLocale::c().toString(date, QStringLiteral("MMM yyyy"));
  return QLocale::c().toString(date, QStringLiteral("MMM"));
}

} // namespace DateLabels
