#pragma once
// The IDE's one list of breakpoints, without its window: named groups of
// entries and the exception groups of the current debugger; which entries
// are handed to the debugger, in which order and with which result; line
// numbers kept in step with editing; the stop marking; and the "Breakpoints"
// element of the session file.

#include "BreakpointGroup.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <set>
#include <vector>

class DebugWindowHost;
class QDomDocument;
class QDomElement;
class SymbolicDebuggerInterface;

class BreakpointList : public QObject
{
  Q_OBJECT
public:
  explicit BreakpointList(DebugWindowHost *host, QObject *parent = nullptr);
  ~BreakpointList() override;

  static QString defaultGroupName() { return QStringLiteral("Breakpoints"); }

  DebugWindowHost *host() const { return host_; }
  // The main window's state is Running or Stopped.
  bool isDebugging() const;
  SymbolicDebuggerInterface *debugger() const;

  const std::vector<std::unique_ptr<BreakpointGroup>> &groups() const { return groups_; }
  // Groups in display order: user groups as made, exception groups last.
  std::vector<BreakpointGroup *> orderedGroups() const;
  std::vector<BreakpointEntry *> entries() const;
  const std::vector<std::unique_ptr<BreakpointEntry>> &deletedEntries() const { return deleted_; }

  BreakpointGroup *createGroup(const QString &name);
  BreakpointGroup *findGroup(const QString &name) const;
  BreakpointGroup *activeGroup();
  BreakpointGroup *defaultGroup();
  void setActiveGroup(BreakpointGroup *group);
  BreakpointGroup *rawActiveGroup() const { return active_; }
  void deleteGroup(BreakpointGroup *group);

  // A new entry in the group (the active group when null).
  BreakpointEntry *addEntry(std::unique_ptr<BreakpointEntry> entry, BreakpointGroup *group = nullptr);

  // The entry at the file and line (any line for -1); while debugging, the
  // entry whose live breakpoint the target holds at the line's address.
  BreakpointEntry *findEntry(const Path &file, int line) const;
  // The breakpoint whose mark is on the line: one of a line at its line,
  // one of an expression at the line of its address.  Each breakpoint has
  // one such line.
  BreakpointEntry *shownEntry(const Path &file, int line) const;
  BreakpointEntry *findExpressionEntry(const QString &expression) const;

  // Emits sourceBreakpointStateChanged, then sets the state.
  void changeState(BreakpointEntry *entry, BreakpointState state);
  // Re-applies every entry to the debugger, hardware units first; the
  // number of enabled breakpoints counted after each pass, summed.
  int setBreakpoints();
  // After an edit: a copy replaces an entry the debugger holds.
  BreakpointEntry *reapply(BreakpointEntry *entry);

  // The margin's operations.
  BreakpointState breakpointState(const Path &file, int line, bool &trace) const;
  BreakpointState expressionBreakpointState(const QString &expression, bool &trace) const;
  bool breakpointDescription(const Path &file, int line, QString &text) const;
  BreakpointEntry *setBreakpoint(const Path &file, int line, BreakpointState state);
  BreakpointEntry *setBreakpoint(const Path &file, int line, const QString &expression, BreakpointState state);
  BreakpointEntry *addBreakpoint(const Path &file, int line, const QString &expression);
  BreakpointEntry *toggleBreakpoint(const Path &file, int line);

  void setAllStates(BreakpointState state);
  void setGroupState(BreakpointGroup *group, BreakpointState state);

  void updateExceptions();
  // Marks the entry at which the target stopped; returns it.
  BreakpointEntry *showCurrentBreakpoint();
  // The same for the breakpoints the debugger reported hit at the stop.
  BreakpointEntry *showCurrentBreakpoint(const std::set<DebuggerBreakpoint *> &hit);
  void forgetDebuggerBreakpoints(bool removeDisassemblyBreakpoints);
  void editorLinesChanged(const Path &file, int line, int delta);
  void removeAll();

  const QStringList &exceptionSet() const { return exceptionSet_; }

  void save(QDomDocument &document, QDomElement &element, const QString &sessionDirectory) const;
  void restore(const QDomElement &element, const QString &sessionDirectory);

signals:
  void sourceBreakpointStateChanged(const Path &file, int line);
  // The rows changed (entries added, removed, moved or restated).
  void changed();
  // After every setBreakpoints: the margins and the call stack repaint.
  void breakpointsApplied();
  void entrySelected(BreakpointEntry *entry);

private:
  void setState(BreakpointEntry *entry, BreakpointState state);
  void applyBreakpoint(BreakpointEntry *entry, BreakpointState state, SymbolicDebuggerInterface *debugger);
  std::unique_ptr<BreakpointEntry> takeEntry(BreakpointEntry *entry);
  void destroyEntry(BreakpointEntry *entry);

  DebugWindowHost *host_;
  std::vector<std::unique_ptr<BreakpointGroup>> groups_;
  std::vector<std::unique_ptr<BreakpointEntry>> deleted_;
  BreakpointGroup *active_ = nullptr;
  BreakpointGroup *default_ = nullptr;
  QStringList exceptionSet_;
};
