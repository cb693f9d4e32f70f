#pragma once
// The Windows window lists the open editors, flat and sorted by name or
// grouped under file-type folders, optionally with line counts and sizes,
// and saves, closes or activates the selected ones.  The window selector is
// the popup of the next- and previous-editor commands: a grid of the
// editors in order of their last activation that switches to the chosen
// one when the modifier key is let go.

#include "TolmDockWindow.h"
#include "TolmFrame.h"
#include "TolmListViewItem.h"

#include <QToolButton>

#include <QList>
#include <QMap>
#include <QPointer>

#include <functional>

class QActionGroup;
class QEventLoop;
class QLabel;
class QTreeWidgetItem;
class MessageBoxTitleLabel;
class TolmAction;
class TolmListView;

// What the windows know of one open editor.
struct EditorEntry
{
  QWidget *window = nullptr;
  QString path;
  bool modified = false;
  qint64 lines = -1; // negative: not known
  qint64 size = -1;
};

// Where the editors come from and how they are saved, closed and focused:
// the main window fills these in.
struct EditorSource
{
  std::function<QList<EditorEntry>()> editors;    // text editors, then binary ones, in opening order
  std::function<QList<EditorEntry>()> byActivation; // most recently active first
  std::function<QWidget *()> current;
  std::function<bool(QWidget *)> save;
  std::function<bool(QWidget *)> close;
  std::function<void(QWidget *)> focus;
};

// The row of one editor in the Windows window, top level or under its
// file-type folder.  By "Lines" and "Size" rows compare the editors'
// numbers; otherwise (and against folders) by text.
class WindowListViewItem : public TolmListViewItem
{
public:
  enum Column { NameColumn = 0, LinesColumn = 1, SizeColumn = 2 };
  WindowListViewItem(QTreeWidget *list, QWidget *editor);
  WindowListViewItem(QTreeWidgetItem *folder, QWidget *editor);

  QWidget *editor() const { return editor_; }
  void update(const EditorEntry &entry, bool showSizes, int sizeUnit, const QIcon &defaultIcon);
  const QString &path() const { return path_; }
  qint64 lines() const { return lines_; }
  qint64 size() const { return size_; }
  int compare(const QTreeWidgetItem *other, int column) const override;

private:
  QWidget *editor_;
  QString path_;
  qint64 lines_ = -1;
  qint64 size_ = -1;
};

// The tool tips of the Windows window's list: the editor's full path while
// "Environment/Windows/Show Filename Tooltips" is on, nothing otherwise.
class WindowListToolTip : public QObject
{
  Q_OBJECT
public:
  explicit WindowListToolTip(TolmListView *list);
  // The text shown for a point of the list's viewport; empty for none.
  QString tipAt(const QPoint &viewportPos, QRect *itemRect = nullptr) const;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  TolmListView *list_;
  QWidget *viewport_;
};

// A button that stands for a document window: its icon and caption, its
// full path as the tool tip.
class WindowButton : public QToolButton
{
  Q_OBJECT
public:
  WindowButton(const EditorEntry &editor, QWidget *window, QWidget *parent, const QString &name = QString());
  QWidget *documentWindow() const { return window_; }

private:
  QPointer<QWidget> window_;
};

class WindowsWindow : public TolmDockWindow
{
  Q_OBJECT
public:
  explicit WindowsWindow(QWidget *parent);
  ~WindowsWindow() override;

  static void setEditorSource(const EditorSource &source);
  static const EditorSource &editorSource();

  QString defaultDockSite(const QString &perspective) const override;
  TolmListView *list() const { return windowList_; }
  bool isGroupedByType() const { return groupByType_; }
  QList<QWidget *> selectedEditors() const;
  TolmAction *activateAction() const { return activate_; }
  TolmAction *saveAction() const { return save_; }
  TolmAction *closeAction() const { return close_; }
  TolmAction *groupByTypeAction() const { return groupByTypeAction_; }
  TolmAction *alphabeticalAction() const { return alphabetical_; }
  WindowListToolTip *listToolTip() const { return toolTip_; }

public slots:
  void refresh();
  void sortAlphabetically(bool on);
  void groupByType(bool on);
  void print();

private slots:
  void closeSelected();
  void saveSelected();
  void activate();
  void selectionChanged();
  void settingChanged(const QString &key);

private:
  WindowListViewItem *itemOf(QWidget *window) const;

  bool groupByType_ = false;
  TolmListView *windowList_;
  TolmAction *activate_;
  TolmAction *save_;
  TolmAction *close_;
  TolmAction *groupByTypeAction_;
  TolmAction *alphabetical_;
  QActionGroup *sortGroup_;
  WindowListToolTip *toolTip_;
  int settingConnection_ = -1;
  bool showSizes_ = false;
};

class WindowSelector : public TolmFrame
{
  Q_OBJECT
public:
  // step +1: next editor (the second most recent), -1: previous (the least
  // recent).
  WindowSelector(QWidget *parent, const QString &name, int step);

  // Shows the selector and returns once it is hidden.
  void exec();
  int current() const { return current_; }
  const QList<QToolButton *> &buttons() const { return buttons_; }
  QWidget *windowOf(QToolButton *button) const { return buttonWindows_.value(button); }
  QLabel *detailsName() const { return detailsName_; }
  QLabel *detailsPath() const { return detailsPath_; }
  QString headingText() const;
  // The kind of file a name is, from the file-dialog filters: the entry
  // with the fewest extensions that lists its extension, " Files" read as
  // " File"; ".ext File" when none does.
  static QString fileKind(const QString &fileName);

public slots:
  void updateInfoFrame();
  void switchFocus();

protected:
  void showEvent(QShowEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void keyReleaseEvent(QKeyEvent *event) override;
  void hideEvent(QHideEvent *event) override;

private:
  void select(int index);
  void choose(QToolButton *button);

  bool inLoop_ = false;
  QList<QToolButton *> buttons_;
  QMap<QToolButton *, QWidget *> buttonWindows_;
  QMap<QToolButton *, QString> buttonPaths_;
  int current_ = 0;
  QLabel *detailsName_;
  QLabel *detailsPath_;
  MessageBoxTitleLabel *heading_;
  QPointer<QEventLoop> loop_;
};
