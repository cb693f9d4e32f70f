#include "QXMLDocument.h"

#include <QFile>
#include <QString>

QXMLDocument::QXMLDocument(bool keepCharacterData) : XMLDocument(keepCharacterData)
{
}

QXMLDocument::~QXMLDocument() = default;

bool QXMLDocument::loadFile(const QString &path)
{
  return load(QFile::encodeName(path).constData());
}
