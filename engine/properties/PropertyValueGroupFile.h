#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class PropertyValueGroupClass;
class XMLDocument;

// A property-groups file: one Enumeration definition per "group" element
// of the root, in file order.  The file owns its definitions and the
// document they refer to.
class PropertyValueGroupFile
{
public:
  // Reads and preprocesses a file into a new document; null when the file
  // can't be read or parsed.  The XML preprocessor installs its reader; the
  // plain one parses the file as it is.
  typedef XMLDocument *(*DocumentReader)(const QString &fileName);
  static void setDocumentReader(DocumentReader reader);

  explicit PropertyValueGroupFile(const QString &fileName);
  PropertyValueGroupFile(const PropertyValueGroupFile &) = delete;
  PropertyValueGroupFile &operator=(const PropertyValueGroupFile &) = delete;
  ~PropertyValueGroupFile();

  // True when the file was read and has a root element.
  bool load();
  // True when the file's modification time is the one seen at load.
  bool isUpToDate() const;
  // The first definition whose group element's "name" equals the name.
  PropertyValueGroupClass *group(const QString &name) const;

  const QList<PropertyValueGroupClass *> &groups() const { return groups_; }
  // Adds a library file's definitions after the file's own; not owned.
  void appendLibraryGroups(const QList<PropertyValueGroupClass *> &groups);
  const QString &fileName() const { return fileName_; }
  // The text of the last load failure.
  const QString &errorText() const { return errorText_; }

private:
  QList<PropertyValueGroupClass *> groups_;
  QList<PropertyValueGroupClass *> ownGroups_;
  QString fileName_;
  QDateTime modified_;
  XMLDocument *document_ = nullptr;
  QString errorText_;
};
