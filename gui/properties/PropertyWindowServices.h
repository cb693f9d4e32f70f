#pragma once
// What the property windows need of the main window, which sits above them:
// the current build configuration, opening a file, the dedicated editor of
// a property class, and news of changed project properties.  The main
// window installs its own; without one the defaults below answer.

#include <QString>

#include <functional>

class ProjectElement;
class PropertyClass;
class PropertyEditor;
class QWidget;

class PropertyWindowServices
{
public:
  // The main window's current build configuration ("Common" without one).
  static QString buildConfiguration();
  static void setBuildConfigurationSource(std::function<QString()> source);

  // Opens a file in the IDE; nothing without a main window.
  static void openFile(const QString &path);
  static void setFileOpener(std::function<void(const QString &)> opener);

  // The dedicated editor of a class, or null.
  static PropertyEditor *propertyEditorFor(const PropertyClass *propertyClass, QWidget *parent);
  static void setEditorFactory(std::function<PropertyEditor *(const PropertyClass *, QWidget *)> factory);

  // Marks a node's Project Explorer row for a deferred update.
  static void projectPropertiesChanged(ProjectElement *node);
  static void setProjectChangeListener(std::function<void(ProjectElement *)> listener);

  // Imports the file a file property names into the project.
  static void importFileFromProperty(ProjectElement *node, const PropertyClass *propertyClass,
                                     const QString &configuration);
  static void setFileImporter(
      std::function<void(ProjectElement *, const PropertyClass *, const QString &)> importer);

  // The parent of every editor dialog.
  static QWidget *dialogParent();
};
