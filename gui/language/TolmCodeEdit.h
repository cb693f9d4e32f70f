#pragma once
// The editor the IDE opens for source documents: a CodeEdit that colours
// its lines with the parser registered for the file's extension and the
// current colour scheme, completes C and C++ code and goes to definitions
// through the libclang bridge, shows breakpoints in its margin and formats
// sources with clang-format.

#include "ClangNavigator.h"
#include "CodeCompletion.h"
#include "CodeEdit.h"
#include "SourceFormatter.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QTimer>
#include <QVector>
#include <functional>

class CodeEditColourParser;
class EnvironmentSettings;
class QAction;
class QDialog;
class QMenu;

// Where the editor's margin finds and changes breakpoints: the debugger's
// breakpoint list, installed by the IDE.  Lines are 1-based.  States: -1
// unknown, 0 a code line without a breakpoint (while debugging), 1 no
// breakpoint, 2 enabled, 3 disabled, 4 a breakpoint the target can't hold.
class EditorBreakpoints {
public:
  virtual ~EditorBreakpoints() = default;
  virtual int breakpointState(const QString &path, int line, bool *trace) = 0;
  // Makes a breakpoint when the state is 2 and there is none; 1 removes it.
  virtual void setBreakpointState(const QString &path, int line, int state) = 0;
};

class TolmCodeEdit : public CodeEdit {
  Q_OBJECT
public:
  // kind: 0 source editor, 2 disassembly editor.
  explicit TolmCodeEdit(QWidget *parent = nullptr, int kind = 0);
  ~TolmCodeEdit() override;

  // Loads the file and chooses its parser by extension.
  bool loadFile(const Path &path);
  // Loading also asks for the lines the preprocessor skips.
  using CodeEdit::load;
  bool load(const Path &path, const QString &codecName) override;
  // The document's checker, else the project system's syntax check of the
  // file.
  bool canCheckSyntax() const override;
  void checkSyntax() override;
  // Chooses the parser for a file name (none: plain text), and the
  // language whose indentation and tab settings the editor follows.
  void chooseParser(const QString &fileName);

  // The languages of the document settings, in their order, and the
  // language of a file by the end of its name ("Default" for any other).
  static QStringList languageNames();
  static QString languageOf(const QString &path);
  // Defines the settings of every language ("Text Editor/Indent/" + the
  // language + "/Tab Size" and the rest) unless they are there already.
  static void defineLanguageSettings(EnvironmentSettings *settings);
  // Copies the settings of the document's language into the editor: tab
  // size, indentation (size, tabs, mode, braces, context lines).
  void applyDocumentProperties();
  QString language() const { return language_; }
  bool isAssembly() const { return assembly_; }
  void setParser(CodeEditColourParser *parser);
  CodeEditColourParser *parser() const { return parser_; }
  int editorKind() const { return kind_; }
  // Code completion works for C and C++ sources only.
  bool completionEnabled() const { return completionEnabled_; }
  // The editing commands 28 and 29 are this editor's as well.
  bool isCommandEnabled(int command) const override {
    return command == 28 || command == 29 || CodeEdit::isCommandEnabled(command);
  }

  // The colours of the 17 parser styles in the current colour scheme.
  static QColor styleColour(int style);
  // Takes the current scheme's background, text and selection colours.
  void applyColorScheme();
  // The colours of a line's display characters from the parser's marked-up
  // line: tabs take as many columns as the display text gives them.
  QVector<QRgb> lineColours(int line, const QString &displayText);
  // The misspelt words (display columns) and the band the parser marked.
  LineDecoration lineDecoration(int line, const QString &displayText);

  // What the IDE around the editor supplies; each has a plain default so
  // that an editor works on its own.
  struct Services {
    // The compile command line of a file (the file last): by default the
    // file alone.
    std::function<QStringList(const QString &path)> compileArguments;
    // The other sources of the file's project, searched for definitions.
    std::function<QList<ClangNavigator::ProjectSource>(const QString &path)> projectSources;
    // Opens a file at a 1-based line and column; by default the editor's
    // openFileRequested signal is all that happens.
    std::function<void(const QString &path, int line, int column)> openFile;
    // Remembers the caret's place as a waypoint before a jump (to a
    // definition, an included file, a function), so that going back
    // returns to it; by default nothing is remembered.
    std::function<void()> recordWaypoint;
    // Shows a URL in the external web browser (externalBrowserShowURL).
    std::function<void(const QString &url)> showURL;
    // The directory clang-format runs in (the project's); by default the
    // file's own.
    std::function<QString(const QString &path)> projectDirectory;
    // The main window's shared action of a name (tolm.xml), or null: the
    // editor then uses its own action of that name.
    std::function<QAction *(const QString &name)> sharedAction;
    // An included file as the project system finds it for the file's
    // node (directory: where a quoted name is looked up first, empty for
    // a name in angle brackets); empty when none.
    std::function<QString(const QString &path, const QString &directory, const QString &name)> findIncludeFile;
    // Go to definition found no definition in the translation units: the
    // source browser's list, when it is indexed, goes to the symbol's
    // entry (symbol text, USR); false when it has none.
    std::function<bool(const QString &symbol, const QString &usr)> definitionInIndex;
    // Nor a declaration: the source browser's turn (path, the symbol text,
    // its USR, the 0-based caret line and column); false when it has
    // none, and the editor says so.
    std::function<bool(const QString &path, const QString &symbol, const QString &usr, int line, int column)>
        definitionNotFound;
    // True while a debug session runs.
    std::function<bool()> debugging;
    // True while the debugged program stands at a break.
    std::function<bool()> stopped;
    // True while the main window has a current debugger.
    std::function<bool()> hasDebugger;
    // True when source control is active in the project explorer and its
    // current element is this file.
    std::function<bool(const QString &path)> sourceControlled;
    // The main window's tools menu, with the project node of the file as
    // the tools' context; null for none.
    std::function<QMenu *(const QString &path)> toolsMenu;
    // The main window's web searches, each running its query on the
    // current editor; empty for none.
    std::function<QList<QAction *>()> webSearchTools;
    // Whether the project system can check the syntax of the file (it is a
    // source of the loaded solution's build), and the check itself; unset,
    // only the document's own checker checks.
    std::function<bool(const QString &path)> projectCanCheckSyntax;
    std::function<void(const QString &path)> projectCheckSyntax;
    // Runs a modal dialog (by default its exec()).
    std::function<int(QDialog *dialog)> runDialog;
    // The debugger's windows take the word at the caret: command is the
    // editor's slot name ("quickWatch", "addToWatch", "removeFromWatch",
    // "editBreakpoint", "setExpressionBreakpoint", "locateMemory",
    // "locateDisassembly"), file the debug path, line 1-based.
    std::function<void(const QString &command, const QString &word, const QString &file, int line)> debugCommand;
    // With a solution loaded, the chooser of its projects that adds the
    // file at path to the chosen one ("&Add File to Project"); null without.
    std::function<QWidget *(const QString &path)> projectChooser;
    // Lists the references of the symbol of that USR (the references
    // window); unset, nothing is listed.
    std::function<void(const QString &name, const QString &usr)> findReferences;
    // The diagnostics (notes, warnings, errors) of a file's 0-based line,
    // which the suggestion popup lists above the suggestions; unset, none.
    std::function<QList<Bookmark>(const QString &path, int line)> lineDiagnostics;
    // While debugging: the tip of an expression's value in the file at the
    // 1-based line (rich text), empty for none; unset, no data tips.
    std::function<QString(const QString &path, int line, const QString &expression)> dataTip;
    // Opens a local file dropped on the editor in a text editor of the
    // editor's window group (the main window's openTextFile); unset, a
    // drop of files does nothing.
    std::function<void(TolmCodeEdit *editor, const QString &path)> openDroppedFile;
  };
  static Services &services();
  static void setBreakpoints(EditorBreakpoints *breakpoints);
  static EditorBreakpoints *breakpoints();

  // The breakpoint state of a 0-based line, cached in the line's flags
  // (bit 7 valid, bits 8 to 10 the state, bit 15 the trace flag) until the
  // states are forgotten.
  int breakpointState(int line, bool *trace = nullptr) override;
  virtual void setBreakpointState(int line, int state);
  // Target addresses: eight hexadecimal digits.
  int addressDigits() const override { return 8; }
  // Called when breakpoints change or debugging stops; line is 1-based.
  void forgetBreakpointStates();
  void forgetBreakpointState(int line);
  // The source file breakpoints refer to (the file's path unless set).
  QString path() const { return debugPath_.isEmpty() ? filePath().toString() : debugPath_; }
  void setPath(const QString &path) { debugPath_ = path; }
  // The 0-based lines with a breakpoint (states 2 to 4), in order.
  QList<int> breakpointLines();

  // Completion settings ("Text Editor/..." of the environment).
  struct CompletionSettings {
    bool suggestWhileTyping = true;
    bool preprocessorSuggestions = false;
    bool templateSuggestions = true;
    int templateCharacters = 2;
    bool spaceBeforeParens = false;
    QList<CodeTemplate> templates;
  };
  static CompletionSettings &completionSettings();

  // The formatting options ("Text Editor/Formatting/...") and the program
  // that formats sources (empty: SourceFormatter::defaultProgram).
  static SourceFormatter::Options &formattingOptions();
  static QString &formatterProgram();
  // The styles file of the installation, "bin/styles.xml", and its style
  // names in file order (none when it can't be read).
  static QString stylesFile();
  static QStringList formattingStyleNames();
  // The formatting options of the settings (or their defaults), by key.
  static SourceFormatter::Options formattingOptionsOf(const EnvironmentSettings &settings, bool defaults);
  // Sets every "Text Editor/Formatting/" setting from the named style of
  // the styles file, an option the style leaves out to its default; false
  // (settings unchanged) when the file or the style is missing.
  static bool applyFormattingStyle(EnvironmentSettings &settings, const QString &styleName);
  // Makes the stored scheme ("Text Editor/Color Scheme V4") the one every
  // code editor paints with.
  static void setColorScheme(const QStringList &stored);
  // The settings all code editors share: those of CodeEdit, completion,
  // the mini toolbar, the formatting options and the colour scheme.
  static void readSettings(const EnvironmentSettings &settings);
  // The URL a web query opens for the selection (or the word at the
  // caret): the template's "%1" replaced by the text, percent-encoded, so
  // that nothing in the text can change what the URL asks for.  Empty when
  // there is no text.
  QString queryURL(const QString &urlTemplate);

  const CodeCompletionState &completionState() const { return state_; }
  bool memberAccess() const { return memberAccess_; }
  bool completionRequested() const { return pollTimer_.isActive(); }
  // Puts the popup's current suggestion in place of the typed word.
  bool insertCurrentSuggestion();

  // The action of a name: the main window's, else the editor's own (the
  // editor's own are disabled when it has nothing to run for them).
  QAction *action(const QString &name);
  // A menu-text argument: trimmed, cut to 20 characters and "...", quoted.
  static QString menuArgument(const QString &text);
  // The menus; the caller owns them.
  QMenu *contextMenu(const QPoint &globalPosition);
  QMenu *marginMenu();
  QMenu *includeFilesMenu() const { return includeMenu_; }
  // The action of a mouse chord's setting ("Environment/Project Explorer/
  // <chord> Action"); none for "Default" and for chords without a setting.
  QAction *chordMenu(int chord) override;
  // The action name ("Paste", "Go To Definition" ...) the settings give a chord.
  static QString &chordActionName(int chord);
  void runChordAction(QAction *action, const QPoint &globalPosition) override;
  QMenu *functionsMenu() const { return functionsMenu_; }
  QMenu *bookmarksMenu() const { return bookmarksMenu_; }
  QMenu *breakpointsMenu() const { return breakpointsMenu_; }
  // The mini toolbar shown after a selection with the mouse.
  QWidget *miniToolbar() const { return hud_; }
  static bool &miniToolbarEnabled();

  // The bookmark colour popup of a line (Alt and a click in the margin):
  // the palette colours and "Clear"; the line becomes the bookmark line.
  QMenu *bookmarkColourMenu(int line);
  static int &bookmarkLine();
  // The "Option&s" submenu's own pieces: the text-size and tab-size
  // sliders, the formatting styles and the encodings.
  void addOptionsEntries(QMenu *options);

  // Lines the preprocessor skips (0-based, both ends inclusive), greyed out
  // while "Text Editor/Grey Out Skipped Code" is on.
  bool isLineSkipped(int line) const override;
  const QList<QPair<int, int>> &skippedRanges() const { return skippedRanges_; }

public slots:
  // The "Show Suggestions" command: completions at the caret, with the
  // members when the word follows an access.
  void showSuggestions();
  // Asks the libclang bridge for the skipped ranges of the editor's file
  // afresh (none while the setting is off), then repaints.
  void getSkippedRanges();
  // Lines came (delta > 0) or went at the line: the skipped ranges follow.
  void numberOfLinesChanged(int line, int delta);
  // The editor's text beside the file as it is on disk, in the file
  // difference dialog; neither changes.
  void compareToDisk();
  // The word at the caret to the debugger's windows, in the scope of the
  // caret's line.
  void quickWatch();
  void addToWatch();
  void removeFromWatch();
  // The shared "remove watch" command reaches the editor by this name.
  void deleteWatch() { removeFromWatch(); }
  void editBreakpoint();
  void setExpressionBreakpoint();
  // The memory window shows "&word", "sizeof word" long.
  void locateMemory();
  // The disassembly window shows the code of the caret's line.
  void locateDisassembly();
  void includeFilesMenuAboutToShow();
  void gotoFunctionMenuAboutToShow();
  void gotoBookmarkMenuAboutToShow();
  void gotoBreakpointMenuAboutToShow();
  void preview(int line);
  void toggleBreakpoint();
  void deleteAllBreakpoints();
  void clearAllBookmarks();
  void toggleBookmark();
  void setSyntaxHighlight(int id);
  // To the next or previous function definition of the file, as the index
  // reports them; "No next procedure" when there is none.
  void findNextFunction() override;
  void findPrevFunction() override;
  // The editor font at that point size.
  void setFontSize(int size);
  // The document's encoding: entry index of the plain encoding names.
  void setTextCodecByIndex(int index);
  // "Text Editor/FormattingStyle" := its choice at that index.
  void setFormatterStyle(int index);
  // The bookmark of the bookmark line: "Clear" removes it, a palette
  // colour's name sets it in that colour.
  void setBookmark(const QString &colour);
  void showMiniToolbar(const QPoint &globalPosition);
  void bold() { wrapInElement(QStringLiteral("b")); }
  void italic() { wrapInElement(QStringLiteral("i")); }
  void underline() { wrapInElement(QStringLiteral("u")); }
  void superscript() { wrapInElement(QStringLiteral("sup")); }
  void subscript() { wrapInElement(QStringLiteral("sub")); }
  void bulletList() { wrapInElement(QStringLiteral("ul")); }
  void numberedList() { wrapInElement(QStringLiteral("ol")); }
  void listItem() { wrapInElement(QStringLiteral("li")); }
  void heading1() { wrapInElement(QStringLiteral("h1")); }
  void heading2() { wrapInElement(QStringLiteral("h2")); }
  void heading3() { wrapInElement(QStringLiteral("h3")); }
  void heading4() { wrapInElement(QStringLiteral("h4")); }
  void heading5() { wrapInElement(QStringLiteral("h5")); }
  void heading6() { wrapInElement(QStringLiteral("h6")); }
  // "<hr/>" at the caret; a selection ends and its text stays.
  void horizontalLine();
  void findSuggestions();
  void pollCodeCompletion();
  void collateSuggestions();
  void presentSuggestions();
  bool includeFileInCodeCompletion() const { return completionEnabled_; }
  void goToDefinition();
  void goToDeclaration();
  // Hands the symbol at the caret to the references window; "Unrecognized
  // source element" when the index knows none there.
  void findReferences();
  void openIncludeFile(const QString &operand);
  // Formats the document, or the selected lines, with clang-format; the
  // text changes (one undo step) only when clang-format succeeded.
  bool sourceFormat();
  void executeQuery(const QString &urlTemplate);

  // The hover text for a point of the widget: the declaration of the
  // symbol there as libclang gives it; empty in the gutter, while
  // debugging, without libclang or with "Text Editor/Show Tooltip" off.
  QString symbolTipAt(const QPoint &point);
  // The word a data tip is asked for at a point of the text: the selection
  // when the point lies in a one-line selection, else the run of word
  // characters at the point; empty for none.
  QString dataTipWordAt(const QPoint &point) const;

signals:
  void openFileRequested(const QString &path, int line, int column);

protected:
  bool event(QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;
  // A drag of files (URLs) is taken here; its drop opens each file.
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dropEvent(QDropEvent *event) override;

private:
  void goTo(bool definition);
  void goToPlace(const QString &path, int line, int column);
  QList<ClangUnsavedFile> unsavedFilesSnapshot() const;
  void handUserKeywords();
  CodeEditColourParser *parser_ = nullptr;
  QStringList userKeywords_;
  int kind_ = 0;
  QString language_;
  QString languagePath_;
  bool assembly_ = false;
  bool completionEnabled_ = false;
  QTimer pollTimer_;
  CodeBufferPosition requestPosition_;
  CodeCompletionState state_;
  // False while a request made by typing that wants nothing closes the
  // popup: the line's diagnostics then stay out of it too; an explicit
  // request (the command, Ctrl+Space) shows them still.
  bool lineDiagnosticsWanted_ = true;
  bool explicitRequest_ = false;
  bool memberAccess_ = false;
  ClangInterface *requestBridge_ = nullptr;
  QString debugPath_;
  void wrapInElement(const QString &element);
  QString wordAtCaret(bool identifierOnly) const;
  void sendDebugCommand(const char *command, bool needsWord);
  void fillLineMenu(QMenu *menu, const QList<int> &lines, const QString &none, const QString &clearAction);
  // The "Tip" of a menu that a command (tolm.xml) also opens: its key.
  void addShortcutTip(QMenu *menu, const QString &command);
  // The source ranges libclang gives each diagnostic of the popup (by
  // line and column), empty where it gives none.
  QList<QList<CodeEditSelection>> diagnosticRanges(const QList<Bookmark> &diagnostics);
  QMenu *includeMenu_;
  QMenu *functionsMenu_;
  QMenu *bookmarksMenu_;
  QMenu *breakpointsMenu_;
  QWidget *hud_ = nullptr;
  QMap<QString, QAction *> ownActions_;
  int knownLineCount_ = 0;
  QList<QPair<int, int>> skippedRanges_;
  int settingConnection_ = -1;
  EnvironmentSettings *settings_ = nullptr;
};
