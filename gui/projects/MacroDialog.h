#pragma once
// The macros that apply where the user stands: the build macros of the
// selected node in the current configuration (read only), the global
// macros (edited here and kept in "Environment/Macros/Global Macros") and
// the system macros (read only), one "name=value" line each.

#include "TolmDialog.h"

class ProjectElement;
class QPlainTextEdit;

class MacroDialog : public TolmDialog
{
  Q_OBJECT
public:
  MacroDialog(QWidget *parent, ProjectElement *node, const QString &configuration);

  // Null without a node.
  QPlainTextEdit *buildMacrosEdit() const { return buildMacrosEdit_; }
  QPlainTextEdit *globalMacrosEdit() const { return globalMacrosEdit_; }
  QPlainTextEdit *systemMacrosEdit() const { return systemMacrosEdit_; }

public slots:
  // Stores the global macros, one item per non-empty line.
  void accept() override;

private:
  QPlainTextEdit *buildMacrosEdit_ = nullptr;
  QPlainTextEdit *globalMacrosEdit_ = nullptr;
  QPlainTextEdit *systemMacrosEdit_ = nullptr;
};
