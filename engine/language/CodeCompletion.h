#pragma once
// Code completion of C and C++ sources over the libclang bridge, without
// widgets: where a completion is asked for and what was typed, the request
// and its polling, and the suggestions, signatures and code templates that
// the editor's popup shows.

#include "Bookmark.h"
#include "ClangInterface.h"

#include <QList>
#include <QString>
#include <QStringList>

// One row of the suggestion list.
struct Suggestion
{
  QString insertionText;
  QString displayText;
  // The text that template insertion expands; "|" marks the caret.
  QString templateText;
  int replaceLength = 0;
  int trailingLength = 0;
  // The libclang cursor kind of the result (72 for code templates); the view
  // picks the icon from it.
  int cursorKind = 0;
};

// The chunk texts of a function signature and the parameter being written.
struct SignatureHint
{
  QStringList chunks;
  int currentParameter = -1;
};

// A code template of the GUI description.
struct CodeTemplate
{
  QString name;
  QString displayText;
  QString expansion;
};

struct CodeCompletionState
{
  QString typedWord;
  QList<Suggestion> suggestions;
  QList<SignatureHint> signatures;
  // The diagnostics of the caret's line (notes, warnings and errors).
  QList<Bookmark> diagnostics;
  bool isEmpty() const { return suggestions.isEmpty() && signatures.isEmpty() && diagnostics.isEmpty(); }
  void clear()
  {
    suggestions.clear();
    signatures.clear();
    diagnostics.clear();
  }
};

class CodeCompletion
{
public:
  // Where the caret of a line asks for completion.
  struct Context
  {
    bool wanted = false;
    bool memberAccess = false;
    QString typedWord;
    // The 1-based column libclang completes at: just after the character
    // before the word (past white space), or 1.
    int column = 1;
  };
  // caretColumn counts from 0.
  static Context context(const QString &lineText, int caretColumn);

  // The kind of icon a result gets: 0 default, 1 variable, 2 enumerator,
  // 3 function, 4 type, 5 keyword (and templates), 6 macro.
  static int iconKind(int cursorKind);

  // The shared completion translation unit: one for the whole program.
  static ClangTranslationUnit &sharedUnit();

  explicit CodeCompletion(ClangInterface *bridge) : bridge_(bridge) {}
  ClangInterface *bridge() const { return bridge_; }

  // Starts a request for the caret (0-based line and column) of a file.
  // False when nothing is requested: no completion is wanted there (the
  // state's lists are then empty), or the bridge is busy or absent.
  bool start(const QString &fileName, const QStringList &arguments, const QList<ClangUnsavedFile> &unsaved,
             const QString &lineText, int caretLine, int caretColumn, bool includeMacros, CodeCompletionState &state,
             bool *memberAccess = nullptr);
  // True while the answer is still outstanding.
  bool pending();
  // Releases the shared translation unit once its answer is read.
  void releaseUnit();

  // Rebuilds the state's lists from the bridge's results.  spaceBeforeParens
  // puts a blank before every "(".
  void collate(CodeCompletionState &state, bool memberAccess, bool spaceBeforeParens);
  // Adds the templates whose name (or, for templates without one, whose
  // expansion) the text before the caret ends with, from minCharacters on.
  static void addTemplates(CodeCompletionState &state, const QList<CodeTemplate> &templates,
                           const QString &beforeCaret, int minCharacters);
  // Sorted by display text in UTF-16 order.
  static void sort(QList<Suggestion> &suggestions);
  // The row to make current: the first whose display text holds the typed
  // word case-sensitively at the smallest position, else case-insensitively;
  // -1 for none.
  static int currentIndex(const QList<Suggestion> &sorted, const QString &typedWord);

private:
  ClangInterface *bridge_;
};
