#pragma once
// The find, replace and mark commands of an editor, run on its document
// without any widget: the search step that selects the next (or previous)
// match, wrapping at the document's ends, replacing the selected match and
// moving on, replacing every match in a range as one undo step, and
// bookmarking every line of a range that holds a match.  Outcomes go out
// through a reporter as the editor's message, note and error texts.

#include "CodeBufferPosition.h"
#include "FindParameters.h"

#include <functional>

class CodeEditDocument;

class CodeEditSearch {
public:
  enum ReportKind { Message = 0, Note = 1, Error = 2 };
  typedef std::function<void(int kind, const QString &text)> Reporter;

  explicit CodeEditSearch(CodeEditDocument *document) : document_(document) {}

  void setReporter(Reporter reporter) { reporter_ = std::move(reporter); }
  // The pattern of this editor's latest find, whose match replaceNext uses.
  FindRegExp &findRegExp() { return findRegExp_; }

  // The search step: from the position (or next to the selection's start
  // unless ExactStart), line by line, wrapping with Wrap; selects the match
  // and puts the caret at its end.  Also sets the process-wide latest find.
  bool find(CodeBufferPosition position, const QString &text, const FindParameters &params);

  // Replaces the selection by the replacement (captured texts expanded with
  // RegExp) when it is a match of the request's pattern, then finds the next
  // occurrence.  A selection that does not match is left alone.  True when
  // a replacement was made.
  bool replaceNext(const FindParameters &params);

  // Replaces every match between begin and end as one undo step.  Returns
  // the number of replacements made; readOnly tells when the document
  // refused them.  An empty pattern does nothing and reports nothing (-1).
  int replaceAll(const FindParameters &params, CodeBufferPosition begin, CodeBufferPosition end, bool inSelection);
  // Over the whole document.
  int replaceAll(const FindParameters &params);

  // Bookmarks every line between begin and end holding a match (once per
  // line) with the fill number; the number of lines marked, -1 for an empty
  // pattern.  onMark is told each line marked.
  int markAll(const FindParameters &params, CodeBufferPosition begin, CodeBufferPosition end, int fill = 1,
              const std::function<void(int line)> &onMark = {});
  int markAll(const FindParameters &params, int fill = 1);

  // The end of the document as a range end.
  CodeBufferPosition documentEnd() const;

private:
  void report(int kind, const QString &text) {
    if (reporter_) reporter_(kind, text);
  }

  CodeEditDocument *document_;
  Reporter reporter_;
  FindRegExp findRegExp_;
};
