#pragma once
// The keyboard map: every command with its place in the main menu bar, its
// shortcuts and its description.  "Report" copies an XML fragment of all
// commands (items of the message scheme's form) to the clipboard.

#include "TolmDialog.h"

class Actions;
class TolmListView;

class KeyboardMapDialog : public TolmDialog
{
  Q_OBJECT
public:
  explicit KeyboardMapDialog(QWidget *parent, Actions *actions = nullptr);

  TolmListView *listView() const { return list_; }
  // The report text that generateReport() puts on the clipboard.
  QString report() const;

public slots:
  void generateReport();

private:
  Actions *actions_;
  TolmListView *list_;
};
