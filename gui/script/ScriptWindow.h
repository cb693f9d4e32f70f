#pragma once
// The script console dock window: a page stack whose first page is the
// JavaScript console; further pages (the Forth console) are chosen by the
// tabs above the stack.

#include "TolmDockWindow.h"

class JavaScriptConsole;
class QStackedWidget;
class QTabBar;

class ScriptWindow : public TolmDockWindow {
  Q_OBJECT
public:
  ScriptWindow(const QString &caption, const QString &actionName, QWidget *parent, const QString &name);
  ~ScriptWindow() override;

  JavaScriptConsole *javaScriptConsole() const { return console_; }
  // Adds a page under a tab title; returns its number.
  int addPage(QWidget *page, const QString &title);
  int pageCount() const { return pages_; }
  QStackedWidget *stack() const { return stack_; }
  QTabBar *tabs() const { return tabs_; }

public slots:
  void raiseWidget(int page);

private:
  QStackedWidget *stack_;
  QTabBar *tabs_;
  int pages_ = 0;
  JavaScriptConsole *console_;
};
