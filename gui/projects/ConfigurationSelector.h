#pragma once
// The type-to-narrow chooser of the public build configurations of the
// active project's solution ("Search Build Configurations").  Choosing a
// row closes the chooser (and the menu holding it) and reports the name.

#include "ChoiceNarrowingWidget.h"

#include <functional>

class ProjectElement;
class ProjectSystem;

class ConfigurationSelector : public ChoiceNarrowingWidget
{
  Q_OBJECT
public:
  // current: the build configuration selected after filling.
  ConfigurationSelector(ProjectSystem *system, std::function<ProjectElement *()> activeProject,
                        const QString &current, QWidget *parent, bool popup = true);

  MatchData currentMatch() const;
  void itemClicked(QListWidgetItem *item) override;

signals:
  void configurationSelected(const QString &name);
};
