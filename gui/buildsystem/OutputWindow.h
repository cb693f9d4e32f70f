#pragma once
// The dock window that holds every log of the IDE on a stack: a selector
// of the log, of its view (task list or text output), its own options, a
// "Clear All" command and stepping through its locations.

#include "TolmDockWindow.h"

#include <QHash>
#include <QList>
#include <QPointer>

class BuildLog;
class QAction;
class QComboBox;
class QMenu;
class QStackedWidget;
class QToolButton;

// What the main window's locate-next and locate-previous commands step
// through.
class LocateInterface
{
public:
  virtual ~LocateInterface();
  virtual bool locateNext() = 0;
  virtual bool locatePrevious() = 0;
};

class OutputWindow : public TolmDockWindow, public LocateInterface
{
  Q_OBJECT
public:
  OutputWindow(QWidget *parent, const QPixmap &icon = QPixmap());
  ~OutputWindow() override;

  QString defaultDockSite(const QString &perspective) const override;

  void addLog(const QString &name, QWidget *log, const QList<QAction *> &options = {});
  QWidget *findLog(const QString &name) const;
  void showLog(const QString &name);
  bool isCurrentLog(const QString &name) const;
  QStringList logNames() const;
  QWidget *currentLog() const;
  int view() const { return view_; }
  QComboBox *logSelector() const { return logs_; }
  QComboBox *viewSelector() const { return views_; }
  QAction *optionsAction() const { return options_; }
  QMenu *optionsMenu() const { return optionsMenu_; }
  QAction *clearAllAction() const { return clearAll_; }
  static QString displayName(const QString &name);

  bool locateNext() override;
  bool locatePrevious() override;

public slots:
  void raiseWidget(int index);
  void showView(int view);
  void clearAll();

private:
  void applyView(int view);

  int constructed_ = 0;
  QStackedWidget *stack_;
  QComboBox *logs_;
  int logCount_ = 0;
  QHash<QString, QWidget *> byName_;
  QComboBox *views_;
  QHash<QString, QList<QAction *>> optionsByName_;
  QMenu *optionsMenu_;
  QAction *options_;
  QToolButton *optionsButton_ = nullptr;
  QAction *clearAll_;
  int view_ = 0;
};

// The memory usage window's text of an address range: "20000000-200000ff".
QString addressRangeText(unsigned start, unsigned size);

// The find window's status line: "Searching", "Interrupted" or "Search
// complete", the dash of the punctuation, then the matches ("12 matches in
// 3 files -- 2 filtered out") or "no matches".
class PunctuationProvider;
struct FindStatus
{
  bool searching = false;
  bool interrupted = false;
  int matches = 0;
  int files = 0; // 0: the search covered no files (one document)
  int filteredOut = 0;
};
QString findStatusText(const FindStatus &status, const PunctuationProvider &punctuation);
