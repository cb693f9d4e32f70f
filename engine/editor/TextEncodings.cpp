#include "TextEncodings.h"

#include <QTextCodec>

QStringList textCodecNames(bool withDefault, bool withGroups) {
  QStringList r;
  if (withDefault) r << QStringLiteral("Default~~Common");
  r << QStringLiteral("UTF-8~~Common");
  for (int i = 1; i <= 10; ++i) r << QStringLiteral("ISO-8859-%1~~ISO").arg(i);
  for (int i : {13, 14, 15, 16}) r << QStringLiteral("ISO-8859-%1~~ISO").arg(i);
  for (const char *n : {"CP 850", "CP 866", "CP 874", "CP 1250", "CP 1251", "CP 1252", "CP 1253", "CP 1254",
                        "CP 1255", "CP 1256", "CP 1257", "CP 1258"})
    r << QString::fromLatin1(n) + QStringLiteral("~~Code Pages");
  for (const char *n : {"BIG-5", "BIG5-HKSCS", "EUC-JP", "EUC-KR", "GB2312", "GBK", "GB18030", "ISO-2022-JP",
                        "Shift-JIS", "TSCII", "KOI8-R", "KOI8-U", "TIS-620"})
    r << QString::fromLatin1(n) + QStringLiteral("~~Eastern");
  for (const char *n : {"UTF-16", "Apple Roman", "HP-Roman8"}) r << QString::fromLatin1(n) + QStringLiteral("~~Others");
  if (!withGroups)
    for (QString &s : r) s = s.left(s.indexOf(QStringLiteral("~~")));
  return r;
}

bool isDefaultCodecName(const QString &name) { return name.isEmpty() || name == QLatin1String("Default"); }

QTextCodec *readingCodec(QString &codecName, const QByteArray &data, const QString &defaultCodec) {
  if (isDefaultCodecName(codecName)) {
    const auto b = reinterpret_cast<const unsigned char *>(data.constData());
    if (data.size() >= 2 && ((b[0] == 0xFE && b[1] == 0xFF) || (b[0] == 0xFF && b[1] == 0xFE)))
      codecName = QStringLiteral("ISO-10646-UCS-2");
    else if (data.size() > 2 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
      codecName = QStringLiteral("utf8");
    else if (!isDefaultCodecName(defaultCodec))
      codecName = defaultCodec;
  }
  QTextCodec *codec = isDefaultCodecName(codecName) ? nullptr : QTextCodec::codecForName(codecName.toLatin1());
  return codec ? codec : QTextCodec::codecForLocale();
}

QTextCodec *writingCodec(const QString &codecName, const QString &defaultCodec, bool *unknown) {
  QString name = codecName;
  if (isDefaultCodecName(name)) name = isDefaultCodecName(defaultCodec) ? QString() : defaultCodec;
  QTextCodec *codec = name.isEmpty() ? nullptr : QTextCodec::codecForName(name.toLatin1());
  if (unknown) *unknown = !name.isEmpty() && !codec;
  return codec ? codec : QTextCodec::codecForLocale();
}

bool writesByteOrderMark(const QString &codecName, QTextCodec *codec) {
  if (codecName == QLatin1String("utf8") || codecName == QLatin1String("ISO-10646-UCS-2")) return true;
  if (!codec) return false;
  const QByteArray n = codec->name();
  return n == "UTF-16" || n == "UTF-32";
}
