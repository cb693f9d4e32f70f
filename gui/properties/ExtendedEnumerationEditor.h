#pragma once
// Chooses one of the values of a Boolean or an Enumeration with labels in a
// type-to-narrow list; choosing an entry accepts the dialog.  A group title
// or a text that is none of the values is refused.

#include "PropertyEditor.h"

class TargetSelectionWidget;

class ExtendedEnumerationEditor : public PropertyEditor
{
  Q_OBJECT
public:
  ExtendedEnumerationEditor(PropertyValue *value, QWidget *parent = nullptr, const QString &name = QString());
  QString result(bool accepted) override;
  void addWidgets(QGridLayout *grid, int firstRow) override;
  TargetSelectionWidget *chooser() const { return chooser_; }

public slots:
  void listBoxCurrentChanged(int row);

protected:
  QString refusal() override;

private:
  TargetSelectionWidget *chooser_ = nullptr;
  QString current_;
};
