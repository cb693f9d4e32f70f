/*
 * Reads one property-groups file into a document and builds a definition for each "group" child of
 * its root. Two lists are kept: ownGroups_ holds what this object must delete, while groups_ is
 * what lookups search and may also hold definitions borrowed from library files. Those libraries
 * must therefore outlive their use here.
 */
#include "PropertyValueGroupFile.h"

#include "PropertyValueGroupClass.h"
#include "XMLDocument.h"
#include "XMLElement.h"

#include <QFileInfo>

#include <cstring>

namespace {

XMLDocument *plainReader(const QString &fileName)
{
  auto *document = new XMLDocument(true);
  if (!document->load(fileName.toUtf8().constData())) {
    qWarning("%s: %s", qPrintable(fileName), document->errorText);
    delete document;
    return nullptr;
  }
  return document;
}

// Shared by all files; installing a null reader brings the plain one back.
PropertyValueGroupFile::DocumentReader documentReader = plainReader;

QDateTime modificationTime(const QString &fileName)
{
  QFileInfo info(fileName);
  return info.exists() ? info.lastModified() : QDateTime();
}

} // namespace

void PropertyValueGroupFile::setDocumentReader(DocumentReader reader)
{
  documentReader = reader ? reader : plainReader;
}

PropertyValueGroupFile::PropertyValueGroupFile(const QString &fileName) : fileName_(fileName)
{
}

PropertyValueGroupFile::~PropertyValueGroupFile()
{
  qDeleteAll(ownGroups_);
  delete document_;
}

bool PropertyValueGroupFile::load()
{
  // Starts over, so a second load also drops appended library groups. The definitions go before
  // the document because they point into it.
  qDeleteAll(ownGroups_);
  ownGroups_.clear();
  groups_.clear();
  delete document_;
  document_ = nullptr;
  errorText_.clear();

  XMLDocument *document = documentReader(fileName_);
  if (!document) {
    errorText_ = QStringLiteral("can't read property groups file %1").arg(fileName_);
    return false;
  }
  const auto *root = dynamic_cast<const XMLElement *>(document->root);
  if (!root) {
    errorText_ = QStringLiteral("property groups file %1 has no root element").arg(fileName_);
    delete document;
    return false;
  }
  document_ = document;
  modified_ = modificationTime(fileName_);
  for (const XMLElement *child : PropertyValueGroupClass::childElements(root))
    if (std::strcmp(child->tagName, "group") == 0)
      ownGroups_.append(new PropertyValueGroupClass(child));
  groups_ = ownGroups_;
  return true;
}

bool PropertyValueGroupFile::isUpToDate() const
{
  // A file that has since been deleted gives a null time, which differs from the time seen at
  // load, so it counts as changed.
  return modificationTime(fileName_) == modified_;
}

PropertyValueGroupClass *PropertyValueGroupFile::group(const QString &name) const
{
  // The file's own definitions come first in the list, so they win over library ones of the same
  // name.
  for (PropertyValueGroupClass *definition : groups_)
    if (PropertyValueGroupClass::attributeText(definition->groupElement(), "name") == name)
      return definition;
  return nullptr;
}

void PropertyValueGroupFile::appendLibraryGroups(const QList<PropertyValueGroupClass *> &groups)
{
  groups_.append(groups);
}
