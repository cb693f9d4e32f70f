#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class ProjectElement;
class ProjectImportInterface;
class ProjectSystem;
class ProjectTemplates;
class XMLElement;

// One run of the project import command: turns a project or workspace of
// another ARM toolchain into a solution of this system.  It holds what the
// importers share: the XML reading helpers, the import memory (the
// remembered template and the remembered project, cleared at the start of
// every import) and the step that gives a new project its body from the
// project template of its device.
//
// Nothing the foreign file holds is dropped unseen: every element of the
// parts an importer walks that it does not turn into settings is named in
// the import's report.
class ProjectImport
{
public:
  // system must be the process's project system; ui answers the questions.
  ProjectImport(ProjectSystem &system, ProjectImportInterface *ui);
  ~ProjectImport();
  ProjectImport(const ProjectImport &) = delete;
  ProjectImport &operator=(const ProjectImport &) = delete;

  // Everything after the first "." of the file name.
  static QString completeExtension(const QString &path);
  // Whether the file's complete extension is one the command imports.
  static bool canImport(const QString &path);
  // The file dialog's caption and filter.
  static QString dialogCaption();
  static QString dialogFilter();

  // Clears the import memory and the report, then imports the file by its
  // complete extension ("uvmpw", "uvproj", "uvprojx", "ewp", "eww").
  // Returns the path of the solution file written, or an empty path (a
  // cancel, or an extension that is not imported).  Unreadable or malformed
  // files throw HException.
  QString importFile(const QString &path);

  // What was not imported, one line each ("file:line: ...").
  const QStringList &report() const { return report_; }
  void note(const QString &file, const QDomNode &node, const QString &what);
  // Notes every child element of the node whose tag is not among known and
  // that has content, each tag once per file.
  void noteUnread(const QString &file, const QDomElement &element, const QStringList &known);

  void clearMemory();
  const QString &rememberedTemplate() const { return rememberedTemplate_; }
  ProjectElement *rememberedProject() const { return rememberedProject_; }

  ProjectSystem &system() { return system_; }
  ProjectImportInterface *ui() { return ui_; }
  ProjectTemplates &templates();

  // ---- XML helpers ----
  static QDomDocument readXMLDocument(const QString &path);
  static QDomElement childElement(const QDomNode &node, const QString &tag);
  static QString childText(const QDomNode &node, const QString &tag);
  static QList<QDomElement> childElements(const QDomNode &node, const QString &tag);
  // Elements of that tag at any depth below the node, in document order.
  static QList<QDomElement> descendantElements(const QDomNode &node, const QString &tag);
  static QStringList optionStates(const QDomElement &element, const QString &optionName);
  // Every "\" becomes "/", then one trailing "/" is removed.
  static QString normalisePath(const QString &text);
  // White space trimmed at both ends and inner runs reduced to one blank.
  static QString simplified(const QString &text);
  // The configuration that a foreign configuration's settings go to.
  static QString settingsConfiguration(const QString &name);

  // Gives a new project the body of its device's template, then asks for
  // the template's chosen values.  False when the user cancelled.
  bool instantiateDeviceTemplate(const QString &device, ProjectElement *solution,
                                 ProjectElement *project, const QString &configurations);

  // Sets a list property of an imported project for a configuration; a
  // value the template gave the node for that configuration stays in front,
  // so that the template's start-up code keeps its include directories and
  // definitions.
  void setImportedList(ProjectElement *node, const QString &name, const QString &configuration,
                       const QString &value);

  // Writes the solution, closes it and returns its path; on a cancel closes
  // it unwritten and returns an empty path.
  QString finishSolution(ProjectElement *solution, bool done);

  // The files a template brought in by copying (its start-up code and main
  // program); when the foreign project lists a file of the same name its own
  // replaces the template's.
  void dropTemplateFilesReplacedBy(ProjectElement *project, const QStringList &importedPaths);

private:
  void buildImportProperties(XMLElement *templateElement, const QString &device,
                             ProjectElement *solution, ProjectElement *project);
  void copyChosenValues(XMLElement *templateElement, ProjectElement *project);
  void copyTemplateSources(XMLElement *first, ProjectElement *node, const QString &directory);

  ProjectSystem &system_;
  ProjectImportInterface *ui_;
  std::unique_ptr<ProjectTemplates> templates_;
  QString rememberedTemplate_;
  ProjectElement *rememberedProject_ = nullptr;
  QStringList report_;
  QSet<QString> noted_;
  QList<ProjectElement *> templateFiles_;
  QStringList templateCopies_;
};
