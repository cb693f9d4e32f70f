#pragma once
// A dock window of the main window: a caption, an action name (the %1 of
// its commands "Show%1", "Hide%1", "Toggle%1" and "Focus%1") and an object
// name that is also the key of its saved state.  It registers itself with
// the GUI builder so that the description can place it and its commands.

#include <QDockWidget>
#include <QPointer>

class TolmAction;

class TolmDockWindow : public QDockWidget
{
  Q_OBJECT
public:
  TolmDockWindow(const QString &caption, const QString &actionName, QWidget *parent, const QString &name);

  QString caption() const { return caption_; }
  QString actionName() const { return actionName_; }
  TolmAction *showAction() const { return show_; }
  TolmAction *hideAction() const { return hide_; }
  TolmAction *toggleAction() const { return toggle_; }
  TolmAction *focusAction() const { return focus_; }

  // Where start-up progress texts go ("Creating %1...").
  static void setProgressHandler(void (*handler)(const QString &text));

public slots:
  void showWindow();
  void hideWindow();
  void toggleWindow();
  void focusWindow();

private:
  QString caption_;
  QString actionName_;
  TolmAction *show_;
  TolmAction *hide_;
  TolmAction *toggle_;
  TolmAction *focus_;
};
