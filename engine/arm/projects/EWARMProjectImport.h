#pragma once

#include <QDomDocument>
#include <QString>
#include <QStringList>

class ProjectElement;
class ProjectImport;

// Reads the XML project files of the EWARM toolchain ("ewp") and its
// workspaces ("eww") into a solution: one project per project file,
// configurations named after the file's configurations, the device's
// project template, the files and groups as folders, and the include paths,
// definitions, additional libraries and library output of each
// configuration.
class EWARMProjectImport
{
public:
  explicit EWARMProjectImport(ProjectImport &import) : import_(import) {}

  // The core of a "Variant" index ("None" from 54 on).
  static QString coreName(int variant);

  QString importProject(const QString &path);
  QString importWorkspace(const QString &path);
  bool importConfigurations(const QString &path, const QDomDocument &document,
                            ProjectElement *solution);

private:
  void addFiles(const QString &path, const QDomElement &parent, ProjectElement *project,
                ProjectElement *folder);
  void addFile(const QString &path, const QDomElement &file, ProjectElement *folder);

  ProjectImport &import_;
  QStringList importedPaths_;
};
