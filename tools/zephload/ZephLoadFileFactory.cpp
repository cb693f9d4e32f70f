#include "ZephLoadFileFactory.h"

#include "HException.h"

#include <QFileInfo>

#include <typeinfo>

LoadFileInterface *ZephLoadFileFactory::create(const QString &path, const QString &format)
{
  try {
    return ElfDwarfLoadFileFactory::create(path, format);
  } catch (const HException &e) {
    // Failures of other kinds carry more than a message: they pass as they are.
    const QString message = QString::fromStdString(e.message);
    if (typeid(e) != typeid(HException) || message.contains(QFileInfo(path).fileName()))
      throw;
    throw HException(path + QStringLiteral(": ") + message);
  }
}
