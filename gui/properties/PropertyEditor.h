#pragma once
// The base of the small modal dialogs that edit one property value and give
// it back as text: a heading "Set <property>", the node and configuration
// of a project value, the editor's own widgets, the macros that apply to
// the value (when the editor shows them) and the property's description.

#include "TolmDialog.h"

class QGridLayout;
class PropertyValue;

class PropertyEditor : public TolmDialog
{
  Q_OBJECT
public:
  PropertyEditor(PropertyValue *value, QWidget *parent = nullptr, const QString &name = QString());
  ~PropertyEditor() override;

  PropertyValue *value() const { return value_; }
  virtual void load(PropertyValue *value);
  virtual QString result(bool accepted) = 0;
  virtual void addWidgets(QGridLayout *grid, int firstRow);

  void setUp(bool showMacros);
  void setTitle(const QString &text);
  void addDescription();
  // The label text of the value's property: its short description and a colon.
  QString labelText() const;
  // The text of the macro panel, when shown.
  QString macroText() const { return macroText_; }

public slots:
  // Refuses a result that is no allowed value of a fixed choice.
  void accept() override;

protected:
  // Why the result can't be stored (empty: it can).
  virtual QString refusal();

private:
  PropertyValue *value_;
  QString macroText_;
};
