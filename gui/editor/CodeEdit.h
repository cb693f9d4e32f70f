#pragma once
// The code editor widget: a scrolled view of one CodeEditDocument with a
// gutter of line numbers, the caret, the selection and the cursor-line
// band.  Painting touches only the visible rows and the visible columns of
// each row, so files of millions of lines or a line of a megabyte scroll as
// fast as small ones.  Keyboard and mouse input turn into document
// commands, one undo step each.

#include "CodeEditCommands.h"
#include "CodeEditDocument.h"
#include "CodeEditSearch.h"
#include "Edit.h"
#include "PrintInterface.h"

#include <QFont>
#include <QPointer>
#include <functional>
#include <QRawFont>
#include <QVector>
#include <QTimer>
#include <QWidget>

class ClipboardRing;
class CodeSyntaxChecker;
class CodeEditFindDialog;
class EnvironmentSettings;
class QAction;
class QDialog;
class QPainter;
class QScrollBar;
class QFrame;

class Bookmark;

class CodeEdit : public QWidget, public Edit, public PrintInterface, private CodeEditDocument::ViewHooks {
  Q_OBJECT
  Q_PROPERTY(bool modified READ isModified)
  Q_PROPERTY(bool canCheckSyntax READ canCheckSyntax)
  Q_PROPERTY(bool isSaved READ isSaved)
public:
  explicit CodeEdit(QWidget *parent = nullptr, CodeEditDocument *document = nullptr);
  ~CodeEdit() override;

  CodeEditDocument *document() const { return document_; }

  // The document through the main window's interface to its editors.
  int fileSize() const override { return document_->fileSize(); }
  int lineCount() const override { return document_->lineCount(); }
  Path filePath() const override { return document_->path(); }
  // Without force a locked editor stays locked.
  void setModState(int state, bool force) override { document_->setModState(state, force); }
  bool isModified() const override { return document_->isModified(); }
  bool isReadOnly() const override { return document_->isReadOnly(); }
  void markSaved() override { document_->markSaved(); }
  bool canEdit() const override { return document_->canEdit(); }
  // The document's own question (the same texts, through its questioner).
  int maybeSave() override { return document_->maybeSave(); }
  // After the save question: cancel keeps the editor (false), discard
  // marks the document saved; then the widget closes.
  bool close(bool) override;
  // Where the user is in the file: its path, the caret line + 1, column -1
  // and the caret line's text trimmed as the title.
  Bookmark currentLocation() const;
  // Where a closing editor's place goes (the IDE's file history).
  using CloseRecorder = std::function<void(CodeEdit *, const Bookmark &)>;
  static void setCloseRecorder(CloseRecorder recorder);
  using QWidget::close;
  void setCaption(const QString &caption) override { setWindowTitle(caption); }
  // Whether the editing command of that number (1 to 124) may run now.
  bool isCommandEnabled(int command) const override;
  bool load(const Path &path) override { return load(path, QString()); }
  virtual bool load(const Path &path, const QString &codecName) { return document_->load(path, codecName); }
  // The document has a file of its own.
  bool isSaved() const { return document_->hasPath() && !filePath().toString().isEmpty(); }
public slots:
  // File > Read Only: the file's write permission taken away (every write
  // bit) when its owner may write, else given to its owner; then the
  // editor's read-only state follows the file.
  void toggleReadOnly();
  // The File menu's save commands reach the editor through these slots.
  // Saves under the document's name, or asks for one when it has none.
  bool save() override { return document_->hasPath() ? document_->save() : saveAs(); }
  // Asks for a name with the save dialog (again while the name chosen is a
  // read-only file) and saves under it; false when the user cancels.
  bool saveAs();
  // The same question, then writes a copy there: the document keeps its
  // own name and modified state.
  bool saveCopyAs();
  // Saves, and when that succeeded deletes the editor later.
  bool saveAndClose();

public:
  bool saveAs(const Path &path) { return document_->saveAs(path); }
  bool saveCopyAs(const Path &path) { return document_->saveCopyAs(path); }
  // The file dialogs behind save-as and insert-file: (save, start path,
  // parent) -> the chosen path, empty when cancelled.  Replaceable so that
  // scripts and tests answer without a dialog.
  typedef std::function<QString(bool, const QString &, QWidget *)> FileChooser;
  static FileChooser setFileChooser(FileChooser chooser);
  QString text() const { return document_->text(); }
  QStringList lines() const { return document_->lines(); }

  // View state.
  int topLine() const { return topLine_; }
  int leftColumn() const { return leftColumn_; }
  int visibleLines() const { return visibleLines_; }
  int lineHeight() const { return lineHeight_; }
  int characterWidth() const { return charWidth_; }
  // The columns a vertical guide line is drawn at (none by default).
  void setGuideColumns(const QList<int> &columns) {
    guideColumns_ = columns;
    update();
  }
  QList<int> guideColumns() const { return guideColumns_; }
  int gutterWidth() const;
  // The gutter: the icon column (none below 1 pixel: then no line numbers
  // and no fold margin either), the line numbers, and the fold margin next
  // to the text, which shows the block structure the parser marks.
  int iconGutterWidth() const { return iconWidth_; }
  void setIconGutterWidth(int width);
  int foldMarginWidth() const { return foldWidth_; }
  void setFoldMarginWidth(int width);
  int textAreaWidth() const;
  int textAreaHeight() const;
  bool atTop() const { return topLine_ == 0; }
  bool atBottom() const { return topLine_ >= document_->lineCount() - visibleLines_ - 1; }
  QScrollBar *verticalScrollBar() const { return vbar_; }
  QScrollBar *horizontalScrollBar() const { return hbar_; }

  // Line-number mode: 0 none, 1 caret line only, 2 every line, 3 every 5th,
  // 4 every 10th (the caret line always), 5 each line's address in
  // hexadecimal (a listing's editor; once set, the mode stays).
  void setLineNumberMode(int mode);
  // The address a line (0-based) shows in mode 5, -1 for none; none here.
  virtual qint64 lineAddress(int) const { return -1; }
  // How many hexadecimal digits mode 5 shows.
  virtual int addressDigits() const { return 4; }
  // Painting calls this when the view reaches below the last line (the top
  // line and the visible lines go past the line count); nothing here.  A
  // listing that can grow lists more there.
  virtual void viewPastEnd() {}
  int lineNumberMode() const { return lineNumberMode_; }
  // The colour of the margin's numbers and addresses: the palette's Dark
  // as the darker text it names, taken further from the gutter's Midlight
  // (darker on a light gutter, lighter on a dark one) until the two stand
  // at least 7:1 apart in luminance contrast.  Fusion's Dark lies close
  // to its Midlight.
  static QColor marginTextColour(const QPalette &palette);
  int tabSize() const { return tabSize_; }
  // Whether spaces and tabs are drawn as visible marks.
  bool whitespaceShown() const { return viewWhitespace_; }
  void setHighlightCursorLine(bool on);
  // The cursor-line band's colour; an invalid colour keeps the light
  // default.
  void setCursorLineColour(const QColor &colour);

  // Tabs expanded: the display column of a column and back.
  int visualColumn(int line, int column) const;
  int columnFromVisual(int line, int visual) const;
  CodeBufferPosition positionFromPoint(const QPoint &p) const;
  // "Ln %1 Col %2" or "Selected %1".
  QString statusText() const override;
  bool testCaretVisible(const CodeBufferPosition &p, bool centre, bool testOnly);

  void setFont(const QFont &font);

  // Mouse chords: 3 x modifier (0 none, 1 Shift, 2 Control, 3 Alt) + button
  // (0 left, 1 middle, 2 right); -1 for other buttons.
  static int chordNumber(Qt::KeyboardModifiers modifiers, Qt::MouseButton button);
  // The action a chord runs, or none for the editor's own handling; the
  // IDE's editor reads it from its settings.
  virtual QAction *chordMenu(int chord);
  // Runs a chord's action; the mouse is at the global position.
  virtual void runChordAction(QAction *action, const QPoint &globalPosition);
  // Whether the last right press ran a chord (its context menu is not shown).
  bool rightPressTaken() const { return rightPressTaken_; }

  // Printing: the text in the print font (the editor's at 8 points), each
  // character in its style's colour and face; no backgrounds, selection,
  // line numbers or marks.
  void beginPrinting(PrintDescription &description) override;
  void setPageLayout(PrintDescription &description) override;
  int pageCount() override;
  void printPage(int page) override;
  void endPrinting() override {}
  int linesPerPage() const { return linesPerPage_; }
  int printLineHeight() const { return printLineHeight_; }
  // The colours of a line's display characters (tabs expanded), one per
  // character; a colour of alpha 0, or none, takes the text colour.  The
  // language layer installs it to show the parser's colouring.
  typedef std::function<QVector<QRgb>(int line, const QString &displayText)> LineColourer;
  void setLineColourer(LineColourer colourer) {
    lineColourer_ = std::move(colourer);
    update();
  }
  // A colour's alpha 254 draws its character bold, 253 italic, 252 both.
  // What else the parser marks on a line: ranges of display columns
  // [first, last) drawn with a wavy red underline (misspelt words) or a
  // plain underline (styles that ask for one), the background of each
  // display column (alpha 0: none), and whether the whole line is banded.
  struct LineDecoration {
    QVector<QPair<int, int>> misspelt;
    QVector<QPair<int, int>> underlined;
    QVector<QRgb> backgrounds;
    bool band = false;
  };
  typedef std::function<LineDecoration(int line, const QString &displayText)> LineDecorator;
  void setLineDecorator(LineDecorator decorator) {
    lineDecorator_ = std::move(decorator);
    update();
  }
  // The breakpoint kind of a line: 0 a line a breakpoint may go on, 1 none
  // (also -1, unknown), 2 enabled, 3 disabled, 4 one that can't be set;
  // *alternative asks for the second icon set (trace points).  None here;
  // the IDE's editor answers from the debugger's breakpoints.
  virtual int breakpointState(int line, bool *alternative = nullptr);
  // A line the preprocessor skips is painted in light grey.
  virtual bool isLineSkipped(int) const { return false; }
  // The line of the debugger's execution point, -1 for none: an arrow in the
  // icon column and a band in the execution colour of the editor's focus.
  void setExecutionLine(int line);
  int executionLine() const { return executionLine_; }
  void setExecutionLineColours(const QColor &focused, const QColor &unfocused);
  // Error and warning icons for the lines the build marks.
  void setDiagnosticIcons(bool on);
  bool diagnosticIcons() const { return diagnosticIcons_; }
  // Bands over bookmarked lines and lines with an enabled breakpoint while
  // there is an icon column (without one they are always banded).
  void setHighlightBookmarkedLines(bool on);
  void setHighlightBreakpointLines(bool on);
  // A line's bookmark with its colour (a gradient fill number, 1 to 31);
  // colour 0 clears it.
  void setLineBookmark(int line, int colour);
  void clearLineBookmark(int line) { setLineBookmark(line, 0); }
  // Draws a line's marks in the icon column (breakpoints and the like).
  typedef std::function<void(QPainter &painter, int line, const QRect &iconRect)> MarginPainter;
  void setMarginPainter(MarginPainter painter) { marginPainter_ = std::move(painter); update(); }
  // The document settings and the keep margins ("Text Editor/Margins/...").
  static void readSettings(const EnvironmentSettings &settings);
  // The settings of one editor: the scroll bars, the icon gutter, the
  // cursor-line band, the diagnostic icons, virtual space and the font
  // (unless the text size was changed in this editor).
  void applySettings(const EnvironmentSettings &settings);
  // The editor font of the settings: "Text Editor/Font", the 10-point
  // fixed-pitch font when it names none.
  static QFont settingsFont(const EnvironmentSettings &settings);
  bool horizontalScrollBarShown() const { return hbarShown_; }
  bool verticalScrollBarShown() const { return vbarShown_; }
  bool textSizeChanged() const { return textSizeChanged_; }
  static bool copyOnMouseSelect() { return copyOnMouseSelect_; }
  static bool wheelAdjustsFontSize() { return wheelAdjustsFontSize_; }
  static bool ibeamCursor() { return ibeamCursor_; }
  static bool hideCursorWhenTyping() { return hideCursorWhenTyping_; }
  static int antialiasThreshold() { return antialiasThreshold_; }
  static bool deleteTrailingSpaceOnSave() { return deleteTrailingSpaceOnSave_; }
  // 0 nothing, 1 tabs to spaces, 2 spaces to tabs.
  static int cleanupTabsOnSave() { return cleanupTabsOnSave_; }
  static bool marginsEnabled() { return marginsEnabled_; }
  static int topMargin() { return topMargin_; }
  static int bottomMargin() { return bottomMargin_; }

  // Bracket pairs.  The delimiter search takes the delimiter of the parser's
  // bracket list nearest the caret on its line and walks to its mate;
  // near-only gives up after a screenful of lines.  The near position is the
  // delimiter's (after it for a closing one), the far one its mate's (after
  // it for a closing one).
  bool findDelimiterPair(bool nearOnly, CodeBufferPosition *nearPos, CodeBufferPosition *farPos) const;
  // The pair shown for the bracket at the caret: both bracket positions in
  // text order, and whether lone brackets on their lines fail to line up.
  bool braceMatchActive() const { return braceActive_; }
  // Shows one or two ranges as the bracket match: each range's first
  // and last character become a pair, boxed and joined as matched
  // brackets are; an empty list or more than two switch the match off.
  void tieBraces(const QList<CodeEditSelection> &ranges);
  // The second pair tieBraces shows; line -1 without one.
  CodeBufferPosition braceThird() const { return braceThird_; }
  CodeBufferPosition braceFourth() const { return braceFourth_; }
  CodeBufferPosition braceFirst() const { return braceFirst_; }
  CodeBufferPosition braceSecond() const { return braceSecond_; }
  bool braceMisaligned() const { return braceMisaligned_; }

  // The editing commands on the document, with this editor's indentation.
  CodeEditCommands &commands() { return commands_; }
  CodeEditSearch &search() { return search_; }
  void setIndentSettings(const CodeEditIndentSettings &settings) { commands_.setSettings(settings); }
  CodeEditIndentSettings indentSettings() const { return commands_.settings(); }
  // What cut and copy take without a selection (0 nothing, 1 the caret
  // line, 2 the word at the caret), and whether blank text may replace the
  // clipboard; shared by every editor.
  static void setCutAction(int action) { cutAction_ = action; }
  static void setCopyAction(int action) { copyAction_ = action; }
  static void setCutBlankLines(bool on) { cutBlankLines_ = on; }
  // Typing "/" over a selection comments or uncomments its lines; typing a
  // quote, bracket, brace or angle bracket over one surrounds it.
  static void setAutoComment(bool on) { autoComment_ = on; }
  static void setAutoSurround(bool on) { autoSurround_ = on; }
  // The repeat count that setArgument0() to setArgument9() set (0: none).
  int count() const { return count_; }
  // The ring that paste-all and cycling read; the IDE sets it.
  static void setClipboardRing(ClipboardRing *ring) { clipboardRing_ = ring; }
  static ClipboardRing *clipboardRing() { return clipboardRing_; }
  // Runs the editor's modal dialogs; replaceable so that tests and scripts
  // answer them.  Returns the dialog's result.
  typedef std::function<int(QDialog *)> DialogRunner;
  static DialogRunner setDialogRunner(DialogRunner runner);
  // The find dialog while it runs, else null.
  CodeEditFindDialog *openFindDialog() const { return findDialog_; }
  // The popup with the text-size slider while a context menu shows it.
  void setTextSizePopup(QWidget *popup) { textSizePopup_ = popup; }
  QWidget *textSizePopup() const { return textSizePopup_; }
  // The method or include popup while it is open, else null.
  QWidget *openMatchPopupWidget() const { return matchPopup_; }
  // The settings the find commands read (the process's settings object).
  static EnvironmentSettings *findSettings();
  // The search step of every find command.
  bool find(CodeBufferPosition position, const QString &text, const FindParameters &params);
  QString selectionOrWordAtCaret() const { return commands_.selectionOrWordAtCaret(); }
  // Template expansion; true when the body asks for suggestions again.
  bool expandTemplate(const CodeTemplateEntry &entry);
  // Copies of the clipboard texts made by the converting pastes.
  static QString makeString(const QString &text) { return CodeEditCommands::makeString(text); }
  static QString makeComment(const QString &text) { return CodeEditCommands::makeComment(text); }
  static QString makeHTML(const QString &text) { return CodeEditCommands::makeHTML(text); }
  // Drag-and-drop editing ("Text Editor/Drag Drop Editing"): selected text
  // is dragged from the editor and text dropped into it.
  static void setDragDropEditing(bool on) { dragDropEditing_ = on; }
  static bool dragDropEditing() { return dragDropEditing_; }
  // The caret's shapes in insert and overwrite mode: the low two bits 1 a
  // block, 2 a bar two pixels wide, 0 or 3 an underscore two pixels high;
  // bit 4 makes it blink.  By default a blinking bar and a blinking block.
  static void setCaretStyles(int insert, int overwrite) { insertCaretStyle_ = insert; overwriteCaretStyle_ = overwrite; }
  static int insertCaretStyle() { return insertCaretStyle_; }
  static int overwriteCaretStyle() { return overwriteCaretStyle_; }
  int caretStyle() const { return overwrite_ ? overwriteCaretStyle_ : insertCaretStyle_; }
  // The caret is drawn again in the current style, blinking or not.
  void restartCaret();
  // The caret's x in the widget (the gutter included).
  int caretX() const;
  // Shows a note, warning or error beside the caret ("Text Editor/Enable
  // Popup Diagnostics", in bold with "Text Editor/Bold Popup
  // Diagnostics"); any other kind shows nothing.
  void showDiagnosticPopup(const Bookmark &bookmark);
  // Whether the caret is drawn now (it blinks while the editor has focus).
  bool caretShown() const { return caretShown_; }
  // Whether the caret's blink timer runs.
  bool caretBlinking() const { return blinkTimer_.isActive(); }
  // The caret's rectangle in the widget as last painted; empty when not
  // drawn.
  QRect caretRectangle() const { return caretRect_; }
  // Drops text at a position as one command: a drag of this editor's own
  // selection moves it there (move) or copies it; a drop inside the
  // selection only clears it; text from elsewhere is pasted there.
  void dropText(const CodeBufferPosition &position, const QString &text, bool ownDrag, bool move);
  // Whether the editor's own selection is being dragged.
  bool draggingSelection() const { return draggingSelection_; }
  // Puts text on the system clipboard (after its text when appending); blank
  // text replaces it only with "Cut Blank Lines" on.  False when nothing
  // was put there.
  bool setClipboardText(const QString &text, bool append);

public slots:
  void setText(const QString &text) { document_->setText(text); }
  // Asks for help on the selection or the word at the caret.
  void help() { emit help(selectionOrWordAtCaret()); }
  void setTopLine(int line);
  void setLeftColumn(int column);
  void ensureCaretVisible(bool centre = false);
  void scrollUp();
  void scrollDown();
  void setTabSize(int size);
  // Shows or hides the marks of spaces and tabs.
  void viewWhitespace();
  // One column more or fewer per tab, kept within 2 to 16.
  void increaseTabSize();
  void decreaseTabSize();
  void increaseTextSize();
  void decreaseTextSize();
  // The font of the settings again; a later settings change sets the font.
  void restoreTextSize();
  // Keeps the text size chosen in the text-size popup: the active popup
  // closes, the text-size popup goes and the font is set again.
  void saveTextSize();
  void undo();
  void redo();
  void undoAll();
  void redoAll();
  void selectAll();
  void selectLine();
  void selectWord();
  // Typing replaces the character at the caret; the window's insert-mode
  // field follows (finished is emitted as after any command).
  void overwriteToggle() { overwrite_ = !overwrite_; restartCaret(); emit finished(); }
  bool isOverwrite() const { return overwrite_; }

  // Caret movement (the commands keystroke playback repeats).
  void charLeft();
  void charLeftExtend();
  void charRight();
  void charRightExtend();
  void wordLeft();
  void wordRight();
  void lineUp();
  void lineDown();
  // Five lines up or down (Alt+Up, Alt+Down); a selection collapses first.
  void lineUpChunk();
  void lineDownChunk();
  // The first non-blank character of the view's top or bottom line
  // (Alt+Home, Alt+End; with Shift extending the selection).
  void topOfWindow();
  void topOfWindowExtend();
  void bottomOfWindow();
  void bottomOfWindowExtend();
  void lineEnd();
  void documentStart();
  void documentEnd();
  // The moves the keys reach without a slot of their own, as slots for the
  // shared commands, scripts and keystroke playback.
  void charLeftNoWrap();
  void charRightNoWrap();
  void wordLeftExtend() { runMove(53); }
  void wordRightExtend() { runMove(55); }
  // Onto the last character of the previous word; the right-hand variants
  // move as wordRight() does.
  void wordLeftEnd();
  void wordLeftEndExtend();
  void wordRightEnd();
  void wordRightEndExtend();
  void lineUpExtend() { runMove(57); }
  void lineDownExtend() { runMove(60); }
  void pageUp() { runMove(73); }
  void pageUpExtend() { runMove(74); }
  void pageDown() { runMove(75); }
  void pageDownExtend() { runMove(76); }
  void documentStartExtend() { runMove(78); }
  void documentEndExtend() { runMove(79); }
  void lineStartToggle() { runMove(62); }
  void lineStartToggleExtend() { runMove(63); }
  void lineEndExtend() { runMove(65); }
  void lineStart();
  void lineStartFirstNonSpace();
  // The first non-blank character of the line, the selection kept.
  void textStart();
  // Column 0, one line down, and the end of that line when it holds text.
  void lineNextEnd();
  // A caret beyond the end of its line goes to the end; the selection stays.
  void limitCursor();
  // The caret placed again on its own position (clamped into the text).
  void downLine();
  // The caret goes to the selection's anchor, the anchor to the caret.
  void swapAnchors();

  // Deletion and lines.
  void enter();
  void breakLine();
  void deleteBack();
  void deleteForward();
  void deleteWordLeft();
  void deleteWordRight();
  void deleteLine();
  // Deletes the word at the caret (or the next one after white space).
  void deleteWord();
  void deleteStartOfLine();
  void deleteEndOfLine();
  void deleteTrailingWhitespace();
  void joinLines();
  void joinLinesWithoutSpace();
  void duplicateLine();
  void deleteSentence();
  void transposeLines();
  void transposeWords();
  void insertLineAbove();
  void insertLineBelow();

  // Indentation, tabs and block transforms.
  void tab();
  void backtab();
  void lineIndent();
  void lineOutdent();
  void insertHardTab();
  void tabify();
  void untabify();
  void sortAscending();
  void sortDescending();
  void columnize();
  void columnTidy();
  void tidyDocument();
  bool canTidyDocument() const { return commands_.canTidyDocument(); }
  void alignLeft();
  void alignRight();
  void center();
  void uppercase();
  void lowercase();
  void switchcase();
  void camelcase();
  void splitcase();
  void commentSelection();
  void uncommentSelection();
  void swapCommentSelection();
  void surround(const QString &opening, const QString &closing);
  void cast(const QString &type);

  // Clipboard.
  void cut();
  void cutAppend();
  void cutLines();
  void cutLinesAppend();
  void cutMarked();
  void cutMarkedAppend();
  void copy();
  void copyAppend();
  void copyLines();
  void copyLinesAppend();
  void copyMarked();
  void copyMarkedAppend();
  void paste();
  void pasteAsString();
  void pasteAsComment();
  void pasteAsHTML();
  void pasteAll();
  void convertToString();
  void convertToHTML();
  void cycleClipboardRing();
  void insertAsPaste(const QString &text);

  // Find, replace and mark.
  void find();
  void findNext();
  void findPrev();
  void findNextSelected();
  void findPrevSelected();
  void findDialog();
  void findIncremental();
  void replace();
  void replaceNext();
  void replaceAll();
  void replaceAll(const FindParameters &params);
  void markAll();
  void markAll(const FindParameters &params);
  void markAllSelected();

  // Line bookmarks and jumps to a line.
  void bookmarkToggle();
  void bookmarkToggle(int fill);
  void bookmarkNext();
  void bookmarkPrev();
  void bookmarkFirst();
  void bookmarkLast();
  void bookmarkClearAll();
  void gotoLine();
  void gotoLine(int line);
  void gotoLine(int line, int column);
  void gotoLine(int line, const QString &text);
  void gotoLine(int line, int column, const QString &text);
  void gotoLineAndSelect(int line, const QString &text);
  // The caret to a column (from 0) of its line; a text given becomes the
  // editor's find text: the find highlight and the head of the find
  // history, which Find Next and Find Previous search for.
  void putCursorOn(int column, const QString &findText);

  // The repeat count for the next counting command; digits typed while a
  // count is set extend it.
  void setArgument0() { setArgument(0); }
  void setArgument1() { setArgument(1); }
  void setArgument2() { setArgument(2); }
  void setArgument3() { setArgument(3); }
  void setArgument4() { setArgument(4); }
  void setArgument5() { setArgument(5); }
  void setArgument6() { setArgument(6); }
  void setArgument7() { setArgument(7); }
  void setArgument8() { setArgument(8); }
  void setArgument9() { setArgument(9); }
  // The count becomes the digit (typed digits extend it); 0 only resets it.
  void setArgument(int digit)
  {
    count_ = qBound(0, digit, 9);
    if (count_ > 0)
      emit message(QStringLiteral("Argument: %1").arg(count_));
  }

  // Checks the whole text with the syntax checker: "No syntax errors
  // detected", or the error, with the caret put at its place.
  virtual void checkSyntax();

public:
  // The checker of the document's kind (not owned); null: none.
  void setSyntaxChecker(CodeSyntaxChecker *checker) { syntaxChecker_ = checker; }
  CodeSyntaxChecker *syntaxChecker() const { return syntaxChecker_; }
  virtual bool canCheckSyntax() const { return syntaxChecker_ != nullptr; }

public slots:
  // Plays the keystroke recording into this editor.
  virtual void playRecording();
  void insertFile();
  // The keep margins, shared by every editor: lines above and below (and
  // columns left and right of) the caret that scrolling keeps in view.
  void setMarginsEnabled(bool on) { marginsEnabled_ = on; }
  void setTopMargin(int lines) { topMargin_ = qMax(0, lines); }
  void setBottomMargin(int lines) { bottomMargin_ = qMax(0, lines); }
  void setLeftMargin(int columns) { leftMargin_ = qMax(0, columns); }
  void setRightMargin(int columns) { rightMargin_ = qMax(0, columns); }
  void matchDelimiter();
  void matchDelimiterExtend();
  // Selects the innermost brace block around the caret, braces included.
  void selectBlock();
  // The type-to-narrow popups over the file's methods and #include lines.
  void findMethod() { openMatchPopup(1); }
  void findInclude() { openMatchPopup(0); }
  // Mode 1 methods, mode 0 includes; nothing while keystrokes are recorded.
  virtual void openMatchPopup(int mode);
  // To the next or previous function; the IDE's editor knows them.
  virtual void findNextFunction() {}
  virtual void findPrevFunction() {}

signals:
  void message(const QString &text);
  void note(const QString &text);
  void error(const QString &text);
  void finished();
  void textCut(const QString &text);
  void textCopied(const QString &text);
  // The help command's keyword: the selection or the word at the caret.
  void help(const QString &keyword);
  // The bookmark toggle marked a line (fill 1 to 31) or cleared it (0).
  void bookmarkToggled(int line, int fill);

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void keyReleaseEvent(QKeyEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dragLeaveEvent(QDragLeaveEvent *event) override;
  void dropEvent(QDropEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  bool focusNextPrevChild(bool) override { return false; }

private:
  // The save dialog's loop: the chosen path, empty when cancelled.
  QString chooseSavePath();
  void commandBegun(const CodeBufferPosition &caret) override;
  bool saveUnderAnotherName() override { return saveAs(); }
  // The save clean-ups of the settings: trailing white space deleted, tabs
  // turned into spaces or spaces into tabs, each one undo step; the view
  // and the caret stay where they were.
  void aboutToWrite() override;
  void commandEnding(int pendingFlags, const CodeBufferPosition &caretBefore) override;
  // Scrolls sideways so that the caret is in view (keeping the left and
  // right margins clear when they are enabled).
  void followCaretAcross();
  void computeFontMetrics();
  void layoutScrollBars();
  void updateScrollRanges();
  void linesReloaded();
  void moveCaret(const CodeBufferPosition &p, bool extend, int flags = 0);
  void runFindDialog(bool replaceMode);
  void deleteForwardOnce();
  void pasteText(int code, const QString &text);
  void cutSelection(bool append);
  void copySelection(bool append);
  void lineCut(bool append);
  void lineCopy(bool append);
  void markedCut(bool append);
  void markedCopy(bool append);
  void extendSelectionToLines();
  QString markedLinesText(QList<int> *lines) const;
  void moveHorizontally(bool right, bool word, bool extend);
  void moveVertically(int lines, bool extend);
  void moveChunk(int lines);
  void moveToWindowLine(int line, bool extend);
  bool runMove(int code);
  CodeBufferPosition wordLeftEndTarget() const;
  void moveColumnNoWrap(bool right);
  QString displayText(int line) const;
  QString displayText(int line, bool marks) const;
  int columnX(int line, int column) const;
  void blink();
  void mateMatch();
  void handleKey(QKeyEvent *event);
  void paintBraceBoxes(QPainter &p, int line, int y);
  void paintWavyUnderline(QPainter &p, int x0, int x1, int y);
  QRect braceBox(const CodeBufferPosition &b) const;

  CodeEditDocument *document_;
  bool ownsDocument_;
  CodeEditCommands commands_;
  CodeEditSearch search_;
  CodeEditFindDialog *findDialog_ = nullptr;
  QPointer<QWidget> matchPopup_;
  QPointer<QWidget> textSizePopup_;
  static int cutAction_, copyAction_;
  static bool cutBlankLines_;
  static bool autoComment_, autoSurround_;
  int count_ = 0;
  // The count a counting command takes (1 when none) and clears.
  int takeCount();
  static ClipboardRing *clipboardRing_;
  QScrollBar *vbar_;
  QScrollBar *hbar_;
  QFrame *corner_;
  QFont font_;
  // Printing.
  PrintDescription print_;
  QFont printFonts_[4]; // plain, bold, italic, bold italic
  int printLineHeight_ = 1, printAscent_ = 0, linesPerPage_ = 1;
  QFont marginFont_;
  int topLine_ = 0;
  int leftColumn_ = 0;
  int visibleLines_ = 1;
  int lineHeight_ = 16;
  int ascent_ = 12;
  int charWidth_ = 8;
  QList<int> guideColumns_;
  int digitWidth_ = 6;
  QRawFont marginRawFont_;
  QRawFont textRawFont_;
  QVector<quint32> textGlyphs_;
  bool asciiGlyphs_ = false;
  QVector<quint32> digitGlyphs_;
  int marginAscent_ = 8;
  int marginDescent_ = 2;
  int tabSize_ = 4;
  bool viewWhitespace_ = false;
  CodeSyntaxChecker *syntaxChecker_ = nullptr;
  int lineNumberMode_ = 2;
  int iconWidth_ = 30;
  int foldWidth_ = 0;
  int longestLine_ = 0;
  int wantedColumn_ = -1;
  bool highlightCursorLine_ = true;
  bool overwrite_ = false;
  bool caretShown_ = true;
  bool mouseSelecting_ = false;
  // A mouse selection by characters (1), words (2) or lines (3), 0 with
  // none; the double click's word or line that always stays selected; the
  // timer that goes on extending (and so scrolling) while the button is
  // held past the window's edge.
  int mouseSelectionMode_ = 0;
  CodeEditSelection initialRange_;
  QTimer mouseTickTimer_;
  QPoint mousePoint_;
  bool mouseMoved_ = false;
  bool mouseTickDone_ = false;
  CodeBufferPosition lastTickPosition_;
  void startMouseSelection(int mode);
  void endMouseSelection();
  void mouseTick();
  QTimer blinkTimer_;
  bool caretInTopMargin_ = false;
  // The caret moved while the editor had no text area yet; and whether it
  // was ever painted (it has its size from its window's layout then).
  bool followAcrossPending_ = false;
  bool painted_ = false;
  bool caretInBottomMargin_ = false;
  LineColourer lineColourer_;
  bool rightPressTaken_ = false;
  LineDecorator lineDecorator_;
  MarginPainter marginPainter_;
  int executionLine_ = -1;
  bool diagnosticIcons_ = false;
  bool highlightBookmarkedLines_ = false;
  bool highlightBreakpointLines_ = false;
  QColor cursorLineColour_{0xee, 0xf3, 0xfb};
  QColor focusedExecutionColour_{0xbc, 0xff, 0xba};
  QColor unfocusedExecutionColour_{0xea, 0xff, 0xee};
  static bool dragDropEditing_;
  static int insertCaretStyle_, overwriteCaretStyle_;
  QRect caretRect_;
  bool draggingSelection_ = false;
  CodeBufferPosition dropOrigin_;
  static bool marginsEnabled_;
  static int topMargin_, bottomMargin_, leftMargin_, rightMargin_;
  bool braceActive_ = false;
  bool braceMisaligned_ = false;
  CodeBufferPosition braceFirst_, braceSecond_;
  CodeBufferPosition braceThird_{-1, -1}, braceFourth_{-1, -1};
  bool hbarShown_ = true, vbarShown_ = true;
  bool textSizeChanged_ = false;
  // The mouse cursor was hidden by typing: the next move shows it again.
  bool cursorHidden_ = false;
  static bool copyOnMouseSelect_, wheelAdjustsFontSize_, ibeamCursor_, hideCursorWhenTyping_;
  static bool deleteTrailingSpaceOnSave_;
  static int cleanupTabsOnSave_;
  static int antialiasThreshold_;
  // The pointer over the text: the I-beam or the arrow as the settings say.
  Qt::CursorShape textCursorShape() const;
};
