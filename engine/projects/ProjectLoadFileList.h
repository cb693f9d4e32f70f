#pragma once

#include "Path.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class LoadFileFactory;
class LoadFileInterface;
class LoadFileList;
class ProjectElement;
class ProjectSystem;

// Which files a debug session or a command-line load downloads, in which
// order, with which format and addresses: the project's main load file and
// its additional load files, or the files named on a command line.  The
// main window and the command-line loader derive from it and answer the
// questions it cannot (the load address, the factory).
class ProjectLoadFileList
{
public:
  explicit ProjectLoadFileList(ProjectSystem *projectSystem = nullptr);
  virtual ~ProjectLoadFileList();

  // The file through the factory.  Throws HException "<name> does not
  // exist." or "Cannot load unknown load file type <name>".
  virtual LoadFileInterface *loadFile(const Path &path, const QString &type);
  // A file of a project's load list: loadFile unless a derived list opens
  // the project's files with the project's own loading choices.
  virtual LoadFileInterface *loadProjectFile(const Path &path, const QString &type, ProjectElement *project,
                                             const QString &configuration);
  // A load address for a file that has none; false when there is none.
  virtual bool loadAddress(uint32_t &address) = 0;
  // An entry point for a file that has none; false when there is none.
  virtual bool startAddress(uint32_t &address);
  // The format of command-line files; "Detect" picks it per file.
  virtual QString fileType();
  virtual LoadFileFactory *factory() = 0;

  // Appends the project's additional load files, then its main load file
  // (the output or the externally built file), and answers the main one.
  LoadFileInterface *loadProjectFiles(ProjectElement *project, const QString &configuration, LoadFileList &list);
  QString detectFileType(const Path &path, ProjectElement *project, const QString &configuration);
  void addAdditionalLoadFiles(ProjectElement *project, const QString &configuration, LoadFileList &list,
                              bool owned);
  // Releases the owned files through the factory and empties the list.
  void releaseLoadFiles(LoadFileList &list);
  // The files of a command line; answers the last one loaded, null for
  // none.  Entries appended before a failure stay in the list.
  LoadFileInterface *loadFiles(const QStringList &paths, LoadFileList &list);
  // The main load file, with the project's load address and entry point
  // where the file carries none.
  LoadFileInterface *loadMainFile(const Path &path, const QString &type, ProjectElement *project,
                                  const QString &configuration);

  void setProjectSystem(ProjectSystem *system) { projects = system; }
  ProjectSystem *projectSystem() const { return projects; }

  // A C integer (decimal, 0x hexadecimal, leading-0 octal) of 32 bits;
  // false for anything else.
  static bool parseAddress(const QString &text, uint32_t &address);

private:
  QString property(ProjectElement *project, const char *name, const QString &configuration, bool expanded);

  ProjectSystem *projects;
};
