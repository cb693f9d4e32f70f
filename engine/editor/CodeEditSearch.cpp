#include "CodeEditSearch.h"

#include "CodeEditDocument.h"

CodeBufferPosition CodeEditSearch::documentEnd() const {
  const int n = document_->lineCount();
  return n == 0 ? CodeBufferPosition(0, 0) : CodeBufferPosition(n - 1, document_->buffer().lineLength(n - 1));
}

bool CodeEditSearch::find(CodeBufferPosition position, const QString &text, const FindParameters &params) {
  CodeEditDocument &doc = *document_;
  const CodeEditBuffer &buffer = doc.buffer();
  const bool backwards = params.flags & FindParameters::Backwards;
  const bool wrap = params.flags & FindParameters::Wrap;
  const bool status = params.flags & FindParameters::ShowStatus;
  doc.beginTransaction(0, 0);
  doc.endTransaction(CodeEditDocument::RepaintAll);

  int column = position.column;
  if (!(params.flags & FindParameters::ExactStart) && doc.hasSelection())
    column = doc.selection().first().column + (backwards ? -1 : 1);
  const int lineCount = buffer.lineCount();
  const int startLine = qMin(qMax(0, position.line), lineCount);
  if (status) report(Message, QStringLiteral("Ready"));

  findRegExp_ = makeFindRegExp(text, params);
  lastFindParameters() = params;
  findHighlight() = findRegExp_;

  int n = startLine;
  int c = column;
  bool wrapped = false;
  QString matched;
  int found = -1;
  for (;;) {
    if (c >= 0 && n < lineCount) {
      found = findRegExpMatch(findRegExp_, buffer.lineText(n), c, params, matched);
      if (found >= 0) break;
    }
    if (wrapped && n == startLine) {
      if (status) report(Error, QStringLiteral("Can't find '%1'").arg(text));
      return false;
    }
    if (backwards) {
      if (n > 0) {
        --n;
      } else {
        if (!wrap) return false;
        n = qMax(0, lineCount - 1);
        if (status) report(Note, QStringLiteral("Passed the start of file"));
        wrapped = true;
      }
      c = n < lineCount ? buffer.lineLength(n) : 0;
    } else {
      if (n >= lineCount) {
        if (!wrap) return false;
        n = 0;
        if (status) report(Note, QStringLiteral("Passed the end of file"));
        wrapped = true;
      } else {
        ++n;
      }
      c = 0;
    }
  }
  doc.setSelection(CodeBufferPosition(n, found), CodeBufferPosition(n, found + int(matched.size())));
  return true;
}

bool CodeEditSearch::replaceNext(const FindParameters &given) {
  CodeEditDocument &doc = *document_;
  FindParameters params = given;
  params.flags |= FindParameters::ShowStatus | FindParameters::Wrap;
  bool replaced = false;
  if (doc.hasSelection()) {
    const CodeEditSelection s = doc.selection();
    const CodeBufferPosition first = s.first(), last = s.last();
    // Only a selection that is itself a match (as the find left it) is replaced.
    FindRegExp rx = makeFindRegExp(params);
    if (first.line == last.line && !rx.isEmpty()) {
      const QString line = doc.buffer().lineText(first.line);
      const QString selected = line.mid(first.column, last.column - first.column);
      bool whole = true;
      if (params.flags & FindParameters::WholeWord) {
        if (first.column > 0 && isFindWordCharacter(line.at(first.column - 1))) whole = false;
        if (last.column < line.size() && isFindWordCharacter(line.at(last.column))) whole = false;
      }
      if (!selected.isEmpty() && whole && rx.exactMatch(selected)) {
        QString replacement = params.replaceText;
        if (params.flags & FindParameters::RegExp) expandCapturedTexts(rx, replacement);
        if (doc.checkEditable()) {
          doc.beginTransaction(0, CodeEditTransaction::Macro);
          doc.replaceText(first, selected, replacement);
          doc.clearSelection();
          doc.endTransaction(CodeEditDocument::RepaintAll);
          replaced = true;
        }
      }
    }
  }
  doc.beginTransaction(0, 0);
  find(doc.caret(), params.findText, params);
  doc.endTransaction(CodeEditDocument::RepaintAll);
  return replaced;
}

int CodeEditSearch::replaceAll(const FindParameters &params) {
  return replaceAll(params, CodeBufferPosition(0, 0), documentEnd(), false);
}

int CodeEditSearch::replaceAll(const FindParameters &params, CodeBufferPosition begin, CodeBufferPosition end,
                               bool inSelection) {
  CodeEditDocument &doc = *document_;
  FindRegExp rx = makeFindRegExp(params);
  if (rx.isEmpty()) return -1;
  if (end < begin) std::swap(begin, end);
  const bool wholeWord = params.flags & FindParameters::WholeWord;
  const bool regExp = params.flags & FindParameters::RegExp;
  // Asked once: a refusing document makes no replacement and says so.
  const bool editable = doc.checkEditable();
  int count = 0;
  doc.beginTransaction(0, CodeEditTransaction::Macro);
  int endColumn = end.column;
  int lastLine = qMin(end.line, doc.lineCount() - 1);
  for (int e = begin.line; editable && e <= lastLine; ++e) {
    int start = e == begin.line ? begin.column : 0;
    for (;;) {
      QString matched;
      const QString line = doc.buffer().lineText(e);
      const int column = findRegExpMatch(rx, line, start, true, wholeWord, matched);
      if (column < 0) break;
      if (e == end.line && (column > endColumn || column + matched.size() > endColumn)) break;
      QString replacement = params.replaceText;
      if (regExp) expandCapturedTexts(rx, replacement);
      doc.replaceText(CodeBufferPosition(e, column), matched, replacement);
      ++count;
      // The search goes on after the inserted text, which may hold line breaks.
      const int breaks = int(replacement.count(QLatin1Char('\n')));
      const int tail = breaks ? int(replacement.size() - replacement.lastIndexOf(QLatin1Char('\n')) - 1)
                              : column + int(replacement.size());
      if (e == end.line) endColumn = endColumn - (column + int(matched.size())) + tail;
      if (breaks) {
        if (e == end.line) end.line += breaks;
        lastLine += breaks;
        e += breaks;
      }
      start = tail;
    }
  }
  doc.endTransaction(inSelection ? CodeEditDocument::RepaintAll
                                 : CodeEditDocument::RepaintAll | CodeEditDocument::ClearSelection);
  QString text = count == 1 ? QStringLiteral("1 occurrence has been replaced.")
                            : QStringLiteral("%1 occurrences have been replaced.").arg(count);
  if (!editable) text += QStringLiteral(" The document is read-only.");
  report(Message, text);
  return count;
}

int CodeEditSearch::markAll(const FindParameters &params, int fill) {
  return markAll(params, CodeBufferPosition(0, 0), documentEnd(), fill);
}

int CodeEditSearch::markAll(const FindParameters &params, CodeBufferPosition begin, CodeBufferPosition end, int fill,
                            const std::function<void(int)> &onMark) {
  CodeEditDocument &doc = *document_;
  FindRegExp rx = makeFindRegExp(params);
  if (rx.isEmpty()) return -1;
  if (end < begin) std::swap(begin, end);
  const bool wholeWord = params.flags & FindParameters::WholeWord;
  int count = 0;
  doc.beginTransaction(0, 0);
  const int lastLine = qMin(end.line, doc.lineCount() - 1);
  for (int e = begin.line; e <= lastLine; ++e) {
    QString matched;
    const int column = findRegExpMatch(rx, doc.buffer().lineText(e), e == begin.line ? begin.column : 0, true,
                                       wholeWord, matched);
    if (column < 0) continue;
    if (e == end.line && column + matched.size() > end.column) continue;
    int flags = doc.buffer().lineFlags(e) & ~CodeEditBuffer::BookmarkColourMask;
    doc.buffer().setLineFlags(e, flags | CodeEditBuffer::Bookmarked | ((fill & 0x1F) << 16));
    if (onMark) onMark(e);
    ++count;
  }
  doc.endTransaction(CodeEditDocument::RepaintAll);
  report(Message, count == 1 ? QStringLiteral("1 occurrence has been marked.")
                             : QStringLiteral("%1 occurrences have been marked.").arg(count));
  return count;
}
