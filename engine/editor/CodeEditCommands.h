#pragma once
// The editing commands on the text of one document, each one undo step:
// indenting and outdenting, tabs to spaces and back, sorting lines, letter
// case, comments, lining up and aligning lines, deleting and joining lines,
// the converting pastes, templates, surround and cast.  The editor widget
// binds them to keys and menus; they need no widget themselves.
//
// Columns are UTF-16 code units; display columns count a tab to the next
// multiple of the tab size and every other character as 1.

#include "CodeBufferPosition.h"

#include <QString>
#include <QStringList>

class CodeEditDocument;

struct CodeEditIndentSettings {
  enum IndentMode { NoIndent = 0, KeepIndent = 1, SmartIndent = 2 };
  int tabSize = 4;
  bool useTabs = false;
  int indentSize = 4;
  int indentMode = KeepIndent;
  bool indentOpeningBrace = false;
  bool indentClosingBrace = false;
  int indentContext = 25;
};

// A code template as the suggestion list or the template menu hands it over.
struct CodeTemplateEntry {
  QString key;
  QString name;
  QString body;
  int before = 0;
  int after = 0;
};

class CodeEditCommands {
public:
  explicit CodeEditCommands(CodeEditDocument *document) : document_(document) {}

  CodeEditIndentSettings &settings() { return settings_; }
  const CodeEditIndentSettings &settings() const { return settings_; }
  void setSettings(const CodeEditIndentSettings &s) { settings_ = s; }

  // Display geometry.
  static int visualColumn(const QString &text, int column, int tabSize);
  static int columnFromVisual(const QString &text, int visual, int tabSize);
  int visualColumn(const CodeBufferPosition &p) const;
  int columnFromVisual(int line, int visual) const;
  int lineIndentWidth(int line) const;
  int leadingWhitespaceWidth(const QString &text, int startColumn) const;
  static QString indentString(bool useTabs, int width, int startColumn, int tabSize);
  QString indentString(bool useTabs, int width, int startColumn) const {
    return indentString(useTabs, width, startColumn, settings_.tabSize);
  }
  // The lines a selection touches, [first, end): a selection ending in
  // column 0 leaves that line out; without a selection the caret line.
  void selectionLineRange(int *first, int *end) const;
  // The word characters: letters, digits and "_".
  static bool isWordCharacter(QChar c);
  // Selects the word at the caret (with takeNext the next non-blank
  // character when the caret stands on white space); false when nothing.
  bool selectWordAt(bool takeNext);
  QString selectionOrWordAtCaret() const;

  // Indentation and tabs.
  void insertIndentation(const CodeBufferPosition &p, int width);
  void fillVirtualSpace(const CodeBufferPosition &p);
  void indentLine(int line);
  void outdentLine(int line);
  void stripLeadingWhitespace(int line);
  void retabLine(int line, bool useTabs);
  // The text of a line after retabbing, as retabLine writes it.
  QString retabbed(const QString &text, bool useTabs) const;
  // Breaks the line at the caret and indents the new line by the indent
  // mode; in overwrite mode only moves to the next line.
  void enter(bool overwrite = false);
  // Smart mode: re-indents the caret line from the braces, semicolons and
  // control keywords of the lines above it (force: whatever the caret).
  void smartIndent(bool force);
  void tab();
  void backtab();
  void lineIndent();
  void lineOutdent();
  void tabify();
  void untabify();
  void tabify(int first, int last);
  void untabify(int first, int last);

  // Block transforms.
  void sortAscending() { sortLines(false); }
  void sortDescending() { sortLines(true); }
  void columnize();
  // Lines up the tokens of the selected lines in columns, keeping quoted
  // literals and "//" comments whole.
  void columnTidy();
  static QStringList tidyTokens(const QString &line);
  // Re-formats an XML document (".xml", ".kqp") with an indentation of 2
  // and lines of at most 75 characters; text that does not parse stays.
  bool canTidyDocument() const;
  void tidyDocument();
  void alignLeft();
  void alignRight();
  void center();
  void uppercase();
  void lowercase();
  void switchcase();
  void camelcase();
  void splitcase();
  static QString toCamelCase(const QString &text);
  static QString toSplitCase(const QString &text);
  void commentSelection();
  void uncommentSelection();
  void swapCommentSelection();

  // Deletion and lines.
  void deleteLine();
  void deleteStartOfLine();
  void deleteEndOfLine();
  void deleteTrailingWhitespace();
  void joinLines(bool withSpace, int count = 1);
  void duplicateLine();
  // Deletes from the caret to the start of the blank line ending the paragraph.
  void deleteSentence();
  // Swaps the word at the caret with the word before it.
  void transposeWords();
  void transposeLines();
  void insertLineAbove();
  void insertLineBelow();

  // Converting texts.
  static QString makeString(const QString &text);
  static QString makeComment(const QString &text);
  static QString makeHTML(const QString &text);
  void convertToString();
  void convertToHTML();

  // Line bookmarks: bit 0 of the line flags and a fill number 0 to 31 in
  // bits 16 to 20; a fill of 0 clears the bookmark.
  void setLineBookmark(int line, int fill);
  void clearLineBookmark(int line) { setLineBookmark(line, 0); }
  bool isBookmarked(int line) const;
  // The first line from line on, stepping by step, that holds a bookmark; -1.
  int nextBookmarkLine(int line, int step) const;
  void bookmarkToggle(int fill);
  void bookmarkNext();
  void bookmarkPrev();
  void bookmarkFirst();
  void bookmarkLast();
  void bookmarkClearAll();

  // Jumps to a line: line from 1, column from 1 (-1: the first non-blank).
  void gotoLine(int line, int column = -1);
  // The caret onto a text in the line (or the line below); the text to
  // highlight comes back in highlight (empty when it is not to change).
  void gotoLine(int line, const QString &text, QString *highlight);
  // With a column (from 0) the caret goes there; without one onto the text.
  void gotoLine(int line, int column, const QString &text, QString *highlight);
  void gotoLineAndSelect(int line, const QString &text);

  // Templates and wrapping.
  bool expandTemplate(const CodeTemplateEntry &entry, QString *status = nullptr);
  void surround(const QString &opening, const QString &closing);
  void cast(const QString &type);

private:
  enum CaseMode { Upper, Lower, Swap };
  void sortLines(bool descending);
  void convertCase(int mode, int kind);
  void replaceLines(int first, int end, const QStringList &lines);
  void selectLineRange(int first, int end);
  CodeEditDocument *document_;
  CodeEditIndentSettings settings_;
};
