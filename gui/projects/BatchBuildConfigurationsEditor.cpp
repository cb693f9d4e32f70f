/*
 * Offers the configuration names visible from the edited node as checkable rows, ticking those
 * already in its batch build set.
 */
#include "BatchBuildConfigurationsEditor.h"

#include "ProjectSystem.h"

BatchBuildConfigurationsEditor::BatchBuildConfigurationsEditor(QWidget *parent)
  : ConfigurationListEditor(parent, QStringLiteral("BatchBuildConfigurationsEditor"),
                            QStringLiteral("Batch Build Configurations"),
                            QStringLiteral("Batch build in these configurations:"))
{
}

void BatchBuildConfigurationsEditor::fillList()
{
  ProjectSystem *system = ProjectSystem::instance();
  if (!system)
    return;
  const QStringList checked = system->batchBuildConfigurations(node(), configuration());
  // Common is passed over, so it can't be picked here as a configuration to batch build.
  for (const QString &name : system->configurationNames(node(), ProjectSystem::WithVisible))
    if (name != QLatin1String("Common"))
      addRow(name, checked.contains(name));
}
