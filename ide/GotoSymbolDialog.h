#pragma once
// The symbol search popup: a type-to-narrow chooser over the symbols the
// source navigator has indexed.  Until the navigator is indexed the field
// says why nothing is listed and looks again every 100 ms; choosing a
// match closes the popup and goes to the symbol's definition.

#include "ChoiceNarrowingWidget.h"

#include <QPointer>

class QTreeWidgetItem;
class SourceNavigatorWindow;

class GotoSymbolDialog : public ChoiceNarrowingWidget
{
  Q_OBJECT
public:
  // solutionLoaded: whether a project is loaded (else "No project loaded").
  GotoSymbolDialog(SourceNavigatorWindow *navigator, bool solutionLoaded, QWidget *parent = nullptr);
  ~GotoSymbolDialog() override;

  // The status the field shows while nothing can be listed.
  QString status() const { return status_; }

public slots:
  void itemClicked(QListWidgetItem *item) override;

protected:
  void timerEvent(QTimerEvent *event) override;

private:
  void checkIndex();
  void setStatus(const QString &text);

  QPointer<SourceNavigatorWindow> navigator_;
  bool solutionLoaded_;
  int timer_ = 0;
  QString status_;
};
