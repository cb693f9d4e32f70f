#pragma once
// How the IDE treats a file by its name: the file-type registry maps an
// extension, or the document type of an XML file, to the type that views,
// edits, loads or builds it; the file-filter table lists the kinds of file
// the file dialogs offer and names each extension's kind.

#include "Path.h"

#include <QMap>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <memory>

class FileType;
class ProjectElement;

// What the types' operations call back: the main window.  Each operation
// answers true when it was carried out; the defaults do nothing.
class FileTypeHandler
{
public:
  virtual bool onFileView(FileType *type, const Path &path, ProjectElement *element);
  virtual bool onFileDisassemble(FileType *type, const Path &path, ProjectElement *element);
  virtual bool onFileOther(FileType *type, const Path &path, ProjectElement *element);
  virtual bool onFileEdit(FileType *type, const Path &path, ProjectElement *element);
  virtual bool onFileLoad(FileType *type, const Path &path, ProjectElement *element);
  virtual bool onFileRun(FileType *type, const Path &path, ProjectElement *element);
  virtual bool onFileCompile(FileType *type, const Path &path, ProjectElement *element);
  virtual bool onFileBuild(FileType *type, const Path &path, ProjectElement *element);
  virtual ~FileTypeHandler();
};

// One kind of file: what can be done with it, which of that opening the
// file does, and its icon.  Each operation goes to the handler; a type
// without a handler does nothing.
class FileType
{
public:
  enum Operation { View = 1, Disassemble = 2, Edit = 4, Load = 8, Run = 16, Compile = 32, Build = 64 };

  explicit FileType(const QString &name = QString(), int binary = 0, int operations = 0, int defaultOperations = 0,
                    int flags = 1, FileTypeHandler *handler = nullptr);
  FileType(const QString &name, int binary, int operations, int defaultOperations, int flags, FileTypeHandler *handler,
           const QPixmap &pixmap);
  FileType(const FileType &) = delete;
  FileType &operator=(const FileType &) = delete;
  virtual ~FileType();

  // The first supported default operation in the order Disassemble, View,
  // Edit, Load, Run, Compile, Build; false when there is none.
  virtual bool performDefault(const Path &path, ProjectElement *element);
  virtual bool disassemble(const Path &path, ProjectElement *element);
  virtual bool other(const Path &path, ProjectElement *element);
  virtual bool view(const Path &path, ProjectElement *element);
  virtual bool edit(const Path &path, ProjectElement *element);
  virtual bool load(const Path &path, ProjectElement *element);
  virtual bool run(const Path &path, ProjectElement *element);
  virtual bool compile(const Path &path, ProjectElement *element);
  virtual bool build(const Path &path, ProjectElement *element);

  // The operation performDefault chooses (0 for none).
  int defaultOperation() const;
  // Performs one operation by its bit; false for any other value.
  bool perform(int operation, const Path &path, ProjectElement *element);

  const QString &name() const { return name_; }
  int binary() const { return binary_; }
  // The type's icon, or the generic file icon when it was given none.
  QPixmap pixmap() const;
  // The type's own icon, shared; null when it was given none.
  const QPixmap *ownPixmap() const { return pixmap_.get(); }
  int operations() const { return operations_; }
  int defaultOperations() const { return defaultOperations_; }
  int flags() const { return flags_; }
  FileTypeHandler *handler() const { return handler_; }
  void setHandler(FileTypeHandler *handler) { handler_ = handler; }

  // "View" ... "Build" for one bit, empty for anything else.
  static QString operationName(int bit);

protected:
  QString name_;
  int binary_;
  // Kept apart so that types exist before any application does.
  std::unique_ptr<QPixmap> pixmap_;
  int operations_;
  int defaultOperations_;
  int flags_;
  FileTypeHandler *handler_;
};

// Writes one line per string, each in double quotes; false when the file
// can't be written.
bool writeQuotedLines(const QString &fileName, const QStringList &lines);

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
