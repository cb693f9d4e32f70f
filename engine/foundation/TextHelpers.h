#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

class CountedItem;

// Texts for numbers, sizes, paths and dates as lists, status lines and
// reports show them, and small text, digest and base64 helpers.

// Unit types of the size functions: 0 = units of 1000 ("k", "M"),
// 1 = units of 1024 ("K", "M"), 2 = units of 1024 ("ki", "Mi").

// Decimal digits in groups of three separated by ","; with sign, "+" or "-"
// in front of a value that is not 0.  A negative value without sign is
// written plainly.
QString formatSignedThousands(int value, bool sign);
QString formatThousands(unsigned value);
// A size in whole kilo units, rounded up ("1 kB" for 1 to 1000 bytes in
// units of 1000).
QString formatKiloSize(unsigned value, int unitType, const QString &suffix, bool space);
// A size with one decimal in kilo (or, above one mega unit, mega) units;
// below one kilo unit "1 byte"/"%1 bytes" when bytesBelowUnit.
QString formatSize(unsigned value, int unitType, const QString &byteWord, const QString &suffix,
                   bool space, bool bytesBelowUnit);
QString formatMegaSize(unsigned value, int unitType, bool bytesBelowUnit);
// "%1 matches", or "%1 %2" with the count and the kind in lower case; empty
// with either flag set.
QString countLabel(const CountedItem &item, bool flag1, bool flag2);

// A path shortened for display to at most maximum characters: mode 0 keeps
// the head, "..." and as much of the tail as fits; mode 1 puts the file name
// first, then a dash, then the shortened directory.
QString abbreviatePath(const QString &path, int mode, int maximum);
// Where mode 1 takes its dash from (the editor's punctuation settings);
// null restores "--".
typedef QString (*DashSource)();
void setDashSource(DashSource source);

// "Today", "Yesterday", the weekday, or a month text, relative to today.
QString relativeDayName(const QDate &date, bool monthOnly);
QString relativeDayName(const QDate &date, bool monthOnly, const QDate &today);
// The history group a date falls in, relative to today.
QString dateGroupName(const QDate &date);
QString dateGroupName(const QDate &date, const QDate &today);
// "dd/mm/yyyy hh:mm"; "(not available)" for an invalid date or time.
QString formatDateTime(const QDateTime &time);
// The current value of a date or time macro name ("Date", "DateYear",
// "DateMonth", "DateDay", "Time", "TimeHour", "TimeMinute", "TimeSecond");
// false for any other name.
bool dateTimeMacroValue(const QString &name, QString &value);
bool dateTimeMacroValue(const QString &name, QString &value, const QDateTime &now);
// The earliest status-change time of the installation's main directories,
// computed once; null when none of them exists.
QDateTime installationTime();

// The items between ';' separators, a backslash making the next character
// literal.
QStringList splitEscapedList(const QString &text, bool keepEmpty);
// splitCommandLine lives with the child-process helpers (QTxProcess.h).
QString escapeHtml(const QString &text);
QString unescapeHtml(const QString &text);
// Rich text of a description for tool tips and "What's This": the simple
// formatting tags and the known entities are kept, every other "<", ">"
// and "&" is escaped, and line breaks become <br/>.
QString safeRichText(const QString &text);
bool hasNonLatin1Characters(const QString &text);

QString md5Hex(const QString &text);
QString md5HexOfBytes(const QByteArray &bytes);
unsigned crc32OfText(const QString &text);
QString base64OfBytes(const unsigned char *bytes, int length);
QString base64OfArray(const QByteArray &bytes);
QByteArray bytesFromBase64(const QString &text);
