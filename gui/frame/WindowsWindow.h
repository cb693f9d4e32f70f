#pragma once
// The Windows window lists the open editors, flat and sorted by name or
// grouped under file-type folders, optionally with line counts and sizes,
// and saves, closes or activates the selected ones.  The window selector is
// the popup of the next- and previous-editor commands: a grid of the
// editors in order of their last activation that switches to the chosen
// one when the modifier key is let go.

#include "TolmDockWindow.h"
#include "TolmFrame.h"

#include <QList>
#include <QMap>
#include <QPointer>

#include <functional>

class QActionGroup;
class QEventLoop;
class QLabel;
class QToolButton;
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

public slots:
  void refresh();
  void sortAlphabetically(bool on);
  void groupByType(bool on);

private slots:
  void closeSelected();
  void saveSelected();
  void activate();
  void selectionChanged();
  void settingChanged(const QString &key);

private:
  QTreeWidgetItem *itemOf(QWidget *window) const;

  bool groupByType_ = false;
  TolmListView *windowList_;
  TolmAction *activate_;
  TolmAction *save_;
  TolmAction *close_;
  TolmAction *groupByTypeAction_;
  TolmAction *alphabetical_;
  QActionGroup *sortGroup_;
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
