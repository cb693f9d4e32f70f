#pragma once
// Chooses the configuration whose values a property window shows: the
// active build configuration, then the public and the private
// configurations of the node's solution under title rows.

#include "TolmLineEdit.h"

class ProjectElement;

class ConfigurationComboBox : public TolmComboBox
{
  Q_OBJECT
public:
  explicit ConfigurationComboBox(QWidget *parent = nullptr, const QString &name = QString());

  void fill(ProjectElement *node, const QString &configuration);
  ProjectElement *node() const { return node_; }
  // Whether an entry is a title row (not selectable).
  bool isTitle(int index) const;

private:
  void addTitle(const QString &text);
  ProjectElement *node_ = nullptr;
};

// The configuration the chooser stands for: its text, or the main window's
// build configuration for the "Active" entry.
QString chosenConfiguration(const ConfigurationComboBox *box);
