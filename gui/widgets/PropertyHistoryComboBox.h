#pragma once
// An editable combo box that shows the history list kept in an environment
// option (newest first, no duplicates) and follows its changes.  The window
// that owns it writes the history back.

#include "TolmLineEdit.h"

class EnvironmentPropertyValue;

class PropertyHistoryComboBox : public TolmComboBox
{
  Q_OBJECT
public:
  PropertyHistoryComboBox(EnvironmentPropertyValue *value, QWidget *parent = nullptr, bool allowEmpty = false,
                          const QString &name = QString());
  ~PropertyHistoryComboBox() override;

public slots:
  void propertyChanged();

private:
  EnvironmentPropertyValue *value_;
  bool allowEmpty_;
  int connection_ = -1;
};
