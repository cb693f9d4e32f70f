#pragma once
// The editor of a configuration's "inherited_configurations": the private
// configurations of the solution, checked when the configuration combines
// them.

#include "ConfigurationListEditor.h"

class InheritedConfigurationEditor : public ConfigurationListEditor
{
  Q_OBJECT
public:
  explicit InheritedConfigurationEditor(QWidget *parent = nullptr);

protected:
  void fillList() override;
};
