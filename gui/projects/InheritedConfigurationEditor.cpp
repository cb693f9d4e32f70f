#include "InheritedConfigurationEditor.h"

#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "PropertyValue.h"

InheritedConfigurationEditor::InheritedConfigurationEditor(QWidget *parent)
  : ConfigurationListEditor(parent, QStringLiteral("InheritedConfigurationEditor"),
                            QStringLiteral("Inherited Configurations"), QStringLiteral("Combines these configurations:"))
{
}

void InheritedConfigurationEditor::fillList()
{
  ProjectElement *solution = ProjectSystem::solutionOf(node());
  if (!solution)
    return;
  const QStringList checked = value() ? value()->stringListValue() : QStringList();
  // The private configurations in name order; "Common" is always inherited.
  for (auto it = solution->configurations.cbegin(); it != solution->configurations.cend(); ++it)
    if (it.key() != QLatin1String("Common") && it.value()->hasAttribute(QStringLiteral("hidden")))
      addRow(it.key(), checked.contains(it.key()));
}
