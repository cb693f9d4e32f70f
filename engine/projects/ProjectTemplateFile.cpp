#include "ProjectTemplateFile.h"

#include "XMLNode.h"

#include <QtGlobal>

ProjectTemplateFile::ProjectTemplateFile(const QString &filePath) : XMLPP2(false), path(filePath)
{
  if (!load(filePath, QString(), true)) {
    delete root;
    root = nullptr;
  }
}

ProjectTemplateFile::~ProjectTemplateFile() = default;

void ProjectTemplateFile::warning(const QString &text)
{
  message(text);
}

void ProjectTemplateFile::message(const QString &text)
{
  qWarning("%s", qPrintable(text));
}
