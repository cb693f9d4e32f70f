#include "BookmarkStream.h"

void BookmarkStream::writeByte(char byte)
{
  const auto c = static_cast<unsigned char>(byte);
  if (encoding_ == Printable && (c == '\\' || c < 0x20 || c > 0x7e)) {
    data_.append('\\');
    data_.append(char('0' + ((c >> 6) & 7)));
    data_.append(char('0' + ((c >> 3) & 7)));
    data_.append(char('0' + (c & 7)));
  } else {
    data_.append(byte);
  }
}

void BookmarkStream::writeInt(qint32 value)
{
  if (encoding_ == Printable) {
    data_.append(QByteArray::number(value));
    data_.append('\n');
    return;
  }
  const auto u = static_cast<quint32>(value);
  data_.append(char(u >> 24));
  data_.append(char(u >> 16));
  data_.append(char(u >> 8));
  data_.append(char(u));
}

void BookmarkStream::writeString(const QString &text)
{
  if (text.isNull()) {
    writeInt(-1);
    return;
  }
  writeInt(qint32(text.size() * 2));
  for (QChar ch : text) {
    writeByte(char(ch.unicode() >> 8));
    writeByte(char(ch.unicode() & 0xff));
  }
}

void BookmarkStream::writeDateTime(const QDateTime &time)
{
  const QDate date = time.isValid() ? time.date() : QDate();
  writeInt(date.isValid() ? qint32(date.toJulianDay()) : 0);
  writeInt(time.isValid() ? time.time().msecsSinceStartOfDay() : 0);
}

void BookmarkStream::writeStringList(const QStringList &list)
{
  writeInt(qint32(list.size()));
  for (const QString &text : list)
    writeString(text);
}

bool BookmarkStream::readByte(char *byte)
{
  if (pos_ >= data_.size()) {
    failed_ = true;
    *byte = 0;
    return false;
  }
  char c = data_.at(pos_++);
  if (encoding_ == Printable && c == '\\') {
    int value = 0;
    for (int i = 0; i < 3 && pos_ < data_.size(); ++i) {
      const char d = data_.at(pos_);
      if (d < '0' || d > '7')
        break;
      value = value * 8 + (d - '0');
      ++pos_;
    }
    c = char(value & 0xff);
  }
  *byte = c;
  return true;
}

qint32 BookmarkStream::readInt()
{
  if (encoding_ == Printable) {
    if (pos_ >= data_.size()) {
      failed_ = true;
      return 0;
    }
    // Up to and including the next line feed, at most 40 characters.
    QByteArray text;
    while (pos_ < data_.size() && text.size() < 40) {
      const char c = data_.at(pos_++);
      if (c == '\n')
        break;
      text.append(c);
    }
    bool ok = false;
    const qint32 value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
  }
  if (data_.size() - pos_ < 4) {
    failed_ = true;
    pos_ = int(data_.size());
    return 0;
  }
  quint32 u = 0;
  for (int i = 0; i < 4; ++i)
    u = (u << 8) | static_cast<unsigned char>(data_.at(pos_++));
  return static_cast<qint32>(u);
}

QString BookmarkStream::readString()
{
  const qint32 bytes = readInt();
  if (failed_)
    return QString();
  if (bytes == -1)
    return QString();
  // A length the remaining data cannot hold is a damaged record: read what
  // is there, never allocate for the claimed size.
  if (bytes < 0) {
    failed_ = true;
    return QString();
  }
  QString text;
  const qint64 available = encoding_ == Binary ? data_.size() - pos_ : (data_.size() - pos_);
  if (bytes > available) {
    failed_ = true;
    return QString();
  }
  text.reserve(bytes / 2);
  for (qint32 i = 0; i + 1 < bytes; i += 2) {
    char hi = 0, lo = 0;
    if (!readByte(&hi) || !readByte(&lo))
      return text;
    text.append(QChar(char16_t((static_cast<unsigned char>(hi) << 8) | static_cast<unsigned char>(lo))));
  }
  if (bytes % 2) {
    char skip = 0;
    readByte(&skip);
  }
  if (text.isNull())
    text = QStringLiteral("");
  return text;
}

QDateTime BookmarkStream::readDateTime()
{
  const qint32 day = readInt();
  const qint32 msecs = readInt();
  if (day == 0)
    return QDateTime();
  const QDate date = QDate::fromJulianDay(day);
  QTime time = QTime::fromMSecsSinceStartOfDay(msecs);
  if (!time.isValid())
    time = QTime(0, 0);
  return QDateTime(date, time);
}

QStringList BookmarkStream::readStringList()
{
  const qint32 count = readInt();
  QStringList list;
  for (qint32 i = 0; i < count && !failed_; ++i) {
    if (atEnd()) {
      failed_ = true;
      break;
    }
    list.append(readString());
  }
  return list;
}
