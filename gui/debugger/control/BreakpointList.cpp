/*
 * Keeps the user's breakpoints and the processor exceptions in named groups and brings the
 * debugger into line with them. Groups own their entries, and other code holds plain pointers to
 * them. State changes go through changeState to setState, which only records the state outside a
 * debug session and otherwise sets or removes the breakpoint in the current debugger. An entry
 * deleted this way moves to deleted_, so that its pointer stays valid and setBreakpoints can still
 * remove what a debugger holds for it. save and restore carry the breakpoints and the set of
 * enabled exceptions through the session XML.
 */
#include "BreakpointList.h"

#include "BreakpointFacts.h"
#include "DebugWindowHost.h"
#include "DebuggerBreakpointFailure.h"
#include "EvaluationContext.h"
#include "SymbolicDebuggerInterface.h"

#include <QDir>
#include <QFileInfo>
#include <QDomDocument>
#include <QDomElement>

#include <algorithm>

BreakpointList::BreakpointList(DebugWindowHost *host, QObject *parent) : QObject(parent), host_(host) {}

BreakpointList::~BreakpointList() = default;

// A debugger may exist in other host states as well; the methods here that change breakpoints in
// it require Running or Stopped.
bool BreakpointList::isDebugging() const
{
  if (!host_)
    return false;
  const int s = host_->state();
  return s == DebugWindowHost::Running || s == DebugWindowHost::Stopped;
}

SymbolicDebuggerInterface *BreakpointList::debugger() const { return host_ ? host_->currentDebugger() : nullptr; }

// Two passes over the same vector put the user's groups before the exception groups and keep the
// creation order within each kind.
std::vector<BreakpointGroup *> BreakpointList::orderedGroups() const
{
  std::vector<BreakpointGroup *> list;
  for (const auto &g : groups_)
    if (!g->exceptionGroup)
      list.push_back(g.get());
  for (const auto &g : groups_)
    if (g->exceptionGroup)
      list.push_back(g.get());
  return list;
}

// The result is a snapshot of pointers, so a caller may change states in its loop even though a
// deletion takes entries out of their groups.
std::vector<BreakpointEntry *> BreakpointList::entries() const
{
  std::vector<BreakpointEntry *> list;
  for (BreakpointGroup *g : orderedGroups())
    for (const auto &e : g->entries)
      list.push_back(e.get());
  return list;
}

BreakpointGroup *BreakpointList::findGroup(const QString &name) const
{
  for (const auto &g : groups_)
    if (g->name == name)
      return g.get();
  return nullptr;
}

// Returns the existing group when the name is taken, so names stay unique here. The groups are
// held by unique_ptr, so the returned pointer stays valid when the vector grows.
BreakpointGroup *BreakpointList::createGroup(const QString &name)
{
  if (BreakpointGroup *g = findGroup(name))
    return g;
  groups_.push_back(std::make_unique<BreakpointGroup>(name));
  emit changed();
  return groups_.back().get();
}

BreakpointGroup *BreakpointList::defaultGroup()
{
  if (!default_) {
    default_ = createGroup(defaultGroupName());
    // An empty default group is kept out of sight; addEntry shows it again as soon as it gets an
    // entry.
    default_->hidden = default_->entries.empty();
  }
  return default_;
}

BreakpointGroup *BreakpointList::activeGroup() { return active_ ? active_ : defaultGroup(); }

void BreakpointList::setActiveGroup(BreakpointGroup *group)
{
  active_ = group;
  emit changed();
}

void BreakpointList::deleteGroup(BreakpointGroup *group)
{
  if (!group)
    return;
  // changeState takes each deleted entry out of group->entries, so the loop needs its own copy of
  // the pointers.
  std::vector<BreakpointEntry *> members;
  for (const auto &e : group->entries)
    members.push_back(e.get());
  for (BreakpointEntry *e : members)
    changeState(e, BreakpointDeleted);
  // Both pointers may refer to the group about to be destroyed. Once they are null, activeGroup
  // and defaultGroup find or create a group again.
  if (active_ == group)
    active_ = nullptr;
  if (default_ == group)
    default_ = nullptr;
  auto it = std::find_if(groups_.begin(), groups_.end(), [&](const auto &g) { return g.get() == group; });
  if (it != groups_.end())
    groups_.erase(it);
  emit changed();
}

// Takes ownership and returns a plain pointer for further use. A null group means the active one.
BreakpointEntry *BreakpointList::addEntry(std::unique_ptr<BreakpointEntry> entry, BreakpointGroup *group)
{
  if (!group)
    group = activeGroup();
  entry->group = group;
  group->hidden = false;
  group->entries.push_back(std::move(entry));
  emit changed();
  return group->entries.back().get();
}

namespace {

// Whether two names of a source file name the same file: the same text,
// the same file on disk (a typed or debug-information path may differ
// from the editor's in "..", "." or a link), or a relative name that ends
// the other path.
bool sameSourceFile(const Path &a, const Path &b)
{
  // The tests go from cheap to costly, and the disk is asked last.
  if (a == b)
    return true;
  const QString x = a.toString(), y = b.toString();
  if (x.isEmpty() || y.isEmpty())
    return false;
  const QString cx = QDir::cleanPath(x), cy = QDir::cleanPath(y);
  if (cx == cy)
    return true;
  const bool rx = QDir::isRelativePath(cx), ry = QDir::isRelativePath(cy);
  // The added slash makes the match start at a directory boundary: "src/main.c" fits
  // "/work/src/main.c" but not "/work/mysrc/main.c".
  if (rx != ry)
    return rx ? cy.endsWith(QLatin1Char('/') + cx) : cx.endsWith(QLatin1Char('/') + cy);
  if (rx)
    return false;
  // canonicalFilePath is empty for a file that does not exist, so two missing files do not count
  // as the same one.
  const QString kx = QFileInfo(cx).canonicalFilePath();
  return !kx.isEmpty() && kx == QFileInfo(cy).canonicalFilePath();
}

} // namespace

// Searches in three steps: the line as given, the line the debugger would move it to, and last the
// entry whose breakpoint has the line's address. The last two need a debug session. A line of -1
// accepts any line of the file in the first step.
BreakpointEntry *BreakpointList::findEntry(const Path &file, int line) const
{
  for (BreakpointEntry *e : entries())
    if (e->isBreakpoint && (line == -1 || e->line == line) && sameSourceFile(e->file, file))
      return e;
  SymbolicDebuggerInterface *d = debugger();
  if (!isDebugging() || !d || file.isEmpty())
    return nullptr;
  // A line without code stands for the line its breakpoint goes to.
  const int moved = line > 0 ? d->breakpointLine(QString(), file.toString(), line) : -1;
  if (moved > 0 && moved != line)
    for (BreakpointEntry *e : entries())
      if (e->isBreakpoint && e->line == moved && e->expression.isEmpty() && sameSourceFile(e->file, file))
        return e;
  uint32_t address = 0;
  if (!d->lineAddressOnTarget(QString(), file.toString(), line, address))
    return nullptr;
  for (BreakpointEntry *e : entries())
    if (DebuggerBreakpoint *b = e->liveBreakpoint(d))
      if (BreakpointFacts::address(b) == address)
        return e;
  return nullptr;
}

BreakpointEntry *BreakpointList::shownEntry(const Path &file, int line) const
{
  // A breakpoint of a line is shown on its line, even where optimised code
  // gives other lines the same address; one of an expression on the line
  // its address belongs to.
  SymbolicDebuggerInterface *d = debugger();
  const bool debugging = isDebugging() && d && !file.isEmpty();
  for (BreakpointEntry *e : entries()) {
    if (!e->isBreakpoint)
      continue;
    // An entry for a source line is decided here by its own line alone; the continue keeps it away
    // from the address test below.
    if (!e->file.isEmpty() && e->expression.isEmpty()) {
      if (e->line == line && sameSourceFile(e->file, file))
        return e;
      continue;
    }
    if (DebuggerBreakpoint *b = debugging ? e->liveBreakpoint(d) : nullptr) {
      QString program, source;
      const int at = d->lineOfAddress(BreakpointFacts::address(b), program, source);
      if (at == line && !source.isEmpty() && sameSourceFile(Path(source), file))
        return e;
    } else if (e->line == line && sameSourceFile(e->file, file)) {
      return e;
    }
  }
  return nullptr;
}

BreakpointEntry *BreakpointList::findExpressionEntry(const QString &expression) const
{
  for (BreakpointEntry *e : entries())
    if (e->columnText() == expression)
      return e;
  return nullptr;
}

// The signal goes out before setState, while the entry still has the line its mark is on;
// applyBreakpoint may move it and then reports both lines itself.
void BreakpointList::changeState(BreakpointEntry *entry, BreakpointState state)
{
  if (!entry)
    return;
  emit sourceBreakpointStateChanged(entry->file, entry->line);
  setState(entry, state);
}

// Called for the enabled and failed states during a session. The outcome is left in e->state, and
// in e->reason when a message is available, so a failure does not reach the caller as an exception
// of this type.
void BreakpointList::applyBreakpoint(BreakpointEntry *e, BreakpointState state, SymbolicDebuggerInterface *d)
{
  try {
    DebuggerBreakpoint *b = e->liveBreakpoint(d);
    if (b) {
      BreakpointFacts::refresh(b);
    } else {
      if (!e->file.isEmpty() && e->expression.isEmpty()) {
        // A line without code of its own: the breakpoint and its mark go
        // on to the line the debugger puts it on.
        const int at = d->breakpointLine(QString(), e->file.toString(), e->line);
        if (at > 0 && at != e->line) {
          const int before = e->line;
          // The line changes before either signal, so a listener that asks about the old line no
          // longer finds this entry there. Moving from 20 to 23 reports 20 and then 23.
          e->line = at;
          emit sourceBreakpointStateChanged(e->file, before);
          emit sourceBreakpointStateChanged(e->file, at);
        }
        b = d->setLineBreakpoint(QString(), e->file.toString(), e->line, e->ignoreCount, e->useHardware, 0, e->action,
                                 e->hardwareBreakpoint);
      } else if (!e->expression.isEmpty()) {
        EvaluationContext context;
        // Only a stopped target has a frame to evaluate in; otherwise the expression is given the
        // default context.
        if (host_ && host_->currentCallFrame() >= 0 && host_->state() == DebugWindowHost::Stopped)
          context.frame = d->frame(host_->currentCallFrame());
        b = d->setExpressionBreakpoint(context, e->expression, e->trigger, e->ignoreCount, e->useHardware, 0,
                                       e->action, e->hardwareBreakpoint);
      }
      // An entry with neither a file nor an expression also ends here, since neither branch
      // assigned b.
      if (!b) {
        e->state = BreakpointFailed;
        return;
      }
      e->permanent = BreakpointFacts::isPermanent(b);
      // The pair is stored before the test whether the breakpoint is set, so that one the debugger
      // holds but could not place can still be found and deleted.
      e->debuggerBreakpoints.append({d, b});
    }
    if (BreakpointFacts::isSet(b)) {
      e->reason.clear();
      // A failed entry that succeeds on a new try becomes enabled; this is how setBreakpoints
      // recovers earlier failures.
      e->state = state == BreakpointFailed ? BreakpointEnabled : state;
    } else {
      e->reason = BreakpointFacts::message(b);
      e->state = BreakpointFailed;
    }
  } catch (const DebuggerBreakpointFailure &failure) {
    e->reason = QString::fromStdString(failure.message);
    e->state = BreakpointFailed;
  }
}

// Does the work behind changeState and setBreakpoints. Passing an entry its present state is
// meaningful: it applies that state to the current debugger again.
void BreakpointList::setState(BreakpointEntry *e, BreakpointState state)
{
  SymbolicDebuggerInterface *d = debugger();
  const bool debugging = isDebugging() && d;
  if (!debugging || state < BreakpointDeleted || state > BreakpointFailed) {
    // Without a session the state is only recorded, and setBreakpoints applies it later. Pairs
    // with debuggers are left in place.
    e->state = state;
  } else if (e->isBreakpoint && (state == BreakpointDeleted || state == BreakpointDisabled)) {
    // For the debugger, disabling and deleting are the same: its breakpoint goes. Dropping the
    // pair makes a later enable create a new one instead of finding a dead pointer.
    if (DebuggerBreakpoint *b = e->liveBreakpoint(d)) {
      d->deleteBreakpoint(b);
      e->dropPair(d);
    }
    e->state = state;
  } else if (!e->isBreakpoint && state == BreakpointDeleted) {
    // During a session exceptions cannot be deleted, so they stay in the list when setAllStates
    // deletes everything.
    return;
  } else if (!e->isBreakpoint && state == BreakpointDisabled) {
    d->enableException(e->expression, false);
    // exceptionSet_ holds the names of the exceptions enabled here; save writes it, since
    // exception entries are not saved one by one.
    exceptionSet_.removeAll(e->expression);
    e->state = BreakpointDisabled;
  } else if (!e->isBreakpoint) {
    d->enableException(e->expression, true);
    if (!exceptionSet_.contains(e->expression))
      exceptionSet_ << e->expression;
    e->state = state;
  } else {
    applyBreakpoint(e, state, d);
  }
  if (e->state == BreakpointDeleted && e->group) {
    BreakpointGroup *g = e->group;
    // The entry is moved, not destroyed, because callers may still hold its pointer and its pairs
    // may still be needed. takeEntry clears its group, so a later setState on it does not come
    // through here again.
    std::unique_ptr<BreakpointEntry> owned = takeEntry(e);
    if (g == default_ && g->entries.empty())
      g->hidden = true;
    if (owned)
      deleted_.push_back(std::move(owned));
  } else if (e->group) {
    e->group->hidden = false;
  }
  emit changed();
}

// Hands ownership to the caller, or returns null when the entry is in no group. The loop ends
// right after erase, which invalidates the iterator.
std::unique_ptr<BreakpointEntry> BreakpointList::takeEntry(BreakpointEntry *entry)
{
  BreakpointGroup *g = entry->group;
  if (!g)
    return nullptr;
  for (auto it = g->entries.begin(); it != g->entries.end(); ++it)
    if (it->get() == entry) {
      std::unique_ptr<BreakpointEntry> owned = std::move(*it);
      g->entries.erase(it);
      owned->group = nullptr;
      return owned;
    }
  return nullptr;
}

// Frees the entry at once, without deleted_ and without telling a debugger; pointers to it are
// invalid afterwards.
void BreakpointList::destroyEntry(BreakpointEntry *entry) { takeEntry(entry).reset(); }

int BreakpointList::setBreakpoints()
{
  int enabled = 0;
  // Entries that name a hardware unit go first, then those that leave the unit open, then those
  // without hardware. An open request therefore cannot take a unit before the entry that asks for
  // it by name has had its turn.
  for (int pass = 1; pass <= 3; ++pass) {
    for (BreakpointEntry *e : entries()) {
      const bool inPass = pass == 1   ? e->useHardware && !e->hardwareBreakpoint.isEmpty()
                          : pass == 2 ? e->useHardware && e->hardwareBreakpoint.isEmpty()
                                      : !e->useHardware;
      if (inPass)
        setState(e, e->state);
    }
    for (BreakpointEntry *e : entries())
      if (e->isBreakpoint && e->state == BreakpointEnabled)
        ++enabled;
  }
  // A deleted entry's breakpoint leaves a debugger that still holds it.
  std::vector<BreakpointEntry *> gone;
  for (const auto &e : deleted_)
    gone.push_back(e.get());
  // These entries are already in the deleted state, so setState removes the breakpoint the current
  // debugger holds and drops the pair. This catches entries deleted outside a session or under a
  // different debugger.
  for (BreakpointEntry *e : gone)
    setState(e, e->state);
  emit breakpointsApplied();
  return enabled;
}

// Brings edited settings into effect. The debugger's breakpoint was made with the old ones, so a
// live entry is replaced by a copy that is set anew. The result may therefore differ from the
// argument, and callers should go on with the returned pointer.
BreakpointEntry *BreakpointList::reapply(BreakpointEntry *entry)
{
  if (!entry)
    return nullptr;
  BreakpointEntry *result = entry;
  if (isDebugging() && entry->liveBreakpoint(debugger())) {
    BreakpointGroup *g = entry->group;
    result = addEntry(std::make_unique<BreakpointEntry>(*entry, 0), g);
    emit entrySelected(result);
    changeState(result, BreakpointEnabled);
    changeState(entry, BreakpointDeleted);
  } else {
    changeState(entry, BreakpointEnabled);
  }
  setBreakpoints();
  return result;
}

BreakpointState BreakpointList::breakpointState(const Path &file, int line, bool &trace) const
{
  trace = false;
  // Uses shownEntry, so a line gets a mark only for its own breakpoint; breakpointDescription uses
  // the wider findEntry, which also follows moved lines and addresses.
  BreakpointEntry *e = shownEntry(file, line);
  if (!e)
    return BreakpointDeleted;
  trace = e->isTrace();
  return e->state;
}

BreakpointState BreakpointList::expressionBreakpointState(const QString &expression, bool &trace) const
{
  trace = false;
  BreakpointEntry *e = findExpressionEntry(expression);
  if (!e)
    return BreakpointDeleted;
  trace = e->isTrace();
  return e->state;
}

bool BreakpointList::breakpointDescription(const Path &file, int line, QString &text) const
{
  BreakpointEntry *e = findEntry(file, line);
  if (!e)
    return false;
  text = e->description(debugger());
  return true;
}

// Changes the entry found for the line, or creates one, but only for the enabled state: disabling
// or deleting where nothing exists does nothing. Returns null when no entry remains.
BreakpointEntry *BreakpointList::setBreakpoint(const Path &file, int line, BreakpointState state)
{
  if (BreakpointEntry *e = findEntry(file, line)) {
    changeState(e, state);
    // Applies the whole list again, so that a failed entry gets another try, for example after a
    // deletion has freed a hardware unit.
    setBreakpoints();
    return state == BreakpointDeleted ? nullptr : e;
  }
  if (state != BreakpointEnabled)
    return nullptr;
  auto entry = std::make_unique<BreakpointEntry>(true);
  entry->file = file;
  entry->line = line;
  BreakpointEntry *e = addEntry(std::move(entry));
  changeState(e, BreakpointEnabled);
  emit entrySelected(e);
  return e;
}

BreakpointEntry *BreakpointList::setBreakpoint(const Path &file, int line, const QString &expression,
                                               BreakpointState state)
{
  // The expression alone identifies the entry; file and line are used only when a new one is
  // created.
  if (BreakpointEntry *e = findExpressionEntry(expression)) {
    changeState(e, state);
    setBreakpoints();
    return state == BreakpointDeleted ? nullptr : e;
  }
  if (state != BreakpointEnabled)
    return nullptr;
  auto entry = std::make_unique<BreakpointEntry>(true);
  entry->file = file;
  entry->line = line;
  entry->expression = expression;
  BreakpointEntry *e = addEntry(std::move(entry));
  changeState(e, BreakpointEnabled);
  emit entrySelected(e);
  return e;
}

// Adds an entry without looking for an existing one, unlike setBreakpoint, so calling it twice
// gives two entries.
BreakpointEntry *BreakpointList::addBreakpoint(const Path &file, int line, const QString &expression)
{
  auto entry = std::make_unique<BreakpointEntry>(true);
  entry->file = file;
  entry->line = line;
  entry->expression = expression;
  BreakpointEntry *e = addEntry(std::move(entry));
  changeState(e, BreakpointEnabled);
  emit entrySelected(e);
  return e;
}

BreakpointEntry *BreakpointList::toggleBreakpoint(const Path &file, int line)
{
  if (BreakpointEntry *e = findEntry(file, line)) {
    changeState(e, BreakpointDeleted);
    setBreakpoints();
    return nullptr;
  }
  return setBreakpoint(file, line, BreakpointEnabled);
}

void BreakpointList::setAllStates(BreakpointState state)
{
  for (BreakpointEntry *e : entries())
    changeState(e, state);
}

void BreakpointList::setGroupState(BreakpointGroup *group, BreakpointState state)
{
  if (!group)
    return;
  // Deleting shrinks group->entries during the loop, hence the copy.
  std::vector<BreakpointEntry *> members;
  for (const auto &e : group->entries)
    members.push_back(e.get());
  for (BreakpointEntry *e : members)
    changeState(e, state);
}

void BreakpointList::updateExceptions()
{
  groups_.erase(std::remove_if(groups_.begin(), groups_.end(),
                               [this](const auto &g) {
                                 if (!g->exceptionGroup)
                                   return false;
                                 // The active group is about to be destroyed; clearing the pointer
                                 // makes activeGroup fall back to the default group.
                                 if (active_ == g.get())
                                   active_ = nullptr;
                                 return true;
                               }),
                groups_.end());
  SymbolicDebuggerInterface *d = debugger();
  if (d) {
    for (const QString &name : d->exceptionGroups()) {
      BreakpointGroup *g = createGroup(name);
      g->exceptionGroup = true;
      // A group that already has entries is left alone, so a group name the debugger gives twice
      // does not list its exceptions twice.
      if (!g->entries.empty())
        continue;
      for (const QString &exception : d->exceptionNames(name)) {
        auto entry = std::make_unique<BreakpointEntry>(false);
        entry->expression = exception;
        BreakpointEntry *e = addEntry(std::move(entry), g);
        const BreakpointState s = exceptionSet_.isEmpty()
                                      ? (d->isExceptionEnabled(exception) ? BreakpointEnabled : BreakpointDisabled)
                                      : (exceptionSet_.contains(exception) ? BreakpointEnabled : BreakpointDisabled);
        changeState(e, s);
      }
    }
  }
  emit changed();
}

BreakpointEntry *BreakpointList::showCurrentBreakpoint()
{
  SymbolicDebuggerInterface *d = debugger();
  // Outside a session the target is not asked; the empty set still makes the overload clear the
  // old mark.
  return showCurrentBreakpoint(isDebugging() && d ? d->refreshTargetState() : std::set<DebuggerBreakpoint *>());
}

// Marks the entry the target stopped at. A hit breakpoint takes precedence; the stop reason is
// compared with the exception names only when no breakpoint was hit.
BreakpointEntry *BreakpointList::showCurrentBreakpoint(const std::set<DebuggerBreakpoint *> &hit)
{
  for (BreakpointEntry *e : entries())
    e->current = false;
  for (const auto &e : deleted_)
    e->current = false;
  BreakpointEntry *current = nullptr;
  SymbolicDebuggerInterface *d = debugger();
  if (isDebugging() && d) {
    if (!hit.empty()) {
      // With several hits, the first in the set's order stands for them all.
      DebuggerBreakpoint *first = *hit.begin();
      for (BreakpointEntry *e : entries())
        if (e->liveBreakpoint(d) == first)
          current = e;
    } else {
      const QString reason = d->stopReasonText();
      if (!reason.isEmpty())
        for (BreakpointEntry *e : entries())
          if (!e->isBreakpoint && e->expression == reason)
            current = e;
    }
  }
  if (current) {
    current->current = true;
    emit entrySelected(current);
  }
  emit changed();
  return current;
}

// Drops the links to debugger breakpoints without calling the debugger. The entries keep their
// states, so the next setBreakpoints creates their breakpoints anew.
void BreakpointList::forgetDebuggerBreakpoints(bool removeDisassemblyBreakpoints)
{
  for (BreakpointEntry *e : entries()) {
    if (removeDisassemblyBreakpoints && e->file.toString() == BreakpointEntry::disassemblyFile()) {
      // Destroying is fine inside this loop because it runs over a snapshot and does not touch the
      // entry again.
      destroyEntry(e);
      continue;
    }
    e->debuggerBreakpoints.clear();
    e->current = false;
  }
  // Deleted entries were kept for their pairs with debuggers, which no longer count.
  deleted_.clear();
  emit changed();
}

void BreakpointList::editorLinesChanged(const Path &file, int line, int delta)
{
  std::vector<BreakpointEntry *> removed;
  for (BreakpointEntry *e : entries()) {
    if (!e->isBreakpoint || !sameSourceFile(e->file, file) || e->line < line)
      continue;
    if (delta > 0) {
      e->line += delta;
    } else {
      const int n = -delta;
      if (e->line < line + n)
        removed.push_back(e);
      else
        e->line -= n;
    }
  }
  // The lines are gone: so are their entries, and with them the breakpoints
  // a debugger holds for them (through the deleted list).
  for (BreakpointEntry *e : removed)
    changeState(e, BreakpointDeleted);
  emit changed();
}

// Destroys the groups and entries directly, with no call to the debugger. Earlier entry and group
// pointers are invalid afterwards, and defaultGroup creates its group anew on the next use.
void BreakpointList::removeAll()
{
  groups_.clear();
  deleted_.clear();
  active_ = nullptr;
  default_ = nullptr;
  emit changed();
}

void BreakpointList::save(QDomDocument &document, QDomElement &element, const QString &sessionDirectory) const
{
  for (BreakpointEntry *e : entries()) {
    if (!e->isBreakpoint)
      continue;
    QDomElement item = document.createElement(QStringLiteral("BreakpointListItem"));
    QString file = e->file.toString();
    // Paths are written relative to the session directory where relativeOrAbsolutePath can do so.
    // The disassembly name is a marker, not a path, and must stay unchanged for the comparisons
    // with it.
    if (!file.isEmpty() && file != BreakpointEntry::disassemblyFile())
      file = relativeOrAbsolutePath(sessionDirectory, file);
    item.setAttribute(QStringLiteral("counter"), QString::number(e->ignoreCount));
    item.setAttribute(QStringLiteral("group"), e->group ? e->group->name : QString());
    item.setAttribute(QStringLiteral("type"), QStringLiteral("Breakpoint"));
    item.setAttribute(QStringLiteral("state"), QString::number(e->state));
    item.setAttribute(QStringLiteral("expression"), e->expression);
    item.setAttribute(QStringLiteral("filename"), file);
    item.setAttribute(QStringLiteral("line"), QString::number(e->line));
    item.setAttribute(QStringLiteral("useHWbreakpoint"), e->useHardware ? QStringLiteral("true") : QStringLiteral("false"));
    item.setAttribute(QStringLiteral("hardwareBreakpoint"), e->hardwareBreakpoint);
    item.setAttribute(QStringLiteral("isFunctionBreakpoint"),
                      e->functionBreakpoint ? QStringLiteral("true") : QStringLiteral("false"));
    item.setAttribute(QStringLiteral("trigger"), e->trigger);
    item.setAttribute(QStringLiteral("action"), e->action);
    element.appendChild(item);
  }
  if (!exceptionSet_.isEmpty()) {
    QDomElement exceptions = document.createElement(QStringLiteral("Exceptions"));
    exceptions.setAttribute(QStringLiteral("set"), exceptionSet_.join(QLatin1Char(';')));
    element.appendChild(exceptions);
  }
}

// Adds the saved entries to the present groups and does not empty the list first.
void BreakpointList::restore(const QDomElement &element, const QString &sessionDirectory)
{
  for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
    if (child.tagName() == QLatin1String("BreakpointListItem")) {
      const int state = child.attribute(QStringLiteral("state")).toInt();
      const QString groupName = child.attribute(QStringLiteral("group"));
      // Exception groups are rebuilt from the debugger by updateExceptions, so saved entries of
      // such groups are skipped.
      if (state == BreakpointDeleted || groupName.contains(QLatin1String("Exceptions")))
        continue;
      BreakpointGroup *g = createGroup(groupName);
      BreakpointEntry *e = addEntry(std::make_unique<BreakpointEntry>(true), g);
      e->action = child.attribute(QStringLiteral("action"));
      e->ignoreCount = child.attribute(QStringLiteral("counter")).toInt();
      const QString type = child.attribute(QStringLiteral("type"));
      if (type == QLatin1String("Breakpoint"))
        e->isBreakpoint = true;
      else if (type == QLatin1String("Exception"))
        e->isBreakpoint = false;
      e->expression = child.attribute(QStringLiteral("expression"));
      const QString trigger = child.attribute(QStringLiteral("trigger"));
      // An empty trigger is the entry's own form of the default choice.
      e->trigger = trigger == QLatin1String("Default") ? QString() : trigger;
      const QString file = child.attribute(QStringLiteral("filename"));
      if (file.isEmpty() || file == BreakpointEntry::disassemblyFile() || !Path(file).isRelative())
        e->file = Path(file);
      else
        e->file = Path(QDir::cleanPath(sessionDirectory + QLatin1Char('/') + file));
      e->line = child.attribute(QStringLiteral("line")).toInt();
      e->useHardware = child.attribute(QStringLiteral("useHWbreakpoint")) == QLatin1String("true");
      e->hardwareBreakpoint = child.attribute(QStringLiteral("hardwareBreakpoint"));
      e->functionBreakpoint = child.attribute(QStringLiteral("isFunctionBreakpoint")) == QLatin1String("true");
      // The state last, so that a debugger being run gets the whole entry.
      changeState(e, state);
    } else if (child.tagName() == QLatin1String("Exceptions")) {
      exceptionSet_ = child.attribute(QStringLiteral("set")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
  }
  // Clearing both pointers makes defaultGroup search by name again, so it picks up a group just
  // restored under that name and hides it only if it is empty.
  active_ = nullptr;
  default_ = nullptr;
  setActiveGroup(defaultGroup());
  emit changed();
}
