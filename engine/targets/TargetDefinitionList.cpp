#include "TargetDefinitionList.h"

#include "HException.h"
#include "TargetInterface.h"
#include "TargetInterfaceFactory.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamWriter>

const char TargetDefinitionList::definitionDoctype[] = "Sarnel_Target_Definition_File";

namespace {

QDomElement firstObjects(const QDomDocument &document)
{
  const QDomElement root = document.documentElement();
  if (root.tagName() == QLatin1String("objects"))
    return root;
  return document.elementsByTagName(QStringLiteral("objects")).item(0).toElement();
}

QDomDocument parse(const QByteArray &text, const QString &where)
{
  QDomDocument document;
  QString message;
  int line = 0;
  int column = 0;
  if (!document.setContent(text, false, &message, &line, &column))
    throw HException(where + message + QStringLiteral(" line: ") + QString::number(line) +
                     QStringLiteral(" column: ") + QString::number(column));
  return document;
}

// The definitions as text in a fixed order: each element's "name" and
// "favorite" first, then its property values by name, so that the same list
// is always stored as the same text.
QByteArray definitionsDocument(const QList<QDomElement> &elements, bool withDoctype)
{
  QByteArray bytes;
  QXmlStreamWriter writer(&bytes);
  writer.setAutoFormatting(true);
  writer.setAutoFormattingIndent(1);
  if (withDoctype) {
    writer.writeStartDocument();
    writer.writeDTD(QStringLiteral("<!DOCTYPE ") + QLatin1String(TargetDefinitionList::definitionDoctype) +
                    QLatin1Char('>'));
  }
  writer.writeStartElement(QStringLiteral("objects"));
  for (const QDomElement &element : elements) {
    writer.writeEmptyElement(element.tagName());
    const QDomNamedNodeMap attributes = element.attributes();
    QStringList names;
    for (int i = 0; i < attributes.count(); ++i)
      names << attributes.item(i).nodeName();
    names.removeAll(QStringLiteral("name"));
    names.removeAll(QStringLiteral("favorite"));
    names.sort();
    names.prepend(QStringLiteral("favorite"));
    names.prepend(QStringLiteral("name"));
    for (const QString &name : names)
      if (element.hasAttribute(name))
        writer.writeAttribute(name, element.attribute(name));
  }
  writer.writeEndElement();
  writer.writeEndDocument();
  return bytes;
}

} // namespace

TargetDefinitionList::TargetDefinitionList(TargetInterfaceFactory *factory, TargetDefinitionStore *store)
  : factory_(factory), store_(store)
{
}

TargetDefinitionList::~TargetDefinitionList()
{
  clear();
}

void TargetDefinitionList::clear()
{
  for (Entry &entry : entries_)
    delete entry.target;
  entries_.clear();
  scanIndex_ = 0;
}

void TargetDefinitionList::forgetStored()
{
  clear();
  store_->setTargetsText(QString());
  store_->setInitialisedTargets(QStringList());
  canSave_ = true;
}

int TargetDefinitionList::rowOf(const TargetInterface *target) const
{
  for (int i = 0; i < entries_.size(); ++i)
    if (entries_[i].target == target)
      return i;
  return -1;
}

TargetInterface *TargetDefinitionList::findTargetByName(const QString &name) const
{
  for (const Entry &entry : entries_)
    if (entry.name == name)
      return entry.target;
  return nullptr;
}

QDomDocument TargetDefinitionList::readDefinitions(const QString &path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw HException(QStringLiteral("Cannot open ") + path + QStringLiteral(" for reading"));
  QDomDocument document = parse(file.readAll(), QString());
  if (document.doctype().name() != QLatin1String(definitionDoctype))
    throw HException(path + QStringLiteral(" is not a target definition file"));
  return document;
}

int TargetDefinitionList::addFromElement(const QDomElement &element, int after)
{
  if (!factory_ || !factory_->hasType(element.tagName()))
    return -1;
  TargetInterface *target = factory_->create(element.tagName().toLatin1().constData());
  if (!target)
    return -1;
  if (!target->restoreProperties(element)) {
    delete target;
    return -1;
  }
  Entry entry;
  entry.target = target;
  entry.typeName = element.tagName();
  entry.name = element.attribute(QStringLiteral("name"));
  if (entry.name.isEmpty())
    entry.name = target->interfaceName();
  entry.favourite = element.attribute(QStringLiteral("favorite")) == QLatin1String("Yes");
  entry.presentCount = store_ && store_->backgroundScan() ? int(target->isHardwarePresent()) : 0;
  const int row = after < 0 || after >= entries_.size() ? int(entries_.size()) : after + 1;
  entries_.insert(row, entry);
  return row;
}

void TargetDefinitionList::writeAside(const QString &text)
{
  const QString directory = store_->setAsideDirectory();
  QDir().mkpath(directory);
  const QString path = QDir(directory).filePath(
      QStringLiteral("targets-unreadable-%1.xml")
          .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz"))));
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size() && file.commit()) {
    setAsidePath_ = path;
    canSave_ = true;
  } else {
    canSave_ = false;
  }
}

void TargetDefinitionList::load(const QString &defaultsPath)
{
  clear();
  setAsidePath_.clear();
  canSave_ = true;
  const QString text = store_->targetsText();
  bool readable = true;
  if (!text.isEmpty()) {
    QDomDocument document;
    try {
      document = parse(text.toUtf8(), QString());
    } catch (const HException &e) {
      // Keep the user's list before anything can save over it.
      canSave_ = false;
      writeAside(text);
      readable = false;
      throw HException(QStringLiteral("The target list of the settings cannot be read: ") +
                       QString::fromStdString(e.message) +
                       (setAsidePath_.isEmpty() ? QStringLiteral("; it is kept unchanged")
                                                : QStringLiteral("; it is kept in ") + setAsidePath_));
    }
    int after = -1;
    for (QDomElement e = firstObjects(document).firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
      const int row = addFromElement(e, after);
      if (row >= 0)
        after = row;
    }
  }
  if (!readable || defaultsPath.isEmpty() || !QFileInfo::exists(defaultsPath))
    return;
  const QDomDocument defaults = readDefinitions(defaultsPath);
  QStringList initialised = store_->initialisedTargets();
  bool added = false;
  for (QDomElement e = firstObjects(defaults).firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
    QString name = e.attribute(QStringLiteral("name"));
    if (name.isEmpty())
      name = e.tagName();
    if (initialised.contains(name))
      continue;
    initialised << name;
    if (addFromElement(e, int(entries_.size()) - 1) >= 0)
      added = true;
  }
  if (added) {
    store_->setInitialisedTargets(initialised);
    save();
  }
}

QDomElement TargetDefinitionList::elementOf(QDomDocument &document, const Entry &entry) const
{
  QDomElement element = document.createElement(entry.typeName);
  element.setAttribute(QStringLiteral("name"), entry.name);
  element.setAttribute(QStringLiteral("favorite"), entry.favourite ? QStringLiteral("Yes") : QStringLiteral("No"));
  entry.target->saveProperties(element);
  return element;
}

QString TargetDefinitionList::definitionsText() const
{
  QDomDocument document;
  QList<QDomElement> elements;
  for (const Entry &entry : entries_)
    elements << elementOf(document, entry);
  return QString::fromUtf8(definitionsDocument(elements, false));
}

bool TargetDefinitionList::save()
{
  if (!canSave_)
    return false;
  store_->setTargetsText(definitionsText());
  return true;
}

void TargetDefinitionList::exportTo(const QString &path) const
{
  QDomDocument document;
  QList<QDomElement> elements;
  for (const Entry &entry : entries_)
    elements << elementOf(document, entry);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    throw HException(QStringLiteral("Cannot open ") + path + QStringLiteral(" for writing"));
  const QByteArray bytes = definitionsDocument(elements, true);
  if (file.write(bytes) != bytes.size() || !file.commit())
    throw HException(QStringLiteral("Cannot write ") + path);
}

void TargetDefinitionList::importFrom(const QString &path)
{
  const QDomDocument document = readDefinitions(path);
  clear();
  int after = -1;
  for (QDomElement e = firstObjects(document).firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
    const int row = addFromElement(e, after);
    if (row >= 0)
      after = row;
  }
  // The user chose to replace the list: what was kept aside stays where it is.
  canSave_ = true;
  save();
}

int TargetDefinitionList::newTarget(int typeIndex)
{
  if (!factory_ || typeIndex < 0 || typeIndex >= factory_->types().size())
    return -1;
  QDomDocument document;
  const int row = addFromElement(document.createElement(factory_->types().at(typeIndex).typeName),
                                 int(entries_.size()) - 1);
  save();
  return row;
}

void TargetDefinitionList::rename(int row, const QString &name)
{
  if (row < 0 || row >= entries_.size())
    return;
  entries_[row].name = name;
  save();
}

void TargetDefinitionList::remove(int row)
{
  if (row < 0 || row >= entries_.size())
    return;
  delete entries_[row].target;
  entries_.removeAt(row);
  if (scanIndex_ >= entries_.size())
    scanIndex_ = 0;
  save();
}

void TargetDefinitionList::setFavourite(int row, bool favourite)
{
  if (row < 0 || row >= entries_.size() || entries_[row].favourite == favourite)
    return;
  entries_[row].favourite = favourite;
  save();
}

void TargetDefinitionList::copy(int row)
{
  if (row < 0 || row >= entries_.size())
    return;
  clipboardType_ = entries_[row].typeName;
  clipboardName_ = entries_[row].name;
  clipboard_ = QDomDocument();
  QDomElement element = clipboard_.createElement(clipboardType_);
  entries_[row].target->saveProperties(element);
  clipboard_.appendChild(element);
}

int TargetDefinitionList::paste()
{
  if (clipboardType_.isEmpty())
    return -1;
  QDomElement element = clipboard_.documentElement().cloneNode(true).toElement();
  element.removeAttribute(QStringLiteral("favorite"));
  if (!clipboardName_.isEmpty())
    element.setAttribute(QStringLiteral("name"), QStringLiteral("Copy Of ") + clipboardName_);
  const int row = addFromElement(element, int(entries_.size()) - 1);
  save();
  return row;
}

int TargetDefinitionList::scanNext()
{
  if (entries_.isEmpty())
    return -1;
  scanIndex_ = (scanIndex_ + 1) % int(entries_.size());
  return scanIndex_;
}

bool TargetDefinitionList::updatePresence(int row)
{
  if (row < 0 || row >= entries_.size())
    return false;
  Entry &entry = entries_[row];
  const int count = store_ && store_->backgroundScan() ? int(entry.target->isHardwarePresent()) : 0;
  if (count == entry.presentCount)
    return false;
  entry.presentCount = count;
  return true;
}
