#pragma once
// The connect menu's chooser: a search field "Search Target Connections"
// over the Targets window's connections; activating one connects it.

#include "ChoiceNarrowingWidget.h"

class TargetWindow;

class ConnectionSelector : public ChoiceNarrowingWidget
{
  Q_OBJECT
public:
  ConnectionSelector(TargetWindow *window, QWidget *parent, bool popup = true);

  void itemClicked(QListWidgetItem *item) override;

private:
  TargetWindow *window_;
};
