#pragma once
// The document behind one code editor: its line buffer, caret and
// selection, the undo and redo lists of transactions, the modified state,
// and its file: loading and saving with the document's own encoding and
// line endings, numbered backups and auto-recovery copies.
//
// Every change of the text goes through insertText, deleteText,
// replaceText or replaceAllText inside a transaction opened with
// beginTransaction and closed with endTransaction; the outermost close
// makes one undo step.  A view (the editor widget) attaches through
// ViewHooks to follow the caret and repaint at the end of a command.
//
// Questions to the user (inconsistent line endings, recovery, encoding
// loss, write protection) and error reports go through one replaceable
// questioner, so this class needs no windows; the editor widget installs
// one that shows the system's message boxes.

#include "CodeBufferPosition.h"
#include "CodeEditBuffer.h"
#include "CodeEditTransaction.h"

#include "Path.h"

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

class EnvironmentSettings;
class QIODevice;
class QTextCodec;

class CodeEditDocument : public QObject {
  Q_OBJECT
public:
  enum ModState { Writable = 0, ReadOnlyFile = 1, LockedReadOnly = 2 };
  enum LineEnding { CRLF = 0, LF = 1, CR = 2 };
  // Update flags of beginTransaction and endTransaction.
  enum UpdateFlag {
    RepaintAll = 0x2, Extend = 0x8, ClearSelection = 0x10, NoFollowCaret = 0x20, NoFinished = 0x40,
    CentreJump = 0x200, ClosePopup = 0x400
  };
  // Button codes of the questions (the system's dialog button codes) and
  // the flags marking the default and escape buttons.
  enum Answer {
    AnswerOk = 1, AnswerCancel = 2, AnswerYes = 3, AnswerNo = 4, AnswerOverwrite = 13, AnswerSaveAs = 16,
    AnswerSave = 17, AnswerRecover = 24, AnswerDiscard = 25, DefaultAnswer = 0x100, EscapeAnswer = 0x200
  };
  enum QuestionIcon { InformationIcon = 1, WarningIcon = 2, CriticalIcon = 3 };
  // (icon, caption, heading, text, button0, button1, button2) -> the code of
  // the button chosen (low byte), 0 when the box was closed.
  typedef std::function<int(int, const QString &, const QString &, const QString &, int, int, int)> Questioner;

  struct ViewHooks {
    virtual ~ViewHooks() = default;
    // Outermost begin: the caret at the start of the command.
    virtual void commandBegun(const CodeBufferPosition &caret) { (void)caret; }
    // The user chose to save a write-protected file under another name:
    // the view asks for it and saves; the result is save's.
    virtual bool saveUnderAnotherName() { return false; }
    // Just before the text is written to a file: the view's clean-ups of
    // the text (each its own undo step) go here.
    virtual void aboutToWrite() {}
    // Outermost end, before the transaction is committed.
    virtual void commandEnding(int pendingFlags, const CodeBufferPosition &caretBefore) {
      (void)pendingFlags;
      (void)caretBefore;
    }
  };

  explicit CodeEditDocument(QObject *parent = nullptr);
  ~CodeEditDocument() override;

  CodeEditBuffer &buffer() { return buffer_; }
  const CodeEditBuffer &buffer() const { return buffer_; }
  int lineCount() const { return buffer_.lineCount(); }
  void setViewHooks(ViewHooks *hooks) { hooks_ = hooks; }

  // Whole text: set without undo (one empty line for an empty text) and read.
  void setText(const QString &text);
  void loadLines(const QStringList &lines);
  QString text() const { return buffer_.wholeText(); }
  QStringList lines() const;

  // Caret and selection.  The caret is kept inside the text unless virtual
  // space is allowed (columns beyond a line's end).
  CodeBufferPosition caret() const { return caret_; }
  void setCaret(const CodeBufferPosition &p);
  void setCaret(int line, int column) { setCaret(CodeBufferPosition(line, column)); }
  bool hasSelection() const;
  CodeEditSelection selection() const;
  void setSelection(const CodeBufferPosition &anchor, const CodeBufferPosition &end);
  void clearSelection();
  QString selectedText() const;
  void setVirtualSpace(bool on) { virtualSpace_ = on; }
  bool virtualSpace() const { return virtualSpace_; }

  // Transactions and the recorded primitives.
  void beginTransaction(int flags = 0, int kind = 0);
  void endTransaction(int flags = 0);
  int transactionDepth() const { return depth_; }
  void insertText(const CodeBufferPosition &p, const QString &text, bool record = true);
  void deleteText(const CodeBufferPosition &begin, const CodeBufferPosition &end, bool record = true);
  void replaceText(const CodeBufferPosition &p, const QString &oldText, const QString &newText, bool record = true);
  void replaceAllText(const QString &text, bool record = true);
  void materializePosition(const CodeBufferPosition &p);
  // Where a text inserted at p ends.
  static CodeBufferPosition textEnd(const CodeBufferPosition &p, const QString &text);

  // Editing commands used by the keyboard: typed text (merged into the
  // previous step as the undo mode allows), deletion of the selection.
  void typeText(const QString &text, bool overwrite = false);
  void deleteSelection();

  void undo();
  void redo();
  void undoAll();
  void redoAll();
  void clear();
  bool canUndo() const { return !undoList_.isEmpty(); }
  bool canRedo() const { return !redoList_.isEmpty(); }
  const QList<CodeEditTransaction *> &undoList() const { return undoList_; }
  const QList<CodeEditTransaction *> &redoList() const { return redoList_; }
  QString description(const CodeEditTransaction *t) const { return t ? t->description() : QString(); }
  bool isModified() const;
  void markSaved();

  // Editability.
  int modState() const { return modState_; }
  void setModState(int state, bool force);
  void refreshModState();
  bool isReadOnly() const { return modState_ != Writable; }
  bool canEdit() const;
  bool checkEditable();
  // Owner write off (every write bit) or back on; the mode it had before
  // is restored when it is made writable again.
  bool toggleReadOnly();

  // Files.
  const Path &path() const { return path_; }
  bool hasPath() const { return hasPath_; }
  void setFileName(const Path &path, bool hasPath = true);
  QString codecName() const { return codecName_; }
  void setCodecName(const QString &name) { codecName_ = name; }
  int lineEnding() const { return lineEnding_; }
  void setLineEnding(int ending) { lineEnding_ = ending; }
  // The line-ending commands; they do not mark the document modified.
  void setLineEndingCRLF() { lineEnding_ = CRLF; }
  void setLineEndingLF() { lineEnding_ = LF; }
  void setLineEndingCR() { lineEnding_ = CR; }
  int fileSize() const { return recordedFileSize_; }
  QDateTime fileTime() const { return fileTime_; }

  bool load(const Path &path);
  bool load(const Path &path, const QString &codecName);
  bool save();
  bool saveAs(const Path &path);
  bool saveCopyAs(const Path &path);
  // Before closing: 1 nothing to save or saved, 0 discard, -1 cancel or failed.
  int maybeSave();
  // Whether the file held bytes its encoding could not decode (shown as
  // replacement characters, which a save would write instead).
  bool hadInvalidBytes() const { return invalidBytes_; }
  // The text in the document's encoding and line endings, as a save writes it.
  QByteArray encodedText() const;
  bool writeText(QIODevice *device) const;
  // Whether every line can be written in the document's encoding; with ask,
  // the user may choose to save anyway.
  bool checkEncodingLoss(bool ask);

  // Auto recovery.
  void autoRecoveryTimeout();
  bool hasRecoveryFile() const { return recoveryFile_.isOpen(); }
  QString recoveryFilePath() const { return recoveryFile_.fileName(); }

  // Settings shared by every document.
  static void setBackupDepth(int depth);
  static int backupDepth();
  static void setAutoRecoveryMinutes(int minutes);
  static void setDefaultCodecName(const QString &name);
  static QString defaultCodecName();
  static void setEditReadOnly(bool on);
  static void setUndoMode(int mode);
  static int undoMode();
  // When the editors pair brackets: 0 never, 1 after typed keys, 2 after
  // every command.
  static void setMateMatchingMode(int mode);
  static int mateMatchingMode();
  // Takes the "Text Editor" settings above from the environment settings;
  // the IDE calls it at start and on every change of a setting.
  static void readSettings(const EnvironmentSettings &settings);
  static void setQuestioner(Questioner questioner);
  static bool hasQuestioner();
  static int ask(int icon, const QString &caption, const QString &heading, const QString &text, int b0,
                 int b1 = 0, int b2 = 0);

signals:
  void numberOfLinesChanged(int line, int delta);
  void message(const QString &text);
  void finished();
  void readOnlyFileEdit();
  void saved();
  void renamed();
  void modificationChanged(bool modified);
  void linesReloaded();

public:
  // A message on the status line, then a critical box with the title.
  void showFileError(const QString &title, const QString &text);

private:
  void modifiedStateCheck();
  void dropHistory();
  CodeBufferPosition clamped(const CodeBufferPosition &p) const;
  bool writeFile(const QString &target, bool backups, QString *error);
  void closeRecoveryFile(bool remove);
  void restartRecoveryTimer();
  QString untitledRecoveryName();

  CodeEditBuffer buffer_;
  ViewHooks *hooks_ = nullptr;
  CodeBufferPosition caret_;
  CodeBufferPosition anchor_{-1, -1};
  CodeBufferPosition selectionEnd_{-1, -1};
  bool virtualSpace_ = false;

  QList<CodeEditTransaction *> undoList_;
  QList<CodeEditTransaction *> redoList_;
  CodeEditTransaction *openTransaction_ = nullptr;
  int depth_ = 0;
  int pendingFlags_ = 0;
  CodeBufferPosition caretAtBegin_;
  const CodeEditTransaction *savedMarker_ = nullptr;
  const CodeEditTransaction *recoveryMarker_ = nullptr;
  bool recoveryMarkerSet_ = false;
  bool forcedModified_ = false;
  bool lastModifiedState_ = false;

  int modState_ = Writable;
  Path path_;
  bool hasPath_ = false;
  QString codecName_ = QStringLiteral("Default");
  int lineEnding_ = LF;
  int recordedFileSize_ = -1;
  QDateTime fileTime_;
  QFile recoveryFile_;
  QTimer recoveryTimer_;
  QString untitledRecovery_;
  int modeBeforeReadOnly_ = -1;
  bool invalidBytes_ = false;
  bool bigEndianMark_ = false;
};
