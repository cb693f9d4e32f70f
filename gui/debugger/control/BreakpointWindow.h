#pragma once
// The breakpoints dock window: the groups and entries of the breakpoint
// list as rows (the active group in bold, the stop's entry in bold, icons
// by state), its tool strip and context menus, and the commands that
// create, enable, disable, delete and group entries.

#include "BreakpointList.h"
#include "BreakpointPropertyValue.h"
#include "DebugWindowHost.h"
#include "TolmDockWindow.h"
#include "TolmListViewItem.h"

#include <QPointer>

#include <functional>

class QDialog;
class QDomDocument;
class QDomElement;

class QAction;
class QToolButton;
class TolmListView;
class TolmPopupMenu;

class BreakpointListItem : public TolmListViewItem
{
public:
  static constexpr int RttiType = QTreeWidgetItem::UserType + 0x4000;
  BreakpointListItem(QTreeWidgetItem *parent, BreakpointEntry *entry);
  BreakpointEntry *entry() const { return entry_; }

private:
  BreakpointEntry *entry_;
};

class BreakpointGroupItem : public TolmListViewItem
{
public:
  static constexpr int RttiType = QTreeWidgetItem::UserType + 0x4001;
  BreakpointGroupItem(QTreeWidget *parent, BreakpointGroup *group);
  BreakpointGroup *group() const { return group_; }

private:
  BreakpointGroup *group_;
};

class BreakpointWindow : public TolmDockWindow
{
  Q_OBJECT
public:
  BreakpointWindow(DebugWindowHost *host, QWidget *parent = nullptr);
  ~BreakpointWindow() override;

  QString defaultDockSite(const QString &perspective) const override;

  BreakpointList *model() const { return list_; }
  TolmListView *listView() const { return view_; }
  BreakpointEntry *currentEntry() const;
  BreakpointGroup *currentGroup() const;
  // The visible rows as text, indented by depth ("[b]" bold).
  QStringList rowTexts() const;
  // The context menu for the row (null: none); the caller owns it.
  TolmPopupMenu *makeContextMenu(QTreeWidgetItem *item);
  QAction *action(const QString &name) const;
  BreakpointProperties *properties() const { return properties_.get(); }

  // The answer of the group deletion's question (tests set it).
  using Confirmer = bool (*)(QWidget *parent, const QString &text);
  static void setConfirmer(Confirmer confirmer);
  // Runs the breakpoint dialogs (tests fill them in and answer).
  using DialogRunner = std::function<int(QDialog *dialog)>;
  static void setDialogRunner(DialogRunner runner);
  // The executable of the active project, whose symbols the dialogs list
  // while no program is being debugged (empty: none).
  void setExecutableProvider(std::function<QString()> provider) { executable_ = std::move(provider); }

  // The "Breakpoints" element of the session.
  void save(QDomDocument &document, QDomElement &element, const QString &sessionDirectory) const
  {
    list_->save(document, element, sessionDirectory);
  }
  void restore(const QDomElement &element, const QString &sessionDirectory) { list_->restore(element, sessionDirectory); }

public slots:
  void updateExceptions();
  void newSourceCodeBreakpoint();
  void newFunctionBreakpoint();
  void newDataBreakpoint();
  // The new function breakpoint form with its expression filled in.
  void setExpressionBreakpoint(const QString &expression);
  void editBreakpoint();
  void editBreakpoint(const Path &file, int line);
  void setIgnoreCount(int count);
  void breakpointProperties();
  void resetIgnoreCount();
  void goToSource();
  void doubleClicked();
  void toggleBreakpointEnable();
  void deleteBreakpoint();
  void disableAllBreakpoints();
  void enableAllBreakpoints();
  void deleteAllBreakpoints();
  void disableBreakpointGroup();
  void enableBreakpointGroup();
  void nextBreakpoint();
  void previousBreakpoint();
  void newBreakpointGroup();
  void newBreakpointGroup(const QString &name);
  void setIgnoreCount();
  void deleteBreakpointGroup();
  void setActiveGroup();
  void refreshRows();
  void selectEntry(BreakpointEntry *entry);
  void selectGroup(BreakpointGroup *group);

signals:
  // Open the file at the line in the code editor.
  void openSourceFile(const Path &file, int line);

private:
  void newExpressionBreakpoint(bool function, const QString &expression = QString());
  void edit(BreakpointEntry *entry);
  int runDialog(QDialog *dialog);
  // Loads the active project's symbols for a dialog while not debugging.
  void loadDialogSymbols();
  void unloadDialogSymbols();
  QAction *makeAction(const QString &name, const QString &text, void (BreakpointWindow::*slot)());
  void contextMenuRequested(const QPoint &position);

  QPointer<DebugWindowHost> host_;
  BreakpointList *list_;
  std::unique_ptr<BreakpointProperties> properties_;
  TolmListView *view_;
  QMap<QString, QAction *> actions_;
  bool rebuilding_ = false;
  std::function<QString()> executable_;
  QString dialogSymbols_;
};
