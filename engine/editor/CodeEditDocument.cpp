/*
 * Keeps an editable text as a buffer of lines with a caret, a selection and an undo history, and
 * moves it between memory and disk. Edits pass checkEditable, then run between beginTransaction
 * and endTransaction; these calls nest, and the outermost end puts the collected actions at the
 * front of undoList_ as one step. The modified state comes from comparing that front step with
 * savedMarker_, and a change of state starts the recovery timer or removes the recovery copy.
 * Loading decodes bytes and splits them into lines; saving joins and encodes them again. The
 * settings at the top are shared by all documents.
 */
#include "CodeEditDocument.h"

#include "EditorFiles.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "FileUtilities.h"
#include "ProductIdentity.h"
#include "TextEncodings.h"

#include <QFileInfo>
#include <QTextCodec>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {
int gBackupDepth = 0;
// Zero keeps restartRecoveryTimer from starting the timer. A timer that is already running keeps
// its old interval until its next restart.
int gRecoveryMinutes = 0;
QString gDefaultCodec = QStringLiteral("Default");
// Matters only in the ReadOnlyFile state; a LockedReadOnly document refuses edits whatever this
// says.
bool gEditReadOnly = false;
// Read by typeText: 0 makes each call its own undo step, 1 starts a new step at a typed space, 2
// lets spaces join the running step too.
int gUndoMode = 1;
int gMateMatchingMode = 2;
CodeEditDocument::Questioner gQuestioner;
// Raised for each generated name, so two untitled documents of one process never share a recovery
// file.
int gUntitledCounter = 0;

// Splits decoded text at CR, LF and CR LF.  Every character is kept,
// NUL included.  ending is the kind of the last break (3 when none) and
// inconsistent whether two breaks differ in kind.
QStringList splitLines(const QString &text, int &ending, bool &inconsistent) {
  QStringList lines;
  ending = 3;
  inconsistent = false;
  const QChar *d = text.constData();
  const qsizetype n = text.size();
  qsizetype start = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const ushort c = d[i].unicode();
    if (c != '\r' && c != '\n') continue;
    int kind;
    lines.append(QString(d + start, i - start));
    // CR LF must be taken as one break, or it would yield an extra empty line. For "a\r\nb\r" the
    // lines are "a", "b" and "", the kinds are CRLF then CR, so inconsistent becomes true and
    // ending is CR.
    if (c == '\r' && i + 1 < n && d[i + 1].unicode() == '\n') {
      kind = CodeEditDocument::CRLF;
      ++i;
    } else {
      kind = c == '\r' ? CodeEditDocument::CR : CodeEditDocument::LF;
    }
    if (ending != 3 && kind != ending) inconsistent = true;
    ending = kind;
    start = i + 1;
  }
  // The rest after the last break is appended even when empty. Empty text therefore gives one
  // empty line, and a final break gives an empty last line, which encodedText turns back into that
  // break.
  lines.append(QString(d + start, n - start));
  return lines;
}

QString decodeAll(QTextCodec *codec, const QByteArray &data, bool *failed = nullptr) {
  QTextDecoder decoder(codec);
  QString text = decoder.toUnicode(data);
  // The failure flag belongs to the decoder object and is known only after the conversion, so it
  // is read here before the decoder goes away.
  if (failed) *failed = decoder.hasFailure();
  return text;
}
} // namespace

CodeEditDocument::CodeEditDocument(QObject *parent) : QObject(parent) {
  // Being single shot, the timer runs again only through restartRecoveryTimer, so
  // autoRecoveryTimeout calls that on each of its ways out.
  recoveryTimer_.setSingleShot(true);
  connect(&recoveryTimer_, &QTimer::timeout, this, &CodeEditDocument::autoRecoveryTimeout);
}

// The recovery file is closed but not removed, so a later load of the same path can offer it. The
// lists own their steps; openTransaction_ is in neither list and is deleted separately.
CodeEditDocument::~CodeEditDocument() {
  if (recoveryFile_.isOpen()) {
    registerOpenRecoveryFile(recoveryFile_.fileName(), false);
    recoveryFile_.close();
  }
  delete openTransaction_;
  qDeleteAll(undoList_);
  qDeleteAll(redoList_);
}

// ---- settings and questions -------------------------------------------------

void CodeEditDocument::setBackupDepth(int depth) { gBackupDepth = qBound(0, depth, 9); }
int CodeEditDocument::backupDepth() { return gBackupDepth; }
void CodeEditDocument::setAutoRecoveryMinutes(int minutes) { gRecoveryMinutes = qBound(0, minutes, 1440); }
void CodeEditDocument::setDefaultCodecName(const QString &name) { gDefaultCodec = name; }
QString CodeEditDocument::defaultCodecName() { return gDefaultCodec; }
void CodeEditDocument::setEditReadOnly(bool on) { gEditReadOnly = on; }
void CodeEditDocument::setUndoMode(int mode) { gUndoMode = mode; }
int CodeEditDocument::undoMode() { return gUndoMode; }
void CodeEditDocument::setMateMatchingMode(int mode) { gMateMatchingMode = qBound(0, mode, 2); }
int CodeEditDocument::mateMatchingMode() { return gMateMatchingMode; }
void CodeEditDocument::setQuestioner(Questioner questioner) { gQuestioner = std::move(questioner); }
void CodeEditDocument::readSettings(const EnvironmentSettings &settings) {
  auto text = [&](const char *key) {
    const QString name = QString::fromLatin1(key);
    const EnvironmentPropertyValue *v = settings.option(name);
    // A missing option reads as an empty string, which the code below turns into the fallback of
    // each setting: 0 for numbers, "Default" for the codec, read-only editing off, mate mode 2 and
    // undo mode 1.
    if (!v) return QString();
    EnvironmentSettings::noteRead(name);
    return settings.value(v); // the store, not a value's cache
  };
  auto number = [&](const char *key) {
    bool ok = false;
    const int n = text(key).toInt(&ok);
    return ok ? n : 0; // the zero choices read "No" and "Disabled"
  };
  setBackupDepth(number("Text Editor/Backup File Depth"));
  setAutoRecoveryMinutes(number("Text Editor/Auto Recovery Backup Time"));
  const QString codec = text("Text Editor/Default Codec");
  setDefaultCodecName(codec.isEmpty() ? QStringLiteral("Default") : codec);
  setEditReadOnly(text("Text Editor/Edit Read Only") == QLatin1String("Yes"));
  const QString mate = text("Text Editor/Mate Matching Mode");
  setMateMatchingMode(mate == QLatin1String("Never Match") ? 0 : mate == QLatin1String("Match When Typing") ? 1 : 2);
  const QString undo = text("Text Editor/Undo Mode");
  setUndoMode(undo == QLatin1String("Individual Characters") ? 0 : undo == QLatin1String("Whole Of Last Insertion") ? 2 : 1);
}

bool CodeEditDocument::hasQuestioner() { return bool(gQuestioner); }

int CodeEditDocument::ask(int icon, const QString &caption, const QString &heading, const QString &text, int b0,
                          int b1, int b2) {
  // The low byte is the plain button code. Masking strips flags such as DefaultAnswer, so callers
  // can compare the result with AnswerSave or AnswerYes directly.
  if (gQuestioner) return gQuestioner(icon, caption, heading, text, b0, b1, b2) & 0xff;
  // Without a display: report and take the default button.
  std::fprintf(stderr, "%s: %s\n", heading.toLocal8Bit().constData(), text.toLocal8Bit().constData());
  // The first button marked as default wins, and b0 if none is. With no questioner set, maybeSave
  // therefore saves, load recovers a copy it finds, and the encoding questions cancel.
  for (int b : {b0, b1, b2})
    if (b & DefaultAnswer) return b & 0xff;
  return b0 & 0xff;
}

void CodeEditDocument::showFileError(const QString &title, const QString &text) {
  emit message(text);
  ask(CriticalIcon, QString::fromLatin1(tolmName()), title, text, AnswerOk | DefaultAnswer);
}

// ---- whole text ----------------------------------------------------------------

void CodeEditDocument::setText(const QString &text) { loadLines(text.split(QLatin1Char('\n'), Qt::KeepEmptyParts)); }

// Fills the buffer directly, outside any transaction, so no undo step is recorded. The caret is
// clamped after the fill because clamped measures against the new lines.
void CodeEditDocument::loadLines(const QStringList &lines) {
  buffer_.clear();
  buffer_.reserve(int(lines.size()));
  for (const QString &l : lines) buffer_.appendLine(l);
  caret_ = clamped(caret_);
  clearSelection();
  emit linesReloaded();
}

QStringList CodeEditDocument::lines() const {
  QStringList r;
  r.reserve(buffer_.lineCount());
  for (int i = 0; i < buffer_.lineCount(); ++i) r << buffer_.lineText(i);
  return r;
}

// ---- caret and selection ---------------------------------------------------------

CodeBufferPosition CodeEditDocument::clamped(const CodeBufferPosition &p) const {
  CodeBufferPosition r = p;
  const int count = buffer_.lineCount();
  if (count == 0) return CodeBufferPosition(0, 0);
  r.line = qBound(0, r.line, count - 1);
  r.column = qMax(0, r.column);
  // With virtual space on, a column may lie past the line end; materializePosition pads the line
  // once an edit happens there. Otherwise column 9 on a line of 5 characters becomes 5.
  if (!virtualSpace_) r.column = qMin(r.column, buffer_.lineLength(r.line));
  return r;
}

void CodeEditDocument::setCaret(const CodeBufferPosition &p) { caret_ = clamped(p); }

// A coordinate of -1 stands for "no selection", as clearSelection sets it. An anchor equal to the
// end still counts as a selection here.
bool CodeEditDocument::hasSelection() const {
  return anchor_.line >= 0 && anchor_.column >= 0 && selectionEnd_.line >= 0 && selectionEnd_.column >= 0;
}

CodeEditSelection CodeEditDocument::selection() const { return CodeEditSelection(anchor_, selectionEnd_); }

// The anchor may lie after the end when selecting backwards. The caret goes to the end, and code
// that needs text order uses first() and last() of the selection.
void CodeEditDocument::setSelection(const CodeBufferPosition &anchor, const CodeBufferPosition &end) {
  anchor_ = clamped(anchor);
  selectionEnd_ = clamped(end);
  caret_ = selectionEnd_;
}

void CodeEditDocument::clearSelection() {
  anchor_ = CodeBufferPosition(-1, -1);
  selectionEnd_ = CodeBufferPosition(-1, -1);
}

QString CodeEditDocument::selectedText() const { return hasSelection() ? buffer_.text(selection()) : QString(); }

// ---- transactions ------------------------------------------------------------------

void CodeEditDocument::beginTransaction(int flags, int kind) {
  // An inner call only deepens the nesting; its flags and kind are dropped. This is how a step
  // begun by typeText stays of kind Typing although insertText begins one with kind 0.
  if (depth_++ > 0) return;
  openTransaction_ = new CodeEditTransaction(kind);
  // The state before the command is kept in the step, so undo can bring back the selection or the
  // caret as it was.
  if (hasSelection()) {
    openTransaction_->anchorBefore = anchor_;
    openTransaction_->endBefore = selectionEnd_;
  }
  openTransaction_->caretBefore = caret_;
  pendingFlags_ = flags;
  caretAtBegin_ = caret_;
  if (hooks_) hooks_->commandBegun(caret_);
  if (flags & ClearSelection) clearSelection();
  if ((flags & Extend) && !hasSelection()) anchor_ = caret_;
}

void CodeEditDocument::endTransaction(int flags) {
  // Flags of inner calls add up too, so one NoFinished or RepaintAll anywhere in the nesting still
  // holds at the outermost end.
  pendingFlags_ |= flags;
  if (depth_ <= 0) return;
  --depth_;
  if (depth_ == 0) {
    if (hooks_) hooks_->commandEnding(pendingFlags_, caretAtBegin_);
    CodeEditTransaction *t = openTransaction_;
    openTransaction_ = nullptr;
    // A transaction without actions, such as a pure caret move, is thrown away and leaves the redo
    // steps alone.
    if (t->isEmpty()) {
      delete t;
    } else {
      t->caretAfter = caret_;
      // A new edit changes the text the undone steps were recorded against, so they can no longer
      // be replayed and are deleted.
      qDeleteAll(redoList_);
      redoList_.clear();
      undoList_.prepend(t);
    }
    // Must follow the change to undoList_, since the modified state is read from its first
    // element.
    modifiedStateCheck();
  }
  // Selects from where the command began unless an anchor exists. If the caret went from (2,4) to
  // (2,9), the selection becomes (2,4) to (2,9); a further Extend command keeps the anchor and
  // moves just the end.
  if (flags & Extend) {
    if (anchor_.line < 0) anchor_ = caretAtBegin_;
    selectionEnd_ = caret_;
  }
  if (flags & ClearSelection) clearSelection();
  if (depth_ == 0 && !(pendingFlags_ & NoFinished)) emit finished();
}

void CodeEditDocument::insertText(const CodeBufferPosition &at, const QString &text, bool record) {
  const CodeBufferPosition p = at; // at may be the caret itself
  if (!checkEditable()) return;
  const int n = buffer_.lineCount();
  beginTransaction(0, 0);
  materializePosition(p);
  const CodeBufferPosition end = buffer_.insert(p, text);
  if (buffer_.lineCount() > n) emit numberOfLinesChanged(p.line + 1, buffer_.lineCount() - n);
  setCaret(end);
  // With record false the edit still runs in a transaction but adds no action of its own.
  if (record && openTransaction_)
    openTransaction_->append(std::make_unique<CodeEditInsertAction>(text, p, caret_));
  endTransaction(RepaintAll);
}

void CodeEditDocument::deleteText(const CodeBufferPosition &begin, const CodeBufferPosition &end, bool record) {
  const CodeBufferPosition b = begin, e = end;
  if (!checkEditable()) return;
  const int n = buffer_.lineCount();
  beginTransaction(0, 0);
  materializePosition(b);
  // The action takes its text from the buffer, so it has to be built before the removal.
  if (record && openTransaction_)
    openTransaction_->append(std::make_unique<CodeEditDeleteAction>(buffer_.text(b, e), b, e));
  buffer_.remove(b, e);
  if (buffer_.lineCount() < n) emit numberOfLinesChanged(b.column == 0 ? b.line + 1 : b.line + 2, buffer_.lineCount() - n);
  caret_ = clamped(caret_);
  endTransaction(RepaintAll);
}

// Finds where text ends if it starts at p. From (3,4), "ab" ends at (3,6); "ab\ncde" has one break
// and 6 characters with the break at index 2, so it ends at (4,3).
CodeBufferPosition CodeEditDocument::textEnd(const CodeBufferPosition &p, const QString &text) {
  const int breaks = int(text.count(QLatin1Char('\n')));
  if (!breaks) return CodeBufferPosition(p.line, p.column + int(text.size()));
  return CodeBufferPosition(p.line + breaks, int(text.size() - text.lastIndexOf(QLatin1Char('\n')) - 1));
}

// Only the length and the breaks of oldText decide how much is removed; it isn't compared with the
// buffer. The caller must pass exactly the text that stands at this position.
void CodeEditDocument::replaceText(const CodeBufferPosition &at, const QString &oldText, const QString &newText,
                                   bool record) {
  const CodeBufferPosition p = at;
  if (!checkEditable()) return;
  beginTransaction(0, 0);
  materializePosition(p);
  const int n = buffer_.lineCount();
  // The old text may span lines (the undo of a replacement that inserted breaks).
  buffer_.remove(p, textEnd(p, oldText));
  const int change = buffer_.lineCount() - n;
  const CodeBufferPosition end = buffer_.insert(p, newText);
  if (change) emit numberOfLinesChanged(p.line + 1, change);
  setCaret(end);
  if (record && openTransaction_)
    openTransaction_->append(std::make_unique<CodeEditReplaceAction>(oldText, newText, p));
  endTransaction(RepaintAll);
}

void CodeEditDocument::replaceAllText(const QString &text, bool record) {
  if (!checkEditable()) return;
  beginTransaction(0, 0);
  const int n = buffer_.lineCount();
  const CodeBufferPosition oldEnd(qMax(0, n - 1), buffer_.lineLength(n - 1));
  // Copied before the removal, as the recorded delete action needs it.
  const QString oldText = buffer_.wholeText();
  if (n > 0) buffer_.remove(CodeBufferPosition(0, 0), oldEnd);
  // Followers of the line count (trackers, skipped ranges, breakpoints) hear
  // of the lines removed and then of the lines the new text adds.
  const int removed = buffer_.lineCount() - n;
  if (removed) emit numberOfLinesChanged(1, removed);
  const int before = buffer_.lineCount();
  const CodeBufferPosition end = buffer_.insert(CodeBufferPosition(0, 0), text);
  const int added = buffer_.lineCount() - before;
  if (added) emit numberOfLinesChanged(1, added);
  setCaret(end);
  // The replacement is recorded as a delete followed by an insert in one step, so a single undo
  // restores the whole old text.
  if (record && openTransaction_) {
    openTransaction_->append(std::make_unique<CodeEditDeleteAction>(oldText, CodeBufferPosition(0, 0), oldEnd));
    openTransaction_->append(std::make_unique<CodeEditInsertAction>(text, CodeBufferPosition(0, 0), caret_));
  }
  endTransaction(RepaintAll);
}

// Turns a position beyond the text into a real one by adding line breaks, then spaces. The padding
// is recorded ahead of the caller's own action in the same step, so undoing the edit takes the
// padding away as well.
void CodeEditDocument::materializePosition(const CodeBufferPosition &at) {
  const CodeBufferPosition p = at;
  if (!checkEditable()) return;
  const int count = buffer_.lineCount();
  // An empty buffer gets no lines added here: with count 0 both tests are false for any line from
  // 0 up.
  const bool needLines = count > 0 && p.line >= count;
  const bool needColumns = p.line < count && p.column > buffer_.lineLength(p.line);
  if (!needLines && !needColumns) return;
  beginTransaction(0, 0);
  if (needLines) {
    const CodeBufferPosition at(count - 1, buffer_.lineLength(count - 1));
    // For 3 lines and position (5,2) this is 5 - 3 + 1 = 3 breaks, giving 6 lines, the last with
    // index 5. The column test below then adds 2 spaces to it.
    const QString breaks(p.line - count + 1, QLatin1Char('\n'));
    const int before = buffer_.lineCount();
    const CodeBufferPosition end = buffer_.insert(at, breaks);
    emit numberOfLinesChanged(at.line + 1, buffer_.lineCount() - before);
    if (openTransaction_) openTransaction_->append(std::make_unique<CodeEditInsertAction>(breaks, at, end));
    pendingFlags_ |= RepaintAll;
  }
  // Tested afresh rather than through needColumns, because a line that was just added is empty and
  // may need spaces too.
  if (p.line < buffer_.lineCount() && p.column > buffer_.lineLength(p.line)) {
    const CodeBufferPosition at(p.line, buffer_.lineLength(p.line));
    const QString spaces(p.column - at.column, QLatin1Char(' '));
    const CodeBufferPosition end = buffer_.insert(at, spaces);
    if (openTransaction_) openTransaction_->append(std::make_unique<CodeEditInsertAction>(spaces, at, end));
  }
  endTransaction(0);
}

void CodeEditDocument::deleteSelection() {
  if (!hasSelection()) return;
  const CodeEditSelection s = selection();
  beginTransaction(0, CodeEditTransaction::Delete);
  deleteText(s.first(), s.last());
  // Cleared before the caret is placed, as the stored ends still describe text that is gone.
  clearSelection();
  setCaret(s.first());
  endTransaction(RepaintAll);
}

void CodeEditDocument::typeText(const QString &text, bool overwrite) {
  if (!checkEditable()) return;
  // In mode 1 a space opens a step and the letters after it join that step: typing "ab cd" gives
  // the steps "ab" and " cd". Mode 2 gives one step, and mode 0 gives five.
  bool mayMerge = gUndoMode == 2 || (gUndoMode == 1 && text != QLatin1String(" "));
  if (hasSelection()) mayMerge = false;
  const CodeBufferPosition at = caret_;
  // Overwriting an existing character also deletes it, so it starts a new step, just as typing
  // over a selection does. At the line end nothing is deleted and merging stays possible.
  if (overwrite && !hasSelection() && at.column < buffer_.lineLength(at.line)) mayMerge = false;
  // The last step can be extended only if the caret is still where that step left it; moving the
  // caret between two keys starts a new step. This is decided before the edit, which changes both
  // caret_ and undoList_.
  CodeEditTransaction *previous = undoList_.isEmpty() ? nullptr : undoList_.first();
  // A step that the saved or recovered state points at is never extended:
  // typing after a save must leave the document modified.
  const bool merge = mayMerge && redoList_.isEmpty() && previous && previous->kind() == CodeEditTransaction::Typing &&
                     previous->caretAfter == caret_ && previous != savedMarker_ && previous != recoveryMarker_;
  beginTransaction(0, CodeEditTransaction::Typing);
  if (hasSelection()) {
    const CodeEditSelection s = selection();
    deleteText(s.first(), s.last());
    clearSelection();
    setCaret(s.first());
  } else if (overwrite && caret_.column < buffer_.lineLength(caret_.line)) {
    deleteText(caret_, CodeBufferPosition(caret_.line, caret_.column + 1));
  }
  insertText(caret_, text);
  endTransaction(0);
  // The new step normally sits at index 0 and the previous one at index 1. Inside an outer
  // transaction nothing has been pushed yet, so the front is still previous and no merge takes
  // place.
  if (merge && undoList_.size() >= 2 && undoList_.at(1) == previous && undoList_.first() != previous) {
    CodeEditTransaction *fresh = undoList_.takeFirst();
    // The earlier step takes over the new actions but keeps its own caretBefore, so undo returns
    // to the place where the typing began.
    previous->takeActions(*fresh);
    previous->caretAfter = caret_;
    delete fresh;
  }
}

void CodeEditDocument::undo() {
  if (!checkEditable() || undoList_.isEmpty()) return;
  beginTransaction(0, 0);
  CodeEditTransaction *t = undoList_.takeFirst();
  // The replay must not record actions. If it did, the outermost endTransaction would delete
  // redoList_, and with it t, which is still used below.
  redoList_.prepend(t);
  t->undo(this);
  endTransaction(ClosePopup | ClearSelection | RepaintAll);
  // Restored after endTransaction, because its ClearSelection flag would wipe out a selection set
  // earlier.
  if (t->anchorBefore.line >= 0) setSelection(t->anchorBefore, t->endBefore);
  else setCaret(t->caretBefore);
}

void CodeEditDocument::redo() {
  if (!checkEditable() || redoList_.isEmpty()) return;
  beginTransaction(0, 0);
  CodeEditTransaction *t = redoList_.takeFirst();
  undoList_.prepend(t);
  // As in undo, the replay must add no actions, or the remaining redo steps would be deleted. The
  // caret stays where the replayed actions leave it.
  t->redo(this);
  endTransaction(ClosePopup | ClearSelection | RepaintAll);
}

void CodeEditDocument::undoAll() {
  if (!checkEditable()) return;
  // The outer transaction holds back the modified check and the finished signal until all steps
  // are undone, so listeners don't hear of the states in between.
  beginTransaction(0, 0);
  int n = 0;
  while (!undoList_.isEmpty()) {
    undo();
    ++n;
  }
  endTransaction(0);
  emit message(QStringLiteral("Undone %1 actions").arg(n));
}

void CodeEditDocument::redoAll() {
  if (!checkEditable()) return;
  beginTransaction(0, 0);
  int n = 0;
  while (!redoList_.isEmpty()) {
    redo();
    ++n;
  }
  endTransaction(0);
  emit message(QStringLiteral("Redone %1 actions").arg(n));
}

// Both markers point into the lists, so they have to be reset together with them. A null
// savedMarker_ matches an empty history, so the document then counts as unmodified unless
// forcedModified_ is set.
void CodeEditDocument::dropHistory() {
  qDeleteAll(undoList_);
  undoList_.clear();
  qDeleteAll(redoList_);
  redoList_.clear();
  savedMarker_ = nullptr;
  recoveryMarker_ = nullptr;
  recoveryMarkerSet_ = false;
}

void CodeEditDocument::clear() {
  beginTransaction(0, 0);
  clearSelection();
  buffer_.clear();
  caret_ = CodeBufferPosition(0, 0);
  // Clearing the buffer isn't recorded, so steps that refer to the old text can't be kept.
  dropHistory();
  markSaved();
  emit linesReloaded();
  endTransaction(RepaintAll);
}

// Compares steps rather than text. After saving at step 3, one undo makes the document modified
// and a redo makes it unmodified again. forcedModified_ covers text that differs from the file
// without any step, such as normalised line endings.
bool CodeEditDocument::isModified() const {
  return forcedModified_ || (undoList_.isEmpty() ? nullptr : undoList_.first()) != savedMarker_;
}

void CodeEditDocument::markSaved() {
  savedMarker_ = undoList_.isEmpty() ? nullptr : undoList_.first();
  forcedModified_ = false;
  modifiedStateCheck();
}

void CodeEditDocument::modifiedStateCheck() {
  const bool modified = isModified();
  // Acts only when the state flips, so the recovery timer is not put off by each further edit of a
  // modified document.
  if (modified == lastModifiedState_) return;
  lastModifiedState_ = modified;
  if (modified) {
    restartRecoveryTimer();
  } else {
    closeRecoveryFile(true);
    recoveryTimer_.stop();
  }
  emit modificationChanged(modified);
}

// ---- editability -----------------------------------------------------------------------

void CodeEditDocument::setModState(int state, bool force) {
  // A lock outlasts refreshModState, which passes force as false. load, save and saveAs do
  // override it.
  if (modState_ == LockedReadOnly && !force) return;
  modState_ = state;
}

void CodeEditDocument::refreshModState() {
  // If the file is gone, the last known state is kept.
  if (hasPath_ && QFileInfo::exists(path_.toString()))
    setModState(QFileInfo(path_.toString()).isWritable() ? Writable : ReadOnlyFile, false);
}

bool CodeEditDocument::canEdit() const {
  if (modState_ == LockedReadOnly) return false;
  if (modState_ == ReadOnlyFile) return gEditReadOnly;
  return true;
}

// Unlike canEdit, this may emit a signal, so it belongs in front of an actual edit and not in a
// mere query.
bool CodeEditDocument::checkEditable() {
  if (modState_ == LockedReadOnly) return false;
  if (modState_ == ReadOnlyFile) {
    if (gEditReadOnly) return true;
    emit readOnlyFileEdit();
    // A directly connected receiver may have changed the state or the setting during the signal,
    // so both are read again before the edit is refused.
    return modState_ == Writable || (modState_ == ReadOnlyFile && gEditReadOnly);
  }
  return true;
}

bool CodeEditDocument::toggleReadOnly() {
  if (!hasPath_) return false;
  const QByteArray name = QFile::encodeName(path_.toString());
  struct stat st{};
  if (::stat(name.constData(), &st) != 0) return false;
  const mode_t mode = st.st_mode & 07777;
  mode_t next;
  // Taking away write permission remembers the old mode: 0664 becomes 0444, and the next call
  // restores 0664. If the mode has changed in between, say to 0400, the remembered one no longer
  // fits and only the owner's write bit is added, giving 0600.
  if (mode & S_IWUSR) {
    modeBeforeReadOnly_ = int(mode);
    next = mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
  } else if (modeBeforeReadOnly_ >= 0 &&
             (mode_t(modeBeforeReadOnly_) & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) == mode) {
    next = mode_t(modeBeforeReadOnly_);
  } else {
    next = mode | S_IWUSR;
  }
  const bool ok = ::chmod(name.constData(), next) == 0;
  refreshModState();
  emit finished();
  return ok;
}

// ---- files ---------------------------------------------------------------------------------

void CodeEditDocument::setFileName(const Path &path, bool hasPath) {
  path_ = path;
  hasPath_ = hasPath;
}

bool CodeEditDocument::load(const Path &path, const QString &codecName) {
  // An empty name selects "Default". The other load keeps whatever codec name the document already
  // has, which suits a plain reload.
  codecName_ = codecName.isEmpty() ? QStringLiteral("Default") : codecName;
  return load(path);
}

bool CodeEditDocument::load(const Path &path) {
  lastModifiedState_ = false;
  const QString p = path.toString();
  QFile file(p);
  if (!file.open(QIODevice::ReadOnly)) {
    showFileError(QStringLiteral("Can't read file"), QStringLiteral("Can't open %1 for reading").arg(p));
    return false;
  }
  // A device or a pipe may never end: only regular files are documents.
  if (!QFileInfo(p).isFile()) {
    showFileError(QStringLiteral("Can't read file"), QStringLiteral("%1 is not a regular file").arg(p));
    return false;
  }
  const QByteArray data = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    showFileError(QStringLiteral("Can't read file"), QStringLiteral("Can't read %1: %2").arg(p, file.errorString()));
    return false;
  }
  // The lookup works on a copy; codecName_ takes the result only once a codec has been found, so a
  // failure leaves it alone.
  QString name = codecName_;
  QTextCodec *codec = readingCodec(name, data, gDefaultCodec);
  if (!codec) {
    // Nothing has been changed yet: the editor keeps what it shows.
    showFileError(QStringLiteral("Can't read file"),
                  QStringLiteral("No text encoding is available to read %1").arg(p));
    return false;
  }
  codecName_ = name;
  // A big-endian byte-order mark is written back big-endian.
  bigEndianMark_ = data.size() >= 2 && uchar(data[0]) == 0xFE && uchar(data[1]) == 0xFF && codec->name() == "UTF-16";
  // The copy stays on disk and is unregistered here, so reloading the same path can find and offer
  // it further below.
  closeRecoveryFile(false);
  setFileName(path, true);
  fileTime_ = QFileInfo(p).lastModified();
  setModState(QFileInfo(p).isWritable() ? Writable : ReadOnlyFile, true);
  clearSelection();
  buffer_.clear();
  // Comes before markSaved, which takes the front of the now empty list as the saved state.
  dropHistory();
  markSaved();

  int ending = 3;
  bool inconsistent = false;
  const QStringList lines = splitLines(decodeAll(codec, data, &invalidBytes_), ending, inconsistent);
  buffer_.reserve(int(lines.size()));
  // Lines go straight into the buffer, so loading creates no undo step.
  for (const QString &l : lines) buffer_.appendLine(l);
  lineEnding_ = ending == 3 ? LF : ending;
  caret_ = CodeBufferPosition(0, 0);
  if (inconsistent) {
    ask(WarningIcon, QStringLiteral("Code Editor"), QStringLiteral("Inconsistent line endings"),
        QStringLiteral("This file %1 has inconsistent line endings; all line endings have been changed to native "
                       "line endings")
            .arg(p),
        AnswerOk | DefaultAnswer);
    lineEnding_ = LF;
    // The file on disk still has the mixed breaks, so the document counts as modified although its
    // history is empty.
    forcedModified_ = true;
  }
  file.close();
  // The field is an int, so sizes above INT_MAX are capped to that value.
  recordedFileSize_ = int(qMin<qint64>(data.size(), INT_MAX));
  emit linesReloaded();
  modifiedStateCheck();

  // A copy left by a session that ended without saving.
  const QString rname = recoveryFileName(path);
  if (QFileInfo::exists(rname) && !recoveryFileOpenHere(rname)) {
    recoveryFile_.setFileName(rname);
    if (recoveryFile_.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
      // Without the lock the copy is left untouched and no question is asked.
      if (lockRecoveryFile(recoveryFile_.handle())) {
        registerOpenRecoveryFile(rname, true);
        const int answer =
            ask(WarningIcon, QString::fromLatin1(tolmName()), QStringLiteral("Recover File"),
                QStringLiteral("An unsaved version of ") + p +
                    QStringLiteral(" from another session has been found.\n\nDo you want to recover this file or "
                                   "discard the changes?"),
                AnswerRecover | DefaultAnswer, AnswerDiscard);
        if (answer == AnswerRecover) {
          recoveryFile_.seek(0);
          const QByteArray saved = recoveryFile_.readAll();
          int e = 3;
          bool inc = false;
          // encodedText wrote the copy in the document's encoding, so it is decoded with the codec
          // chosen for the file itself.
          const QStringList rl = splitLines(decodeAll(codec, saved), e, inc);
          // Goes through a recorded edit, so the recovered document is modified and undo leads
          // back to the text on disk.
          replaceAllText(rl.join(QLatin1Char('\n')));
          // The copy already holds this text, so the next timeout needn't write it again. The file
          // stays open and locked for later copies.
          recoveryMarker_ = undoList_.isEmpty() ? nullptr : undoList_.first();
          recoveryMarkerSet_ = true;
          setCaret(CodeBufferPosition(0, 0));
        } else {
          // Any answer other than discard leaves the copy on disk, to be offered at the next load.
          closeRecoveryFile(answer == AnswerDiscard);
        }
      } else {
        recoveryFile_.close();
      }
    }
  }
  emit finished();
  return true;
}

QByteArray CodeEditDocument::encodedText() const {
  QTextCodec *codec = writingCodec(codecName_, gDefaultCodec);
  QByteArray out;
  if (!codec || buffer_.lineCount() == 0) return out;
  bool withMark = writesByteOrderMark(codecName_, codec);
  // The mark is written by hand and the big-endian codec used without one, so a file that came in
  // big-endian keeps its byte order.
  if (bigEndianMark_ && codec->name() == "UTF-16") {
    if (QTextCodec *be = QTextCodec::codecForName("UTF-16BE")) {
      codec = be;
      out += "\xFE\xFF";
      withMark = false;
    }
  }
  // One encoder serves the whole text, so a byte-order mark appears once at the start and not
  // before each piece.
  QTextEncoder encoder(codec, withMark ? QTextCodec::DefaultConversion : QTextCodec::IgnoreHeader);
  const QString brk = lineEnding_ == CRLF ? QStringLiteral("\r\n") : lineEnding_ == CR ? QStringLiteral("\r")
                                                                                      : QStringLiteral("\n");
  qsizetype estimate = 0;
  for (int i = 0; i < buffer_.lineCount(); ++i) estimate += buffer_.lineLength(i) + 2;
  out.reserve(estimate);
  for (int i = 0; i < buffer_.lineCount(); ++i) {
    // Breaks go between lines, not after the last: "a" and "" give "a\n", while "a" alone gives
    // "a". This mirrors splitLines.
    if (i) out += encoder.fromUnicode(brk);
    const CodeEditLine *l = buffer_.peekLine(i);
    // An empty first line is still passed to the encoder, so that a document of one empty line can
    // get its byte-order mark.
    if (!l->text.isEmpty()) out += encoder.fromUnicode(l->text);
    else if (i == 0) out += encoder.fromUnicode(QString());
  }
  return out;
}

bool CodeEditDocument::writeText(QIODevice *device) const {
  const QByteArray data = encodedText();
  return device->write(data) == data.size();
}

// With ask_ false this is a silent test: any finding that would raise a question returns false
// instead.
bool CodeEditDocument::checkEncodingLoss(bool ask_) {
  bool unknown = false;
  QTextCodec *codec = writingCodec(codecName_, gDefaultCodec, &unknown);
  if (!codec) return true;
  if (unknown) {
    if (!ask_) return false;
    const int a = ask(WarningIcon, QString::fromLatin1(tolmName()), QStringLiteral("Unknown encoding"),
                      QStringLiteral("The encoding '%1' is not known; the document would be written as '%2'.\n\n"
                                     "Do you want to save the document anyway?")
                          .arg(codecName_, QString::fromLatin1(codec->name())),
                      AnswerSave, AnswerCancel | DefaultAnswer | EscapeAnswer);
    if (a != AnswerSave) return false;
  }
  if (invalidBytes_) {
    // The file's own bytes would not come back: ask before replacing them.
    if (!ask_) return false;
    const int a = ask(WarningIcon, QString::fromLatin1(tolmName()), QStringLiteral("Invalid characters in file"),
                      QStringLiteral("The file %1 contains bytes that are not valid in the encoding '%2'. They are "
                                     "shown as replacement characters, and saving writes those instead.\n\n"
                                     "Do you want to save the document anyway?")
                          .arg(path_.toString(), QString::fromLatin1(codec->name())),
                      AnswerSave, AnswerCancel | DefaultAnswer | EscapeAnswer);
    if (a != AnswerSave) return false;
  }
  for (int i = 0; i < buffer_.lineCount(); ++i) {
    if (codec->canEncode(buffer_.peekLine(i)->text)) continue;
    if (!ask_) return false;
    const int a = ask(WarningIcon, QString::fromLatin1(tolmName()), QStringLiteral("Possible loss when encoding document"),
                      QStringLiteral("This document contains characters that cannot be represented using the "
                                     "encoding '%1'.\n\nDo you want to save the document anyway?")
                          .arg(codecName_),
                      AnswerSave, AnswerCancel | DefaultAnswer | EscapeAnswer);
    // One answer covers the whole document; lines after the first one that can't be encoded aren't
    // asked about.
    return a == AnswerSave;
  }
  return true;
}

bool CodeEditDocument::writeFile(const QString &target, bool backups, QString *error) {
  // Runs before the text is encoded, so changes the hook makes to the document are part of what is
  // written.
  if (hooks_) hooks_->aboutToWrite();
  const QByteArray data = encodedText();
  if (!replaceFileSafely(target, data, backups ? gBackupDepth : 0, error)) return false;
  recordedFileSize_ = int(qMin<qint64>(data.size(), INT_MAX));
  return true;
}

bool CodeEditDocument::save() {
  if (!hasPath_) {
    emit message(QStringLiteral("The document has no file name"));
    return false;
  }
  if (!checkEncodingLoss(true)) return false;
  const QString p = path_.toString();
  // The test is repeated after the permission change, so a file that is still not writable leads
  // to the question again.
  while (QFileInfo::exists(p) && !QFileInfo(p).isWritable()) {
    const int a =
        ask(WarningIcon, QString::fromLatin1(tolmName()), QStringLiteral("File is write protected"),
            QStringLiteral("The file ") + p +
                QStringLiteral(" cannot be saved because it is write-protected.\n\nYou can either save the file in a "
                               "different location, or you can attempt to\nremove the write-protection and overwrite "
                               "the file in its current location."),
            AnswerSaveAs | DefaultAnswer, AnswerOverwrite, AnswerCancel | EscapeAnswer);
    // The hook takes over the whole save here, and its result becomes the result of this one.
    if ((a & 0xFF) == AnswerSaveAs) return hooks_ && hooks_->saveUnderAnotherName();
    if (a != AnswerOverwrite) return false;
    if (!toggleReadOnly()) return false;
  }
  QString error;
  if (!writeFile(p, true, &error)) {
    showFileError(QStringLiteral("Can't write file"), error);
    return false;
  }
  fileTime_ = QFileInfo(p).lastModified();
  // The file now holds the replacement characters as proper text, so there are no original bytes
  // left to warn about.
  invalidBytes_ = false;
  // If the document was modified, this also removes its recovery copy through modifiedStateCheck.
  markSaved();
  setModState(Writable, true);
  emit saved();
  emit finished();
  return true;
}

// Returns 1 if nothing is left to save, 0 if the user gives up the changes and -1 to stop. A
// failed save counts as -1, so the caller doesn't drop text that was never written.
int CodeEditDocument::maybeSave() {
  if (!isModified()) return 1;
  const QString name = path_.toString().section(QLatin1Char('/'), -1);
  const int a = ask(WarningIcon, QString::fromLatin1(tolmName()), QStringLiteral("File %1 is modified").arg(name),
                    QStringLiteral("Do you want to save the changes made to %1?").arg(path_.toString()),
                    AnswerYes | DefaultAnswer, AnswerNo, AnswerCancel | EscapeAnswer);
  if (a == AnswerYes) return save() ? 1 : -1;
  if (a == AnswerNo) return 0;
  return -1;
}

bool CodeEditDocument::saveAs(const Path &path) {
  const QString q = path.toString();
  if (!confirmFileWrite(q, int(QIODevice::WriteOnly))) return false;
  QString error;
  if (!writeFile(q, true, &error)) {
    showFileError(QStringLiteral("Can't write file"), error);
    return false;
  }
  // The copy is named after the old path, so it goes before the name changes; the next timeout
  // opens one for the new path.
  closeRecoveryFile(true);
  setFileName(path, true);
  invalidBytes_ = false;
  fileTime_ = QFileInfo(q).lastModified();
  markSaved();
  setModState(Writable, true);
  emit saved();
  emit renamed();
  emit finished();
  return true;
}

bool CodeEditDocument::saveCopyAs(const Path &path) {
  const QString q = path.toString();
  if (!confirmFileWrite(q, int(QIODevice::WriteOnly))) return false;
  // writeFile records the size of what it wrote, but the document still belongs to its own file,
  // so the old size is put back. Path, history and modified state stay as they were.
  const int size = recordedFileSize_;
  QString error;
  const bool ok = writeFile(q, false, &error);
  recordedFileSize_ = size;
  if (!ok) {
    showFileError(QStringLiteral("Can't write file"), error);
    return false;
  }
  emit saved();
  emit renamed();
  emit finished();
  return true;
}

// ---- auto recovery -----------------------------------------------------------------------

void CodeEditDocument::restartRecoveryTimer() {
  // With the limit of 1440 minutes the product is 86,400,000 milliseconds, which fits an int.
  if (gRecoveryMinutes > 0) recoveryTimer_.start(gRecoveryMinutes * 60000);
}

QString CodeEditDocument::untitledRecoveryName() {
  // Made once and kept, so the document goes on using the same file. The third name made in
  // process 4321, for a document without a name, ends in "untitled.4321.3".
  if (untitledRecovery_.isEmpty()) {
    const QString n = path_.toString().section(QLatin1Char('/'), -1);
    untitledRecovery_ = recoveryRootDirectory() + QStringLiteral("/unsaved/") +
                        QStringLiteral("%1.%2.%3").arg(n.isEmpty() ? QStringLiteral("untitled") : n)
                            .arg(qint64(::getpid()))
                            .arg(++gUntitledCounter);
  }
  return untitledRecovery_;
}

void CodeEditDocument::closeRecoveryFile(bool remove) {
  if (!recoveryFile_.isOpen()) return;
  const QString name = recoveryFile_.fileName();
  recoveryFile_.close();
  registerOpenRecoveryFile(name, false);
  if (remove) {
    QFile::remove(name);
    removeEmptyDirectories(QFileInfo(name).absolutePath());
  }
  // A new recovery file starts without this text, so the record of what was last written must not
  // survive the old one.
  recoveryMarker_ = nullptr;
  recoveryMarkerSet_ = false;
}

void CodeEditDocument::autoRecoveryTimeout() {
  if (!recoveryFile_.isOpen()) {
    const QString name = hasPath_ ? recoveryFileName(path_) : untitledRecoveryName();
    // Another document in this process has the same copy open. Rather than write into it, this one
    // tries again after the next interval.
    if (recoveryFileOpenHere(name)) {
      restartRecoveryTimer();
      return;
    }
    createDirectoryPath(QFileInfo(name).absolutePath());
    recoveryFile_.setFileName(name);
    if (recoveryFile_.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
      if (lockRecoveryFile(recoveryFile_.handle())) registerOpenRecoveryFile(name, true);
      else recoveryFile_.close();
    }
    if (!recoveryFile_.isOpen()) {
      restartRecoveryTimer();
      return;
    }
  }
  const CodeEditTransaction *top = undoList_.isEmpty() ? nullptr : undoList_.first();
  // Skips the write when the step last copied is still in front. A null marker doesn't count as
  // proof, so a document with an empty history is written each time.
  if (recoveryMarkerSet_ && recoveryMarker_ && recoveryMarker_ == top) {
    restartRecoveryTimer();
    return;
  }
  const QByteArray data = encodedText();
  recoveryFile_.seek(0);
  recoveryFile_.write(data);
  // Opening doesn't truncate the file, so a shorter text would leave old bytes behind. If 500
  // bytes are followed by 300, the write covers the first 300 and this cuts off the other 200.
  recoveryFile_.resize(data.size());
  recoveryFile_.flush();
  recoveryMarker_ = top;
  recoveryMarkerSet_ = true;
  restartRecoveryTimer();
}
