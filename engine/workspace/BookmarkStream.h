#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The data stream that carries bookmark records: big-endian binary, or a
// printable text form in which every integer is its decimal text and a line
// feed, and every byte of string data that is not a printable ASCII
// character (or is a backslash) is a backslash and three octal digits.
//
// Reading never runs past the end: once the data is exhausted every read
// gives a default value and failed() turns true.
class BookmarkStream
{
public:
  enum Encoding { Binary, Printable };

  // For writing.
  explicit BookmarkStream(Encoding encoding) : encoding_(encoding) {}
  // For reading.
  BookmarkStream(const QByteArray &data, Encoding encoding) : data_(data), encoding_(encoding) {}

  const QByteArray &data() const { return data_; }
  bool atEnd() const { return pos_ >= data_.size(); }
  bool failed() const { return failed_; }

  void writeInt(qint32 value);
  void writeString(const QString &text); // a null string is written as length -1
  void writeDateTime(const QDateTime &time);
  void writeStringList(const QStringList &list);

  qint32 readInt();
  QString readString();
  QDateTime readDateTime();
  QStringList readStringList();

private:
  void writeByte(char byte);
  bool readByte(char *byte);

  QByteArray data_;
  int pos_ = 0;
  Encoding encoding_;
  bool failed_ = false;
};
