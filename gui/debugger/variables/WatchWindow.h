#pragma once
// A watch window: expressions the user types or adds, each evaluated in
// the scope of the source position where it was added, kept in the session
// file ("Watches").  An expression that would change the program (an
// assignment, ++, --, a call) is kept but never evaluated.

#include "VariableWindow.h"

#include <QDomElement>
#include <QTimer>

class QComboBox;
class QTreeWidgetItem;
class WatchVariableView;

class WatchWindow : public VariableWindow
{
  Q_OBJECT
public:
  // number: 1 to 4 ("Watch 1" ...).
  WatchWindow(DebugWindowHost *host, QWidget *parent, int number);

  static WatchWindow *activeWatchWindow();
  WatchVariableView *watchView() const { return watches_; }

  void addWatch(const QString &file, int line, const QString &name, const QString &expression);
  void addWatch(const QString &expression) { addWatch(QString(), 0, expression, expression); }
  void removeWatch(const QString &name);
  // The named top-level rows' expressions, in order.
  QStringList watchedExpressions() const;

  void updateDisplay() override;
  void start(ProjectElement *project, const QString &configuration) override;
  void reset() override;
  QString defaultDockSite(const QString &perspective) const override;

  // The "Watches" element of the session file, and reading it back.
  void saveSession(QDomElement &parent, QDomDocument &document, const QString &sessionDirectory) const;
  void restoreSession(const QDomElement &parent, const QString &sessionDirectory);
  QComboBox *frequencyCombo() const { return frequency_; }

public slots:
  void timerUpdate();
  void comboActivated(int index);
  void renamedItem(QTreeWidgetItem *item, int column);
  void editorLinesChanged(const QString &file, int line, int delta);
  void clickedItem(QTreeWidgetItem *item, int column);

protected:
  void createToolStrip() override;

private:
  WatchVariableView *watches_;
  QTimer updateTimer_;
  QComboBox *frequency_ = nullptr;
  bool renaming_ = false;
  // The Expression column of the row last clicked.
  QString lastClickedName_;
};
