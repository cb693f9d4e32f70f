#include "XmlObject.h"

#include "HException.h"

#include <QDomImplementation>
#include <QFile>
#include <QSaveFile>
#include <QMetaProperty>

#include <cstring>

namespace XmlObject {

namespace {

// Every stored property of the class chain, most derived class first,
// stopping after the class named stopAt (all the way to QObject when null).
QList<QMetaProperty> storedProperties(const QMetaObject *meta, const char *stopAt)
{
  QList<QMetaProperty> properties;
  for (const QMetaObject *m = meta; m; m = m->superClass()) {
    for (int i = m->propertyOffset(); i < m->propertyCount(); ++i) {
      QMetaProperty p = m->property(i);
      if (p.isStored())
        properties << p;
    }
    if (stopAt && std::strcmp(m->className(), stopAt) == 0)
      break;
  }
  return properties;
}

QDomDocument objectsDocument(const QString &documentType)
{
  QDomImplementation implementation;
  QDomDocument document(implementation.createDocumentType(documentType, QString(), QString()));
  document.appendChild(document.createElement(QStringLiteral("objects")));
  return document;
}

QString parseFailure(const QString &message, int line, int column)
{
  return QStringLiteral("%1 line: %2 column: %3").arg(message).arg(line).arg(column);
}

bool writeOne(QDomDocument &document, QDomNode parent, const QObject *object, Factory factory, bool full,
              const char *className)
{
  if (className && !object->inherits(className))
    return false;
  QDomElement element;
  if (const UnknownObject *unknown = dynamic_cast<const UnknownObject *>(object)) {
    unknown->write(document, parent, &element);
  } else if (full) {
    writeProperties(document, parent, object, &element, nullptr);
  } else {
    const QMetaObject *meta = object->metaObject();
    QObject *fresh = factory ? factory(QString::fromLatin1(meta->className()), nullptr) : nullptr;
    if (fresh) {
      element = document.createElement(QString::fromLatin1(meta->className()));
      parent.appendChild(element);
      for (const QMetaProperty &p : storedProperties(meta, nullptr)) {
        QString mine = variantToText(p.read(object));
        QString theirs = variantToText(p.read(fresh));
        // An empty text counts as null.
        if (mine.isEmpty())
          mine = QString();
        if (theirs.isEmpty())
          theirs = QString();
        if (mine != theirs || mine.isNull() != theirs.isNull())
          element.setAttribute(QString::fromLatin1(p.name()), mine);
      }
      delete fresh;
    } else {
      writeProperties(document, parent, object, &element, nullptr);
    }
  }
  for (const QObject *child : object->children())
    writeOne(document, element, child, factory, full, className);
  return true;
}

bool buildDocument(QDomDocument &document, const QList<QObject *> &list, Factory factory, bool full,
                   const char *className)
{
  QDomElement root = document.documentElement();
  for (const QObject *object : list)
    if (!writeOne(document, root, object, factory, full, className))
      return false;
  return true;
}

void writeFile(const QString &path, const QDomDocument &document)
{
  // Written beside the old file and put in its place only when complete:
  // a failed write keeps the objects stored before.
  QSaveFile file(path);
  file.setDirectWriteFallback(true);
  if (!file.open(QIODevice::WriteOnly))
    throw HException(QStringLiteral("Cannot open ") + path + QStringLiteral(" for writing"));
  QByteArray bytes = document.toString().toLocal8Bit();
  if (file.write(bytes) != bytes.size() || !file.commit())
    throw HException(QStringLiteral("Cannot write ") + path);
}

} // namespace

UnknownObject::UnknownObject(const QString &name, QObject *parent) : QObject(parent), className(name)
{
  setObjectName(QStringLiteral("UnknownObject"));
}

UnknownObject::~UnknownObject() = default;

void UnknownObject::readAttributes(const QDomElement &element)
{
  QDomNamedNodeMap map = element.attributes();
  for (int i = 0; i < map.count(); ++i) {
    QDomAttr a = map.item(i).toAttr();
    attributes[a.name()] = a.value();
  }
}

void UnknownObject::write(QDomDocument &document, QDomNode parent, QDomElement *element) const
{
  QDomElement e = document.createElement(className);
  parent.appendChild(e);
  for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it)
    e.setAttribute(it.key(), it.value());
  if (element)
    *element = e;
}

QString variantToText(const QVariant &value)
{
  if (value.typeId() == QMetaType::QStringList)
    return value.toStringList().join(QLatin1Char('\n'));
  if (value.typeId() == QMetaType::Bool)
    return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  return value.toString();
}

QVariant textToVariant(const QString &text, const QVariant &current)
{
  if (current.typeId() == QMetaType::QStringList)
    return text.split(QLatin1Char('\n'));
  if (current.typeId() == QMetaType::Bool)
    return text == QLatin1String("true");
  QVariant v(text);
  if (current.isValid() && v.canConvert(current.metaType()))
    v.convert(current.metaType());
  return v;
}

bool writeProperties(QDomDocument &document, QDomNode parent, const QObject *object, QDomElement *element,
                     const char *className)
{
  const QMetaObject *meta = object->metaObject();
  QDomElement e = document.createElement(QString::fromLatin1(meta->className()));
  parent.appendChild(e);
  for (const QMetaProperty &p : storedProperties(meta, className))
    e.setAttribute(QString::fromLatin1(p.name()), variantToText(p.read(object)));
  if (element)
    *element = e;
  return true;
}

bool readProperties(const QDomElement &element, QObject *object)
{
  const QMetaObject *meta = object->metaObject();
  if (element.tagName() != QLatin1String(meta->className()))
    return false;
  for (const QMetaProperty &p : storedProperties(meta, nullptr)) {
    const QString name = QString::fromLatin1(p.name());
    if (!element.hasAttribute(name) || !p.isWritable())
      continue;
    QVariant current = p.read(object);
    QVariant value = textToVariant(element.attribute(name), current);
    // An enumeration property takes its value through its integer.
    if (p.isEnumType() && !value.canConvert(p.metaType()))
      value = element.attribute(name).toInt();
    p.write(object, value);
  }
  return true;
}

namespace {

// Objects nested deeper than this are refused: the reader recurses per level.
constexpr int maxObjectDepth = 1024;

QObject *createAt(QDomDocument &document, const QDomElement &element, QObject *parent, Factory factory,
                  bool skipUnknown, int depth);

} // namespace

QObject *createObject(QDomDocument &document, const QDomElement &element, QObject *parent, Factory factory,
                      bool skipUnknown)
{
  return createAt(document, element, parent, factory, skipUnknown, 0);
}

namespace {

QObject *createAt(QDomDocument &document, const QDomElement &element, QObject *parent, Factory factory,
                  bool skipUnknown, int depth)
{
  if (depth >= maxObjectDepth)
    throw HException(QStringLiteral("objects nested deeper than %1 levels at line %2")
                         .arg(maxObjectDepth)
                         .arg(element.lineNumber()));
  QObject *object = factory ? factory(element.tagName(), parent) : nullptr;
  if (object) {
    readProperties(element, object);
  } else if (skipUnknown) {
    return nullptr;
  } else {
    auto *unknown = new UnknownObject(element.tagName(), parent);
    unknown->readAttributes(element);
    object = unknown;
  }
  for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
    createAt(document, child, object, factory, skipUnknown, depth + 1);
  return object;
}

} // namespace

bool createObjectInList(QDomDocument &document, const QDomElement &element, QObject *parent, Factory factory,
                        bool skipUnknown, QList<QObject *> &list)
{
  if (QObject *object = createObject(document, element, parent, factory, skipUnknown))
    list << object;
  return true;
}

namespace {

bool readParsed(QDomDocument &document, Factory factory, QObject *parent, QList<QObject *> &list, bool skipUnknown)
{
  QDomElement objects = document.documentElement();
  if (objects.tagName() != QLatin1String("objects"))
    objects = document.elementsByTagName(QStringLiteral("objects")).item(0).toElement();
  for (QDomElement child = objects.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
    createObjectInList(document, child, parent, factory, skipUnknown, list);
  return true;
}

} // namespace

bool readObjects(const QString &text, const QString &, Factory factory, QObject *parent, QList<QObject *> &list,
                 bool skipUnknown)
{
  QDomDocument document;
  QString message;
  int line = 0, column = 0;
  if (!document.setContent(text, false, &message, &line, &column))
    throw HException(parseFailure(message, line, column));
  return readParsed(document, factory, parent, list, skipUnknown);
}

bool readObjectsFromFile(const QString &path, const QString &documentType, Factory factory, QObject *parent,
                         QList<QObject *> &list, bool skipUnknown)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw HException(QStringLiteral("Cannot open ") + path + QStringLiteral(" for reading"));
  QDomDocument document;
  QString message;
  int line = 0, column = 0;
  if (!document.setContent(&file, false, &message, &line, &column))
    throw HException(parseFailure(message, line, column));
  if (document.doctype().name() != documentType)
    throw HException(QStringLiteral("Cannot load %1.<p>The document is not of type %2.").arg(path, documentType));
  return readParsed(document, factory, parent, list, skipUnknown);
}

bool writeObject(QDomDocument &document, QDomNode parent, const QObject *object, Factory factory,
                 const char *className)
{
  return writeOne(document, parent, object, factory, false, className);
}

bool writeObjectFull(QDomDocument &document, QDomNode parent, const QObject *object, const char *className)
{
  return writeOne(document, parent, object, nullptr, true, className);
}

bool writeObjectsToFile(const QString &path, const QString &documentType, const QList<QObject *> &list,
                        Factory factory, const char *className)
{
  QDomDocument document = objectsDocument(documentType);
  if (!buildDocument(document, list, factory, false, className))
    return false;
  writeFile(path, document);
  return true;
}

bool writeObjectsFullToFile(const QString &path, const QString &documentType, const QList<QObject *> &list,
                            const char *className)
{
  QDomDocument document = objectsDocument(documentType);
  if (!buildDocument(document, list, nullptr, true, className))
    return false;
  writeFile(path, document);
  return true;
}

bool writeObjectsFullToText(QString &text, const QString &documentType, const QList<QObject *> &list,
                            const char *className)
{
  QDomDocument document = objectsDocument(documentType);
  if (!buildDocument(document, list, nullptr, true, className))
    return false;
  text = document.toString();
  return true;
}

} // namespace XmlObject
