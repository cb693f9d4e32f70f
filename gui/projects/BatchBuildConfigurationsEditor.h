#pragma once
// The editor of a project's "batch_build_configurations": the public
// configurations of its solution and the solutions around it, checked when
// a batch build builds the project in them.

#include "ConfigurationListEditor.h"

class BatchBuildConfigurationsEditor : public ConfigurationListEditor
{
  Q_OBJECT
public:
  explicit BatchBuildConfigurationsEditor(QWidget *parent = nullptr);

protected:
  void fillList() override;
};
