#pragma once
// Quick watch: a modal dialog in which one typed expression is shown as an
// expandable tree, evaluated in the scope of the source position the
// dialog was opened for, in the current call frame.

#include "TolmDialog.h"
#include "WatchVariableView.h"

#include "Path.h"

class DebugWindowHost;
class TolmLineEdit;

class QuickWatchVariableView : public WatchVariableView
{
  Q_OBJECT
public:
  QuickWatchVariableView(DebugWindowHost *host, QWidget *parent) : WatchVariableView(host, parent) {}

  QString expression;
  Path fileContext;
  int lineContext = 0;
};

class QuickWatchDialog : public TolmDialog
{
  Q_OBJECT
public:
  // file and line (1-based): where the expression's names are looked up.
  QuickWatchDialog(DebugWindowHost *host, QWidget *parent, const QString &file, int line);

  // Shows the text's value (an error row when it has none).
  void evaluate(const QString &text);
  TolmLineEdit *expressionEdit() const { return edit_; }
  QuickWatchVariableView *view() const { return view_; }

public slots:
  void updateExpression();

private:
  TolmLineEdit *edit_;
  QuickWatchVariableView *view_;
};
