#pragma once
// The text encodings a document may be read and written in, and how the
// encoding of a document is chosen.  A codec name that is empty or
// "Default" means none was chosen.

#include <QByteArray>
#include <QString>
#include <QStringList>

class QTextCodec;

// Entries name + "~~" + group, "Default" first when asked for; plain names
// without groups.
QStringList textCodecNames(bool withDefault, bool withGroups);

bool isDefaultCodecName(const QString &name);

// The codec for reading data; may change codecName after a byte-order
// mark (UTF-16: "ISO-10646-UCS-2", UTF-8: "utf8") or from the default
// setting.  Null only when no codec at all can be had.
QTextCodec *readingCodec(QString &codecName, const QByteArray &data, const QString &defaultCodec);

// The codec for writing: codecName, else the default setting, else the
// locale's.  unknown is set when a name was given that no codec has.
QTextCodec *writingCodec(const QString &codecName, const QString &defaultCodec, bool *unknown = nullptr);

// Whether writing with this codec name puts a byte-order mark first: for
// the names a byte-order mark gave and for UTF-16 and UTF-32, whose
// readers need one.
bool writesByteOrderMark(const QString &codecName, QTextCodec *codec);
