#pragma once

#include "Path.h"
#include "ProjectNodeInterface.h"
#include "XMLElement.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <typeinfo>

class ProjectItem;

// One node of a loaded solution: a solution, configuration, project, folder
// or file.  The node is an element of the system's own XML tree, so the
// tree the solution reader builds is also the document the writer stores.
//
// Structure.  Children are the XML child list (document order).  The
// configuration children of a node hold its property values: the value of
// property P for configuration C is the attribute P of the child
// "configuration" whose "Name" is C ("Common" holds what applies to every
// configuration).  The configuration children of the solution node define
// the configurations ("hidden", "inherited_configurations").
//
// Storage.  attributeMap holds the node's own attributes (its identity
// "Name" and "file_name", and the few settings read from the node itself,
// such as the dynamic-folder attributes "path", "filter", "recurse" and
// "exclude").  The XML attribute list of the element base is only used to
// move attributes in and out of documents (loadAttributes,
// storeAttributes).  The maps are implicitly shared: copying a node or a
// map is cheap until one side changes.
//
// Paths.  Each node caches the file-system locations that follow from its
// attributes; resolvePaths fills them for a configuration.  A file name
// holding a macro is resolved again on every request.
//
// Changes go through the ProjectSystem operations, which keep the
// configuration map, the modified flags and the indexes right.
class ProjectElement final : public XMLElement, public ProjectNodeInterface
{
public:
  enum Kind
  {
    OtherKind = -1,
    SolutionKind = 0,
    ConfigurationKind = 1,
    ProjectKind = 2,
    FolderKind = 3,
    FileKind = 4
  };

  // An element of that name; its kind follows from the name ("solution",
  // "configuration", "project", "folder", "file"; any other name gives
  // OtherKind, for which every kind test answers false).
  explicit ProjectElement(const char *elementName);
  // A node of other's kind, named after its kind, sharing other's attribute
  // map; no children, empty indexes, cleared flags and caches.
  ProjectElement(const ProjectElement &other);
  ProjectElement &operator=(const ProjectElement &) = delete;
  // Destroys the whole subtree.
  ~ProjectElement() override;

  static Kind kindOfElementName(const char *elementName);
  // The node as a project element, or null when it is another kind of XML
  // node.  The class is final, so comparing the dynamic type answers what
  // a dynamic_cast would, without the cost of one on the
  // lookups that walk the tree for every property.
  static ProjectElement *of(XMLNode *node)
  {
    return node && typeid(*node) == typeid(ProjectElement)
               ? static_cast<ProjectElement *>(static_cast<XMLElement *>(node))
               : nullptr;
  }
  static const char *elementNameOfKind(int kind);

  bool hasAttribute(const QString &name) const { return attributeMap.contains(name); }
  // The node's own attribute; the null text when absent.
  QString attribute(const QString &name) const override;
  // Enters "file_name" and forgets the resolved paths; does not mark the
  // node modified (ProjectSystem::setFileName does).
  void setFileName(const QString &fileName);
  // Enters every attribute of the source element (UTF-8 values).
  void loadAttributes(const XMLElement *source);
  // Sets every attribute as an attribute of the target element, in name
  // order (UTF-8 values).
  void storeAttributes(XMLElement *target) const;

  ProjectElement *configurationNode(const QString &name) const
  {
    return configurations.value(name, nullptr);
  }
  int configurationCount() const { return int(configurations.size()); }
  // The configurations a configuration of this solution inherits from.
  QStringList inheritedConfigurations(const QString &name) const
  {
    return inheritedConfigurationLists.value(name);
  }

  // Fills the path cache for a configuration (nothing when it is valid).
  void resolvePaths(const QString &configuration);
  // The path of a solution's file; marks the paths resolved.
  void setPath(const Path &newPath);

  // ProjectNodeInterface: values through the lookup of the project system.
  QString propertyValue(const PropertyClass *propertyClass,
                        const QString &configuration) const override;
  void setPropertyValue(const PropertyClass *propertyClass, const QString &configuration,
                        const QString &text) override;
  QString localPropertyValue(const PropertyClass *propertyClass,
                             const QString &configuration) const override;
  bool hasPropertyValue(const PropertyClass *propertyClass,
                        const QString &configuration) const override;
  // Through the project system: the entry's properties and files too.
  void applyPropertyGroupEntry(const PropertyValueGroupClass *groupClass,
                               const QString &configuration, const QString &text) override;

  // Configuration children by their "Name".
  QMap<QString, ProjectElement *> configurations;
  int kind;
  // The node's own attributes.
  QMap<QString, QString> attributeMap;
  // Set by every change of an attribute or of the child list; cleared when
  // the solution is written.
  bool modified = false;
  bool pathsResolved = false;
  // Files and file-named folders: the absolute file; solutions: the
  // solution file; empty otherwise.
  Path path;
  // Projects: the project directory; files and file-named folders: the
  // directory a relative file name is taken against; null otherwise.
  QString baseDirectory;
  // "file_name" after macro expansion, as written (may be relative).
  QString expandedFileName;
  bool inBaseDirectory = false;
  bool inBaseDirectoryKnown = true;
  bool fileNameHasMacro = false;
  // The file type last derived for a file node.
  QString fileTypeCache;
  // A solution brought in from another solution file.
  bool imported = false;
  // Imported solutions: the "macros" text of the import, written back.
  QString importMacros;
  // Solutions: the file was read through preprocessor directives, so the
  // first save keeps the original beside it.
  bool usedDirectives = false;
  // Solutions: the projects below by project key.
  QMap<QString, ProjectElement *> projects;
  // Solutions: for each configuration child with "inherited_configurations",
  // that list split at ";" (empty items dropped).
  QMap<QString, QStringList> inheritedConfigurationLists;
  // Solutions: the solution file's time when it was last read or written.
  QDateTime fileTime;
  // The Project Explorer item that shows the node; not owned.
  ProjectItem *item = nullptr;
};
