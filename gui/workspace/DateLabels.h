#pragma once

#include <QDate>
#include <QString>

// Headings of lists ordered by date.
namespace DateLabels {

// "Future", "Today", "Yesterday", the weekday name within the last seven
// days, "Last Week", "Two Weeks Ago", "Three Weeks Ago", "Last Month",
// "Older" (within a year) and "Ancient".
QString relativeDateLabel(const QDate &date, const QDate &today);
// "Today", "Yesterday", the weekday name within the current week, the month
// and year ("MMM yyyy") for another year, else the month name ("MMM").
QString shortDateLabel(const QDate &date, const QDate &today);

} // namespace DateLabels
