#pragma once
// How the IDE treats a file by its name: the file-type registry maps an
// extension, or the document type of an XML file, to the type that views,
// edits, loads or builds it; the file-filter table lists the kinds of file
// the file dialogs offer and names each extension's kind.

#include "Path.h"

#include <QMap>
#include <QString>
#include <QStringList>

// What the types' operations call back: the main window.
class FileTypeHandler
{
public:
  virtual ~FileTypeHandler();
};

// One kind of file.  The windows that open, load or build files derive
// their types from it.
class FileType
{
public:
  explicit FileType(const QString &name = QString()) : name_(name) {}
  virtual ~FileType();
  const QString &name() const { return name_; }

private:
  QString name_;
};

class FileTypeRegistry
{
public:
  explicit FileTypeRegistry(FileTypeHandler *handler = nullptr) : handler_(handler) {}
  FileTypeRegistry(const FileTypeRegistry &) = delete;
  FileTypeRegistry &operator=(const FileTypeRegistry &) = delete;
  ~FileTypeRegistry();

  // Owns the type; replaces (and deletes) what the key held.
  FileType *registerFileType(const QString &key, FileType *type);
  // By the extension after the last "."; an ".xml" file first by its
  // document type.  Null when nothing is registered.
  FileType *fileType(const Path &path) const;
  FileType *fileType(const QString &path) const;
  FileTypeHandler *handler() const { return handler_; }

private:
  QMap<QString, FileType *> types_;
  FileTypeHandler *handler_;
};

class FileFilters
{
public:
  // The entries every program starts with.
  FileFilters();

  static FileFilters &instance();

  void add(const QString &entry);
  QStringList filterList() const { return entries_; }
  static QString filterName(const QString &entry);
  static QString filterExtensions(const QString &entry);
  static QStringList extensionList(const QString &entry);
  static QString pattern(const QString &entry, const QString &separator);
  QString nameForExtension(const QString &extension) const;

private:
  QStringList entries_;
  QMap<QString, QString> names_;
};
