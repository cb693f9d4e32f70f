#pragma once
// The dock window of one variable view: the view's tool strip, "Export as
// Text" and the view's optional columns.  The locals, globals, autos and
// watch windows are built on it.

#include "DebugWindowHost.h"
#include "DisplayWindow.h"

class VariableView;
class TolmAction;

class VariableWindow : public DisplayWindow
{
  Q_OBJECT
public:
  VariableWindow(DebugWindowHost *host, const QString &caption, const QString &actionName, QWidget *parent,
                 const QString &name);
  ~VariableWindow() override;

  VariableView *view() const { return view_; }
  bool canSaveText() const override { return true; }
  QStringList textLines() const override;
  QString defaultDockSite(const QString &perspective) const override;

public slots:
  void exportAsText();

protected:
  // Keeps the view; with an empty text set, the view shows the state texts.
  void setVariableView(VariableView *view, const QString &emptyText);
  virtual void createToolStrip();

private:
  // A setting that changes how values are written: the rows are written
  // again with it.
  void displaySettingChanged(const QString &key);

  VariableView *view_ = nullptr;
  TolmAction *exportAction_ = nullptr;
  int displaySettingConnection_ = -1;
};
