#pragma once

#include <QDomDocument>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

// Trees of QObjects stored as XML through Qt's property system: an element
// per object named after its class, its stored properties as attributes,
// its children as child elements, all under the root element "objects".
// Elements of classes the factory doesn't know are kept by UnknownObject
// and written back unchanged.  Failures throw HException.
namespace XmlObject {

// Makes an object of the named class under the parent, or null.
typedef QObject *(*Factory)(const QString &className, QObject *parent);

// Holds an element of an unknown class: its tag and attributes.
class UnknownObject : public QObject
{
public:
  UnknownObject(const QString &className, QObject *parent);
  ~UnknownObject() override;

  void readAttributes(const QDomElement &element);
  void write(QDomDocument &document, QDomNode parent, QDomElement *element) const;

  QString className;
  QMap<QString, QString> attributes;
};

// A property value as text: string lists joined by line feeds, Booleans
// "true"/"false", anything else QVariant::toString.
QString variantToText(const QVariant &value);
// The text converted to the type of the current value.
QVariant textToVariant(const QString &text, const QVariant &current);

bool writeProperties(QDomDocument &document, QDomNode parent, const QObject *object, QDomElement *element,
                     const char *className);
bool readProperties(const QDomElement &element, QObject *object);

QObject *createObject(QDomDocument &document, const QDomElement &element, QObject *parent, Factory factory,
                      bool skipUnknown);
bool createObjectInList(QDomDocument &document, const QDomElement &element, QObject *parent, Factory factory,
                        bool skipUnknown, QList<QObject *> &list);
bool readObjects(const QString &text, const QString &documentType, Factory factory, QObject *parent,
                 QList<QObject *> &list, bool skipUnknown);
bool readObjectsFromFile(const QString &path, const QString &documentType, Factory factory, QObject *parent,
                         QList<QObject *> &list, bool skipUnknown);

bool writeObject(QDomDocument &document, QDomNode parent, const QObject *object, Factory factory,
                 const char *className);
bool writeObjectFull(QDomDocument &document, QDomNode parent, const QObject *object, const char *className);
bool writeObjectsToFile(const QString &path, const QString &documentType, const QList<QObject *> &list,
                        Factory factory, const char *className);
bool writeObjectsFullToFile(const QString &path, const QString &documentType, const QList<QObject *> &list,
                            const char *className);
bool writeObjectsFullToText(QString &text, const QString &documentType, const QList<QObject *> &list,
                            const char *className);

} // namespace XmlObject
