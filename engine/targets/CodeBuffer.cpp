#include "CodeBuffer.h"

#include "BinaryBuffer.h"
#include "HexBuffer.h"
#include "IntelHexBuffer.h"
#include "SRecordBuffer.h"
#include "TIHexBuffer.h"

#include <QFile>

CodeBuffer::CodeBuffer(const QString &path, bool binary)
{
  std::ios::openmode mode = std::ios::out | std::ios::trunc;
  if (binary)
    mode |= std::ios::binary;
  out.open(QFile::encodeName(path).constData(), mode);
}

CodeBuffer::~CodeBuffer() = default;

CodeBuffer *createCodeBuffer(const QString &key, const QString &path)
{
  if (key == QLatin1String("hex"))
    return new IntelHexBuffer(path);
  if (key == QLatin1String("lst"))
    return new HexBuffer(path);
  if (key == QLatin1String("srec"))
    return new SRecordBuffer(path);
  if (key == QLatin1String("bin"))
    return new BinaryBuffer(path);
  if (key == QLatin1String("txt"))
    return new TIHexBuffer(path);
  return nullptr;
}
