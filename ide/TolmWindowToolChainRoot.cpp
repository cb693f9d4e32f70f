// The environment's tool chain root is the default tool chain directory of
// every project: a project that sets no "Tool Chain Directory" of its own
// builds with the tool chain found there.
#include "TolmWindow.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "ProjectSystem.h"
#include "PropertyClass.h"

#include <QHash>

void TolmWindow::applyToolChainRoot()
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *root = settings ? settings->toolChainRootDirectory() : nullptr;
  ProjectSystem *ps = ProjectSystem::instance();
  PropertyClass *directory = ps ? ps->propertyClass(QStringLiteral("build_toolchain_directory")) : nullptr;
  if (!root || !directory)
    return;
  // The project system's own default (its tool chain's directory, which
  // the option's default answers too) comes back when the option is reset.
  static QHash<const PropertyClass *, QString> ownDefaults;
  if (!ownDefaults.contains(directory))
    ownDefaults.insert(directory, directory->defaultValue());
  const QString text = root->valueText().trimmed();
  directory->setDefaultValue(text.isEmpty() ? ownDefaults.value(directory) : text);
}
