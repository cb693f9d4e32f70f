#include "SymbolArchive.h"

#include "HException.h"

#include <QDateTime>
#include <QLocale>

#include <cstring>

namespace {
const unsigned char magic[4] = {'S', 'y', 'M', 0};
// A build-version text is a line or two; a larger length is damage.
const uint32_t maxBuildVersionLength = 1 << 20;
} // namespace

SymbolArchive::SymbolArchive(const QString &fileName) : PackageArchive()
{
  if (!fileName.isEmpty())
    open(fileName);
}

QString SymbolArchive::memberName(const QString &moduleName, const QString &buildId)
{
  return moduleName + QLatin1Char('/') + buildId.toUpper() + QLatin1Char('/') + moduleName + QStringLiteral(".sym");
}

// The caller closes the file when a hook throws.
void SymbolArchive::readUserHeader(FILE *file)
{
  unsigned char header[13];
  if (fread(header, 1, sizeof header, file) != sizeof header)
    throw HException("cannot read user header header");
  if (std::memcmp(header, magic, sizeof magic) != 0)
    throw HException("not a symbol file");
  if (header[4] != 1)
    throw HException("invalid symbol file version");
  const uint32_t length = uint32_t(header[5]) | uint32_t(header[6]) << 8 | uint32_t(header[7]) << 16 |
                          uint32_t(header[8]) << 24;
  if (length > maxBuildVersionLength)
    throw HException("cannot read build version string");
  QByteArray text(qsizetype(length), 0);
  if (length && fread(text.data(), 1, length, file) != length)
    throw HException("cannot read build version string");
  buildVersion_ = QString::fromLatin1(text);
}

void SymbolArchive::writeUserHeader(FILE *file)
{
  const QDateTime now = QDateTime::currentDateTime();
  const QString text = QStringLiteral("OS: Linux armv7l\nDate: ") +
                       QLocale::c().toString(now.date(), QStringLiteral("ddd MMM d yyyy")) + QLatin1Char(' ') +
                       now.time().toString(QStringLiteral("hh:mm:ss"));
  const QByteArray bytes = text.toLatin1();
  unsigned char header[13];
  std::memset(header, 0, sizeof header);
  std::memcpy(header, magic, sizeof magic);
  header[4] = 1;
  const uint32_t length = uint32_t(bytes.size());
  for (int i = 0; i < 4; ++i)
    header[5 + i] = uint8_t(length >> (8 * i));
  if (fwrite(header, 1, sizeof header, file) != sizeof header)
    throw HException("cannot write user header");
  if (length && fwrite(bytes.constData(), 1, length, file) != length)
    throw HException("cannot write build version string");
  buildVersion_ = text;
}
