#pragma once
// The log pane of builds, finds and tools: a tree of rows (groups,
// messages, diagnostics) in a list view and the same events as plain text in
// a text log.  Every diagnostic row carries a Bookmark; the log keeps them in
// arrival order for next and previous navigation, and keeps their lines right
// while files are edited through one LineTracker per file.

#include "ListViewPrinter.h"
#include "Bookmark.h"
#include "FileLineTracker.h"
#include "Path.h"
#include "TextLogWidget.h"
#include "TolmListView.h"
#include "TolmListViewItem.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPixmap>
#include <QStackedWidget>

#include <functional>

#include <memory>

class DiagnosticParser;
class TolmLinearGradient;
class BuildLog;

// The text page of every log.
class OutputLog : public TextLogWidget
{
  Q_OBJECT
public:
  explicit OutputLog(QWidget *parent = nullptr);
  QSize sizeHint() const override { return QSize(40, 30); }

public slots:
  void append(const QString &text) override;
  void append(const QString &text, QColor color);

signals:
  // A line of the text was double-clicked (counted from 0).
  void lineDoubleClicked(int line);

protected:
  void mouseDoubleClickEvent(QMouseEvent *event) override;
};

class BuildLogListView : public TolmListView
{
  Q_OBJECT
public:
  BuildLogListView(BuildLog *log, const QString &name);
  ~BuildLogListView() override;
  // What dragging the row carries (owned by the caller); null when the row
  // can't be dragged.
  QMimeData *dragObject(QTreeWidgetItem *row) const { return row ? mimeData({row}) : nullptr; }

protected:
  QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
};

class BuildLogItem : public TolmListViewItem
{
public:
  // Row flags; the low byte is the kind.
  enum Flag
  {
    KindMask = 0xff,
    Bold = 0x100,
    Italic = 0x200,
    Monospace = 0x400,
    NotCounted = 0x800,
    Summary = 0x2000,
    Timed = 0x4000,
    RateBytes = 0x8000,
    RateTargets = 0x10000,
    RateFiles = 0x20000,
    RateProjects = 0x40000,
    RateFolders = 0x80000,
    WordWrap = 0x100000,
    Opened = 0x200000,
    NoStatusBox = 0x400000,
    CompletedAtOnce = 0x800000,
    GreenBackground = 0x1000000,
    RedBackground = 0x2000000,
    TerminatedFlag = 0x4000000
  };
  enum Kind { Plain = 0, Entry = 1, NoteKind = 2, WarningKind = 3, ErrorKind = 4, FatalKind = 5 };

  BuildLogItem(BuildLog *log, BuildLogItem *parent, const QString &message);
  ~BuildLogItem() override;

  BuildLog *log() const { return log_; }
  BuildLogItem *parentItem() const { return static_cast<BuildLogItem *>(QTreeWidgetItem::parent()); }

  void setMessage(const QString &text);
  QString message() const { return message_; }
  int flags() const { return flags_; }
  void setFlags(int flags);
  int kind() const { return flags_ & KindMask; }
  QDateTime startTime() const { return start_; }
  void setStartTime(const QDateTime &time) { start_ = time; }
  void countKind(int kind);
  int lastKind() const { return lastKind_; }
  // True when the row already was completed.
  bool markCompleted();
  bool isCompleted() const { return completed_; }
  // Refreshes the time and rate texts of a timed row, measured to now.
  void updateTimes() { updateTimes(QDateTime::currentDateTime()); }
  void updateTimes(const QDateTime &now);
  // Advances the activity icon of a running timed row; true when it changed.
  bool updateActivity(const QDateTime &now);

  int fatalCount() const { return fatal_; }
  int errorCount() const { return errors_; }
  int warningCount() const { return warnings_; }
  int noteCount() const { return notes_; }
  int entryCount() const { return entries_; }
  void setWarningCount(int count) { warnings_ = count; }

  QString status() const { return status_; }
  void setStatus(const QString &text) { status_ = text; }
  QString countText() const { return countText_; }
  void setCountText(const QString &text) { countText_ = text; }
  QString timeText() const { return time_; }
  QString rateText() const { return rate_; }
  int totalSteps() const { return total_; }
  int stepsDone() const { return done_; }
  void setTotalSteps(int n) { total_ = n; }
  void setStepsDoneValue(int n) { done_ = n; }
  int resultIndex() const { return resultIndex_; }
  const QPixmap &customPixmap() const { return custom_; }
  void setCustomPixmap(const QPixmap &pixmap);
  const TolmLinearGradient *gradient() const { return gradient_.get(); }
  void setGradient(const TolmLinearGradient &gradient);
  Bookmark bookmark() const { return bookmark_; }
  void setBookmark(const Bookmark &bookmark);
  void setTerminatedFlag() { flags_ |= TerminatedFlag; }

  // The icon for the counts (no change for rows with children or a custom
  // pixmap), and the closing icon of a child group.
  void updateIcon();
  void updateClosedIcon();
  void refresh() { repaint(); }

  void updateHeight() override;
  void paintCell(QPainter *painter, const QPalette &palette, int column, int width, int alignment) override;
  QPixmap badgePixmap(int column, int index) const override;

  // "9.9s", "10s", "1:00s" for a time in milliseconds.
  static QString timeText(qint64 milliseconds);

  // Whether running rows draw a progress bar and the counts with the
  // estimated time ("Display Progress Bar", "Display ETA"); the main window
  // sets them at start-up and when the settings change.
  static void setProgressDisplay(bool bar, bool estimate);
  // The unit of byte counts in progress texts (the size unit setting: 0
  // steps of 1000, 1 "K", 2 "Ki").
  static void setSizeUnit(int unitType);
  // The status column's text: the counts and the time.
  QString progressText() const;

private:
  void paintTopLevel(QPainter *p, const QPalette &pal, int column, int w, int h);

  BuildLog *log_;
  int fatal_ = 0, errors_ = 0, warnings_ = 0, notes_ = 0, entries_ = 0;
  int flags_ = 0;
  bool completed_ = false;
  QDateTime start_;
  QString message_, status_, countText_, time_, rate_;
  QPixmap custom_;
  int total_ = 0, done_ = 0;
  int resultIndex_ = 0;
  Bookmark bookmark_;
  std::unique_ptr<TolmLinearGradient> gradient_;
  int activityFrame_ = -1;
  int lastKind_ = 0;
};

class TolmPopupMenu;

class BuildLog : public QStackedWidget, public PrintInterface
{
  Q_OBJECT
public:
  struct Result
  {
    Bookmark bookmark;
    BuildLogItem *item;
  };

  BuildLog(QWidget *parent, const QString &name);
  ~BuildLog() override;

  // The build transcript of the program, set by its owner.
  static BuildLog *buildLog();
  static void setBuildLog(BuildLog *log);

  virtual void clear();
  void setDiagnosticParser(DiagnosticParser *parser);
  DiagnosticParser *diagnosticParser() const { return parser_; }
  BuildLogListView *listView() const { return list_; }
  // Printing: every row of the list as a line of text.
  void beginPrinting(PrintDescription &description) override;
  void setPageLayout(PrintDescription &description) override;
  int pageCount() override;
  void printPage(int page) override;
  void endPrinting() override;
  OutputLog *textLog() const { return text_; }
  FileLineTracker *lineTracker() const { return tracker_; }
  void setIdle(int idle) { idle_ = idle; }
  int isIdle() const { return idle_; }
  int view() const { return view_; }
  void setStepCount(BuildLogItem *row, int total);
  void stepDone(BuildLogItem *row);
  void setStepsDone(BuildLogItem *row, int count);
  void revealCurrent();
  int errorCount() const;
  int warningCount() const;
  int noteCount() const;
  bool firstResult(Bookmark &bookmark);
  bool nextResult(Bookmark &bookmark);
  int findPreviousResult(int kind, int start) const;
  int findNextResult(int kind, int start) const;
  const QList<Result> &results() const { return results_; }
  int resultCount() const { return int(results_.size()); }
  int currentResult() const { return currentResult_; }
  // The bookmark of a result with its line as it is now.
  Bookmark trackedBookmark(int index) const;
  // Makes a result current, selects its row and asks for its place.
  void locate(int index);
  void locateItem(BuildLogItem *row);
  int mapResultLine(const Path &path, int line) const;
  bool textsAtLine(const Path &path, int line, QString &out) const;
  // Plain cycling through the results in place of the order by severity.
  void setCycleMode(bool on) { cycleMode_ = on; }
  // The cycle mode of every log, those there now and those made later.
  static void setCycleModeOfAll(bool on);
  // The first row selected and shown.
  void rewind();

  // Rows for tests and the painting: top-level rows in order.
  QList<BuildLogItem *> topLevelItems() const;
  void makeVisible(BuildLogItem *row);
  void repaintNow(BuildLogItem *row);
  BuildLogItem *addDiagnostic(int job, BuildLogItem *parent, const Bookmark &location);

  static QString commandLineText(const QString &program, const QStringList &arguments);

  // The context menu of a row (or of no row); the caller owns it.  Its
  // "Locate" entry has the data 1.
  TolmPopupMenu *makeContextMenu(QTreeWidgetItem *row);
  // Whether the program is building (Clear is offered only when not); the
  // main window answers.
  static void setBuildingQuery(std::function<bool()> query);

public slots:
  BuildLogItem *beginGroup(BuildLogItem *parent, const QString &title, int flags, int job);
  BuildLogItem *beginGroup(BuildLogItem *parent, const QString &title, int flags) { return beginGroup(parent, title, flags, -1); }
  BuildLogItem *beginGroup(const QString &title, int flags, int job);
  BuildLogItem *beginGroup(const QString &title, int flags) { return beginGroup(title, flags, -1); }
  void endGroup(BuildLogItem *item, const QString &status, const QString &countFormat);
  void endGroup(BuildLogItem *item) { endGroup(item, QString(), QString()); }
  void endGroup(BuildLogItem *item, const QString &status) { endGroup(item, status, QString()); }
  void endGroup(BuildLogItem *item, const Bookmark &bookmark);
  void endGroup(const QString &status, const QString &countFormat);
  void endGroup(const QString &status) { endGroup(status, QString()); }
  void endGroup() { endGroup(QString(), QString()); }
  void addPlainOutput(int job, const QString &text);
  BuildLogItem *addResult(BuildLogItem *parent, const Bookmark &location, int flags, int start, int length);
  BuildLogItem *addResult(const Bookmark &location, int flags);
  BuildLogItem *addResult(const Bookmark &location, int flags, int start, int length);
  BuildLogItem *processOutput(int job, DiagnosticParser *parser, BuildLogItem *parent, const QString &line,
                              bool isError);
  BuildLogItem *processOutput(const QString &line, bool isError);
  // A group its builder stopped: "Terminated"; one whose own command
  // failed: "Failed" (and no terminated mark).
  void terminated(BuildLogItem *row, bool failed = false);
  void setGradient(BuildLogItem *row, const TolmLinearGradient &gradient);
  void setPixmap(BuildLogItem *row, const QPixmap &pixmap);
  void copy();
  void copyAll();
  void showView(int view);
  BuildLogItem *groupItem() const { return group_; }
  void taskMouseButtonPressed(int button, QTreeWidgetItem *row, const QPoint &globalPosition, int column);
  BuildLogItem *addMessage(int job, BuildLogItem *parent, const QString &text, int flags);
  BuildLogItem *addMessage(const QString &text, int flags = 0);
  BuildLogItem *addSuccess(const QString &text, int flags = 0);
  BuildLogItem *addSuccess(const QString &text, int flags, const QDateTime &start, int steps);
  BuildLogItem *addNote(const QString &text, int flags = 0);
  BuildLogItem *addWarning(const QString &text, int flags = 0);
  BuildLogItem *addError(const QString &text, int flags = 0);
  BuildLogItem *addError(BuildLogItem *parent, const QString &text, int flags);
  void fileLinesChanged(const Path &path, int line, int delta);
  bool locateNext();
  bool locatePrevious();
  void taskDoubleClicked(QTreeWidgetItem *row);
  // A double-clicked line of the text page: the result it reports (or, for
  // a line the tool wrote, its parsed place) is located.
  bool textLineDoubleClicked(int line);
  // The log's context menu for a clicked row (or none), run at the point.
  void taskContextMenuRequested(QTreeWidgetItem *row, const QPoint &globalPosition, int column);

signals:
  void locateBookmark(const Bookmark &bookmark);
  void message(const QString &text);
  void error(const QString &text);
  void warning(const QString &text);
  void note(const QString &text);
  // The log was emptied (its Clear entry, or its owner starting afresh).
  void cleared();

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  friend class BuildLogItem;
  BuildLogItem *newRow(BuildLogItem *parent, const QString &message);
  void countInto(BuildLogItem *row, int kind);
  void appendResult(const Bookmark &bookmark, BuildLogItem *row);

  DiagnosticParser *parser_ = nullptr;
  int cursor_ = 0;
  int currentResult_ = -1;
  BuildLogItem *group_ = nullptr;
  FileLineTracker *tracker_;
  QList<Result> results_;
  BuildLogListView *list_;
  ListViewPrinter printer_;
  OutputLog *text_;
  int idle_ = 1;
  int view_ = 0;
  bool cycleMode_ = cycleModeOfAll_;
  static bool cycleModeOfAll_;
};

// The icons of the log's rows.
namespace BuildLogIcons {
enum Icon { InProgress, PlainMessage, AltPlainMessage, NoteIcon, WarningIcon, ErrorIcon, SuccessIcon, Activity0 };
QPixmap pixmap(int icon);
}
