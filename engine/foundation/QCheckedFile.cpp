#include "QCheckedFile.h"

#include "FileUtilities.h"

namespace QTx
{
QCheckedFile::QCheckedFile(const QString &name) : QFile(name) {}

QCheckedFile::~QCheckedFile() = default;

bool QCheckedFile::open(OpenMode mode)
{
  if (!confirmFileWrite(fileName(), int(mode)))
    return false;
  return QFile::open(mode);
}
} // namespace QTx
