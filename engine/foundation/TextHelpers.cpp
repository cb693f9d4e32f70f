#include "TextHelpers.h"

#include <QRegularExpression>

#include "Checksums.h"
#include "CountedItem.h"
#include "Encodings.h"
#include "HostPlatform.h"
#include "MD5Sum.h"
#include "XmlMacroExpansion.h"

#include <QDir>
#include <QFileInfo>

#include <cstdint>
#include <vector>

namespace {

// Groups of three from the right, the highest group unpadded.
QString groupedDigits(uint64_t value)
{
  if (value < 1000)
    return QString::number(value);
  QString out;
  while (value >= 1000) {
    out.prepend(QStringLiteral(",%1").arg(unsigned(value % 1000), 3, 10, QLatin1Char('0')));
    value /= 1000;
  }
  out.prepend(QString::number(value));
  return out;
}

unsigned kiloUnit(int unitType)
{
  return unitType == 0 ? 1000u : 1024u;
}

QString kiloPrefix(int unitType)
{
  switch (unitType) {
  case 0: return QStringLiteral("k");
  case 2: return QStringLiteral("ki");
  default: return QStringLiteral("K");
  }
}

QString megaPrefix(int unitType)
{
  return unitType == 2 ? QStringLiteral("Mi") : QStringLiteral("M");
}

DashSource dashSource = nullptr;

} // namespace

QString formatSignedThousands(int value, bool sign)
{
  int64_t v = value;
  QString prefix;
  if (sign) {
    if (v < 0) {
      prefix = QStringLiteral("-");
      v = -v;
    } else if (v > 0) {
      prefix = QStringLiteral("+");
    }
  }
  if (v < 1000)
    return prefix + QString::number(v);
  return prefix + groupedDigits(uint64_t(v));
}

QString formatThousands(unsigned value)
{
  return groupedDigits(value);
}

QString formatKiloSize(unsigned value, int unitType, const QString &suffix, bool space)
{
  const unsigned u = kiloUnit(unitType);
  const QString prefix = kiloPrefix(unitType);
  const QString gap = space ? QStringLiteral(" ") : QString();
  if (value == 0)
    return QStringLiteral("0") + gap + prefix + suffix;
  // Whole units rounded up: any part of a unit counts as one.
  const unsigned units = value / u + (value % u ? 1u : 0u);
  return groupedDigits(units) + gap + prefix + suffix;
}

QString formatSize(unsigned value, int unitType, const QString &, const QString &suffix, bool space,
                   bool bytesBelowUnit)
{
  uint64_t u = kiloUnit(unitType);
  QString prefix = kiloPrefix(unitType);
  if (uint64_t(value) > u * u) {
    u = u * u;
    prefix = megaPrefix(unitType);
  }
  if (value < u && bytesBelowUnit)
    return value == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(value);
  const uint64_t whole = value / u;
  const uint64_t tenths = (value % u) * 10 / u;
  return groupedDigits(whole) + QLatin1Char('.') + QString::number(tenths)
         + (space ? QStringLiteral(" ") : QString()) + prefix + suffix;
}

QString formatMegaSize(unsigned value, int unitType, bool bytesBelowUnit)
{
  const uint64_t mega = unitType == 0 ? 1000000u : 1048576u;
  if (value < mega)
    return formatSize(value, unitType, QStringLiteral("bytes"), QStringLiteral("B"), true, bytesBelowUnit);
  const uint64_t whole = value / mega;
  const uint64_t tenths = (value % mega) * 10 / mega;
  if (tenths)
    return QStringLiteral("%1.%2 %3B").arg(groupedDigits(whole)).arg(tenths).arg(megaPrefix(unitType));
  return QStringLiteral("%1 %2B").arg(groupedDigits(whole), megaPrefix(unitType));
}

QString countLabel(const CountedItem &item, bool flag1, bool flag2)
{
  if (flag1 || flag2)
    return QString();
  if (item.matchCount() != 0)
    return QStringLiteral("%1 matches").arg(item.matchCount());
  return QStringLiteral("%1 %2").arg(item.count()).arg(item.kindName().toLower());
}

void setDashSource(DashSource source)
{
  dashSource = source;
}

QString abbreviatePath(const QString &path, int mode, int maximum)
{
  const QChar sep = QDir::separator();
  const int slash = int(path.lastIndexOf(sep));
  const QString fileName = path.mid(slash + 1);
  if (mode == 1) {
    const QString dash = dashSource ? dashSource() : QStringLiteral("--");
    const QString directory = slash < 0 ? QString() : path.left(slash);
    return fileName + QLatin1Char(' ') + dash + QLatin1Char(' ')
           + abbreviatePath(directory, 0, maximum - int(fileName.size()));
  }
  if (path.size() <= maximum)
    return path;
  if (maximum < fileName.size())
    return fileName;
  QString head;
  if (path.startsWith(QLatin1String("\\\\"))) {
    int next = int(path.indexOf(QLatin1Char('\\'), 2));
    head = next < 0 ? path : path.left(next + 1);
  } else {
    head = path.left(3);
  }
  QString tail = path.mid(head.size());
  const QString dots = QStringLiteral("...");
  for (;;) {
    int at = int(tail.indexOf(sep));
    if (at < 0)
      break;
    tail = tail.mid(at + 1);
    QString candidate = head + dots + sep + tail;
    if (candidate.size() <= maximum)
      return candidate;
  }
  QString last = head + dots + sep + tail;
  if (head.size() + dots.size() + 1 + fileName.size() > maximum)
    return fileName;
  return last;
}

QString relativeDayName(const QDate &date, bool monthOnly)
{
  return relativeDayName(date, monthOnly, QDate::currentDate());
}

QString relativeDayName(const QDate &date, bool monthOnly, const QDate &today)
{
  if (date == today)
    return QStringLiteral("Today");
  if (date == today.addDays(-1))
    return QStringLiteral("Yesterday");
  if (date.weekNumber() == today.weekNumber() && date.year() == today.year())
    return date.toString(QStringLiteral("dddd"));
  if (date.year() != today.year())
    return date.toString(QStringLiteral("MMM yyyy"));
  return date.toString(monthOnly ? QStringLiteral("MMM") : QStringLiteral("MMM d"));
}

QString dateGroupName(const QDate &date)
{
  return dateGroupName(date, QDate::currentDate());
}

QString dateGroupName(const QDate &date, const QDate &today)
{
  const qint64 before = date.daysTo(today);
  if (before < 0)
    return QStringLiteral("Future");
  if (before == 0)
    return QStringLiteral("Today");
  if (before == 1)
    return QStringLiteral("Yesterday");
  if (before <= 6)
    return QStringLiteral("Last Seven Days");
  // The week is the same only when its year is too: week 3 of last year is
  // not this week.
  int dateWeekYear = 0, todayWeekYear = 0;
  if (date.weekNumber(&dateWeekYear) == today.weekNumber(&todayWeekYear) && dateWeekYear == todayWeekYear)
    return date.toString(QStringLiteral("dddd"));
  const QDate monday = today.addDays(1 - today.dayOfWeek());
  const qint64 beforeMonday = date.daysTo(monday);
  // Last week runs from its Monday (7 days before this Monday) to its
  // Sunday (1 day before).
  if (beforeMonday > 0 && beforeMonday <= 7)
    return QStringLiteral("Last Week");
  if (beforeMonday > 0 && beforeMonday <= 14)
    return QStringLiteral("Two Weeks Ago");
  if (beforeMonday > 0 && beforeMonday <= 21)
    return QStringLiteral("Three Weeks Ago");
  const QDate firstOfThisMonth(today.year(), today.month(), 1);
  if (date >= firstOfThisMonth.addMonths(-1))
    return QStringLiteral("Last Month");
  if (before > 364)
    return QStringLiteral("Ancient");
  return QStringLiteral("Older");
}

QString formatDateTime(const QDateTime &time)
{
  if (!time.date().isValid() || !time.time().isValid())
    return QStringLiteral("(not available)");
  const QDate d = time.date();
  const QTime t = time.time();
  return QString::asprintf("%02d/%02d/%02d %02d:%02d", d.day(), d.month(), d.year(), t.hour(), t.minute());
}

bool dateTimeMacroValue(const QString &name, QString &value)
{
  return dateTimeMacroValue(name, value, QDateTime::currentDateTime());
}

bool dateTimeMacroValue(const QString &name, QString &value, const QDateTime &now)
{
  static const struct
  {
    const char *name;
    bool isDate;
    const char *format;
  } names[] = {
    {"Date", true, "d MMMM yyyy"}, {"DateYear", true, "yyyy"}, {"DateMonth", true, "MM"},
    {"DateDay", true, "dd"},       {"Time", false, "hh:mm:ss"}, {"TimeHour", false, "hh"},
    {"TimeMinute", false, "mm"},   {"TimeSecond", false, "ss"},
  };
  for (const auto &entry : names) {
    if (name == QLatin1String(entry.name)) {
      const QString format = QLatin1String(entry.format);
      value = entry.isDate ? now.date().toString(format) : now.time().toString(format);
      return true;
    }
  }
  return false;
}

QDateTime installationTime()
{
  static const QDateTime time = [] {
    QDateTime earliest;
    const QString base = installDirectory();
    for (const char *name : {"bin", "html", "html/images", "include", "lib"}) {
      QFileInfo info(base + QLatin1Char('/') + QLatin1String(name));
      if (!info.isDir())
        continue;
      QDateTime changed = info.metadataChangeTime();
      if (changed.isValid() && (!earliest.isValid() || changed < earliest))
        earliest = changed;
    }
    return earliest;
  }();
  return time;
}

QStringList splitEscapedList(const QString &text, bool keepEmpty)
{
  QStringList items;
  QString item;
  const int n = int(text.size());
  for (int i = 0; i < n; ++i) {
    QChar c = text.at(i);
    if (c == QLatin1Char('\\') && i + 1 < n) {
      item += text.at(++i);
    } else if (c == QLatin1Char(';')) {
      if (keepEmpty || !item.isEmpty())
        items << item;
      item.clear();
    } else {
      item += c;
    }
  }
  if (keepEmpty || !item.isEmpty())
    items << item;
  return items;
}

QString escapeHtml(const QString &text)
{
  QString s = text;
  s.replace(QLatin1String("&"), QLatin1String("&amp;"));
  s.replace(QLatin1String(">"), QLatin1String("&gt;"));
  s.replace(QLatin1String("<"), QLatin1String("&lt;"));
  s.replace(QLatin1String("\""), QLatin1String("&quot;"));
  s.replace(QLatin1String("'"), QLatin1String("&apos;"));
  s.replace(QChar(0x00B7), QLatin1String("&middot;"));
  return s;
}

QString unescapeHtml(const QString &text)
{
  QString s = text;
  s.replace(QLatin1String("&lt;"), QLatin1String("<"));
  s.replace(QLatin1String("&gt;"), QLatin1String(">"));
  s.replace(QLatin1String("&quot;"), QLatin1String("\""));
  s.replace(QLatin1String("&apos;"), QLatin1String("'"));
  s.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
  s.replace(QLatin1String("&middot;"), QString(QChar(0x00B7)));
  s.replace(QLatin1String("&amp;"), QLatin1String("&"));
  return s;
}

bool hasNonLatin1Characters(const QString &text)
{
  return QString::fromLatin1(text.toLatin1()) != text;
}

QString md5Hex(const QString &text)
{
  return md5HexOfBytes(text.toLatin1());
}

QString md5HexOfBytes(const QByteArray &bytes)
{
  MD5Sum sum(bytes.constData(), static_cast<unsigned long>(bytes.size()));
  return QString::fromLatin1(sum.hexDigest());
}

unsigned crc32OfText(const QString &text)
{
  QByteArray bytes = text.toLatin1();
  return crc32(bytes.constData(), static_cast<unsigned long>(bytes.size()));
}

QString base64OfBytes(const unsigned char *bytes, int length)
{
  if (length <= 0)
    return QString();
  std::vector<char> out(size_t(base64EncodedLength(length)) + 1, 0);
  base64Encode(out.data(), bytes, length);
  return QString::fromLatin1(out.data());
}

QString base64OfArray(const QByteArray &bytes)
{
  return base64OfBytes(reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()));
}

QByteArray bytesFromBase64(const QString &text)
{
  QByteArray in = text.toLatin1();
  int length = base64DecodedLength(in.constData());
  if (length <= 0)
    return QByteArray();
  QByteArray out(length, '\0');
  base64Decode(reinterpret_cast<unsigned char *>(out.data()), in.constData(), length);
  return out;
}

QString safeRichText(const QString &text)
{
  static const QRegularExpression tag(
      QStringLiteral("\\G<\\s*(/?)\\s*(b|i|u|em|strong|code|tt|p|br|ul|ol|li|sub|sup|pre)\\s*(/?)\\s*>"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression entity(QStringLiteral("\\G&(amp|lt|gt|quot|apos|nbsp|#[0-9]{1,6});"));
  QString html;
  html.reserve(text.size() + 16);
  for (int i = 0; i < text.size();) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('<')) {
      const QRegularExpressionMatch m = tag.match(text, i);
      if (m.hasMatch()) {
        html += QLatin1Char('<') + m.captured(1) + m.captured(2).toLower() + m.captured(3) + QLatin1Char('>');
        i += int(m.capturedLength());
        continue;
      }
      html += QLatin1String("&lt;");
    } else if (c == QLatin1Char('>')) {
      html += QLatin1String("&gt;");
    } else if (c == QLatin1Char('&')) {
      const QRegularExpressionMatch m = entity.match(text, i);
      if (m.hasMatch()) {
        html += m.captured(0);
        i += int(m.capturedLength());
        continue;
      }
      html += QLatin1String("&amp;");
    } else if (c == QLatin1Char('\n')) {
      html += QLatin1String("<br/>");
    } else if (c != QLatin1Char('\r')) {
      html += c;
    }
    ++i;
  }
  return html;
}
