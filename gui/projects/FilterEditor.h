#pragma once
// The editor of a folder's "Filter" (the file patterns a file added to the
// project is matched against to choose its folder): the patterns typed or
// chosen from the IDE's file filters.

#include "PropertyEditor.h"

class QLabel;
class TolmComboBox;

class FilterEditor : public PropertyEditor
{
  Q_OBJECT
public:
  explicit FilterEditor(QWidget *parent = nullptr);

  void load(PropertyValue *value) override;
  QString result(bool accepted) override;
  void addWidgets(QGridLayout *grid, int firstRow) override;
  TolmComboBox *filterBox() const { return filterBox_; }
  QLabel *folderLabel() const { return folderLabel_; }

private:
  void build();

  QLabel *folderLabel_ = nullptr;
  TolmComboBox *filterBox_ = nullptr;
};
