#include "LoadFileFactory.h"

#include "BinaryLoadFile.h"
#include "HexLoadFile.h"
#include "IntelHexLoadFile.h"
#include "SRecordLoadFile.h"
#include "TIHexLoadFile.h"

#include "HException.h"

#include <QFileInfo>

LoadFileFactory::LoadFileFactory()
{
  formatTable = {
      {"bin", "*.bin *.rom", "Binary"},
      {"ihex", "*.hex", "Intel Hex"},
      {"hex", "*.lst", "Hex"},
      {"tihex", "*.txt", "TI Hex"},
      {"srec", "*.s19 *.srec", "Motorola S-Record"},
  };
}

LoadFileFactory::~LoadFileFactory() = default;

LoadFileInterface *LoadFileFactory::create(const QString &path, const QString &format)
{
  // A reader that throws from its constructor is destroyed before the
  // exception leaves here, so nothing stays allocated.
  if (format == QLatin1String("bin"))
    return new BinaryLoadFile(path);
  if (format == QLatin1String("ihex"))
    return new IntelHexLoadFile(path);
  if (format == QLatin1String("hex"))
    return new HexLoadFile(path);
  if (format == QLatin1String("tihex"))
    return new TIHexLoadFile(path);
  if (format == QLatin1String("srec"))
    return new SRecordLoadFile(path);
  return nullptr;
}

LoadFileInterface *LoadFileFactory::openLoadFile(const QString &path, const QString &type,
                                                 const QString &loadAddress)
{
  if (!QFileInfo::exists(path))
    throw HException(path + QLatin1String(" does not exist."));
  const QString trimmedType = type.trimmed();
  const QString format = trimmedType.isEmpty() || trimmedType == QLatin1String("Detect")
                             ? formatForFile(path)
                             : trimmedType;
  LoadFileInterface *file = format.isEmpty() ? nullptr : create(path, format);
  if (!file)
    throw HException(QLatin1String("Cannot load unknown load file type ") + path);
  if (!file->hasAddresses())
  {
    const QString text = loadAddress.trimmed();
    bool ok = true;
    // Base 0: "0x" hexadecimal, a leading 0 octal, otherwise decimal.
    const qulonglong address = text.isEmpty() ? 0 : text.toULongLong(&ok, 0);
    if (!ok || address > 0xFFFFFFFFull)
    {
      release(file);
      throw HException(QLatin1String("invalid load address ") + text + QLatin1String(" for ") + path);
    }
    file->setLoadAddress(uint32_t(address));
  }
  return file;
}

void LoadFileFactory::addFormat(const LoadFileFormat &format, bool inFront)
{
  if (inFront)
    formatTable.prepend(format);
  else
    formatTable.append(format);
}

void LoadFileFactory::release(LoadFileInterface *file)
{
  delete file;
}

QString LoadFileFactory::formatForFile(const QString &path)
{
  // Only these exact spellings count: ".Bin" is no binary file.
  static const struct
  {
    const char *ending;
    const char *format;
  } endings[] = {
      {".bin", "bin"},   {".BIN", "bin"},   {".rom", "bin"},     {".ROM", "bin"},
      {".hex", "ihex"},  {".HEX", "ihex"},  {".lst", "hex"},     {".LST", "hex"},
      {".txt", "tihex"}, {".TXT", "tihex"}, {".srec", "srec"},   {".SREC", "srec"},
      {".s19", "srec"},  {".S19", "srec"},
  };
  if (path.size() < 4)
    return QString();
  for (const auto &e : endings)
    if (path.endsWith(QLatin1String(e.ending), Qt::CaseSensitive))
      return QString::fromLatin1(e.format);
  return QString();
}

const QList<LoadFileTypeRegistration> &loadFileTypeRegistrations()
{
  static const QList<LoadFileTypeRegistration> registrations = {
      {"bin", "Binary load file", "bin"},
      {"rom", "Binary load file", "bin"},
      {"hex", "Intel Hex load file", "ihex"},
      {"lst", "Hex load file", "hex"},
      {"txt", "TI Hex load file", "tihex"},
      {"s19", "Motorola S-Record load file", "srec"},
      {"srec", "Motorola S-Record load file", "srec"},
  };
  return registrations;
}
