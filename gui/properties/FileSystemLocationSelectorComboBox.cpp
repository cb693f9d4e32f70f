#include "FileSystemLocationSelectorComboBox.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "Path.h"
#include "ProjectElement.h"
#include "ProjectPropertyValue.h"
#include "ProjectSystem.h"
#include "PropertyClass.h"
#include "SystemMacros.h"

#include <QFileInfo>

namespace {
int modeOf(const PropertyValue *value)
{
  const PropertyClass *c = value ? value->propertyClass() : nullptr;
  return c && c->type() == PropertyClass::DirPath ? FileSelectorComboBox::Directories : FileSelectorComboBox::Files;
}

// The node and configuration of a project property's value; null node for
// any other value.
ProjectElement *projectNode(const PropertyValue *value, QString *configuration = nullptr)
{
  auto *project = dynamic_cast<const ProjectPropertyValue *>(value);
  if (!project)
    return nullptr;
  if (configuration)
    *configuration = project->configuration();
  return dynamic_cast<ProjectElement *>(project->node());
}
} // namespace

FileSystemLocationSelectorComboBox::FileSystemLocationSelectorComboBox(PropertyValue *value, QWidget *parent,
                                                                       const QString &name)
    : FileSelectorComboBox(modeOf(value), parent, name), value_(value)
{
}

QString FileSystemLocationSelectorComboBox::text() const
{
  QString configuration;
  ProjectElement *node = projectNode(value_, &configuration);
  ProjectSystem *system = ProjectSystem::instance();
  if (!node || !system)
    return fieldText();
  return system->expandMacros(node, fieldText(), configuration);
}

void FileSystemLocationSelectorComboBox::setText(const QString &path)
{
  QString configuration;
  ProjectElement *node = projectNode(value_, &configuration);
  ProjectSystem *system = ProjectSystem::instance();
  if (!node || !system || path.contains(QLatin1String("$(")) || !QFileInfo(path).isAbsolute()) {
    FileSelectorComboBox::setText(path);
    return;
  }
  // Later tables win: the project's build macros over the global ones over
  // the system's.
  SystemMacros::MacroMap table;
  if (SystemMacros *macros = SystemMacros::instance())
    table = SystemMacros::mergeMacros(macros->systemMacros(), macros->globalMacros());
  table = SystemMacros::mergeMacros(table, system->macros(node, configuration));

  QStringList candidates = {QStringLiteral("TolmDir"), QStringLiteral("TargetsDir"), QStringLiteral("SamplesDir")};
  if (EnvironmentSettings *settings = EnvironmentSettings::instance())
    if (EnvironmentPropertyValue *list =
            settings->option(QStringLiteral("Environment/Project Explorer/Filename Replace Macros")))
      candidates = list->stringListValue();
  candidates << QStringLiteral("ProjectDir");

  const QString normalised = Path(path).toString();
  const QFileInfo info(normalised);
  const QString folder = info.path();
  for (const QString &name : std::as_const(candidates)) {
    const QString base = table.value(name);
    QString relative;
    // A macro with no folder fits nothing.
    if (base.isEmpty() || !relativeDirPath(base, folder, relative) || relative.startsWith(QLatin1String("..")))
      continue;
    QString shown = QStringLiteral("$(") + name + QStringLiteral(")/");
    if (!relative.isEmpty())
      shown += relative + QLatin1Char('/');
    FileSelectorComboBox::setText(shown + info.fileName());
    return;
  }
  FileSelectorComboBox::setText(normalised);
}
