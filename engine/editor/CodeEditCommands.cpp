#include "CodeEditCommands.h"

#include "CodeEditDocument.h"
#include "XMLDocument.h"

#include <cstdio>

#include <QRegularExpression>

#include <algorithm>

namespace {
bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }
} // namespace

// ---- geometry -------------------------------------------------------------------------

int CodeEditCommands::visualColumn(const QString &text, int column, int tabSize) {
  const int ts = qMax(1, tabSize);
  int v = 0;
  const int n = qMin(column, int(text.size()));
  for (int i = 0; i < n; ++i) v = text.at(i) == QLatin1Char('\t') ? (v / ts + 1) * ts : v + 1;
  return v + qMax(0, column - n);
}

int CodeEditCommands::columnFromVisual(const QString &text, int visual, int tabSize) {
  const int ts = qMax(1, tabSize);
  int v = 0;
  for (int i = 0; i < text.size(); ++i) {
    if (v >= visual) return i;
    const int next = text.at(i) == QLatin1Char('\t') ? (v / ts + 1) * ts : v + 1;
    if (next > visual) return i;
    v = next;
  }
  return int(text.size()) + qMax(0, visual - v);
}

int CodeEditCommands::visualColumn(const CodeBufferPosition &p) const {
  return visualColumn(document_->buffer().lineText(p.line), p.column, settings_.tabSize);
}

int CodeEditCommands::columnFromVisual(int line, int visual) const {
  return columnFromVisual(document_->buffer().lineText(line), visual, settings_.tabSize);
}

int CodeEditCommands::lineIndentWidth(int line) const {
  if (line < 0 || line >= document_->lineCount()) return 0;
  return leadingWhitespaceWidth(document_->buffer().lineText(line), 0);
}

int CodeEditCommands::leadingWhitespaceWidth(const QString &text, int startColumn) const {
  const int ts = qMax(1, settings_.tabSize);
  int v = startColumn;
  for (QChar c : text) {
    if (c == QLatin1Char('\t')) v = (v / ts + 1) * ts;
    else if (c == QLatin1Char(' ')) ++v;
    else break;
  }
  return v - startColumn;
}

QString CodeEditCommands::indentString(bool useTabs, int width, int startColumn, int tabSize) {
  if (width <= 0) return QString();
  if (!useTabs) return QString(width, QLatin1Char(' '));
  const int ts = qMax(1, tabSize);
  QString out;
  const int r = startColumn % ts;
  if (width >= ts - r) {
    out += QLatin1Char('\t');
    width -= ts - r;
  }
  out += QString(width / ts, QLatin1Char('\t'));
  out += QString(width % ts, QLatin1Char(' '));
  return out;
}

void CodeEditCommands::selectionLineRange(int *first, int *end) const {
  if (!document_->hasSelection()) {
    *first = document_->caret().line;
    *end = *first + 1;
    return;
  }
  const CodeEditSelection s = document_->selection();
  *first = s.first().line;
  *end = s.last().column == 0 && s.last().line > s.first().line ? s.last().line : s.last().line + 1;
  *end = qMin(*end, document_->lineCount());
  if (*end <= *first) *end = *first + 1;
}

void CodeEditCommands::selectLineRange(int first, int end) {
  const int n = document_->lineCount();
  const CodeBufferPosition last =
      end < n ? CodeBufferPosition(end, 0) : CodeBufferPosition(n - 1, document_->buffer().lineLength(n - 1));
  document_->setSelection(CodeBufferPosition(first, 0), last);
}

bool CodeEditCommands::isWordCharacter(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

bool CodeEditCommands::selectWordAt(bool takeNext) {
  const CodeBufferPosition caret = document_->caret();
  const QString line = document_->buffer().lineText(caret.line);
  if (line.trimmed().isEmpty()) {
    document_->clearSelection();
    return false;
  }
  int i = qMin(caret.column, int(line.size()) - 1);
  if (takeNext && line.at(i).isSpace()) {
    int j = i;
    while (j < line.size() && line.at(j).isSpace()) ++j;
    if (j < line.size()) {
      i = j;
    } else {
      while (i > 0 && line.at(i).isSpace()) --i;
    }
  }
  if (isWordCharacter(line.at(i))) {
    int b = i, e = i;
    while (b > 0 && isWordCharacter(line.at(b - 1))) --b;
    while (e < line.size() && isWordCharacter(line.at(e))) ++e;
    document_->setSelection(CodeBufferPosition(caret.line, b), CodeBufferPosition(caret.line, e));
    return true;
  }
  if (takeNext && !line.at(i).isSpace()) {
    document_->setSelection(CodeBufferPosition(caret.line, i), CodeBufferPosition(caret.line, i + 1));
    return true;
  }
  document_->clearSelection();
  return false;
}

QString CodeEditCommands::selectionOrWordAtCaret() const {
  if (document_->hasSelection()) return document_->selectedText();
  const CodeBufferPosition caret = document_->caret();
  const QString line = document_->buffer().lineText(caret.line);
  int b = qMin(caret.column, int(line.size())), e = b;
  while (b > 0 && isWordCharacter(line.at(b - 1))) --b;
  while (e < line.size() && isWordCharacter(line.at(e))) ++e;
  return line.mid(b, e - b);
}

// ---- indentation ------------------------------------------------------------------------

void CodeEditCommands::insertIndentation(const CodeBufferPosition &p, int width) {
  if (width <= 0) return;
  const QString line = document_->buffer().lineText(p.line);
  const int column = qMin(p.column, int(line.size()));
  int d = column, e = column;
  while (d > 0 && isBlank(line.at(d - 1))) --d;
  while (e < line.size() && isBlank(line.at(e))) ++e;
  if (d == e) {
    document_->insertText(CodeBufferPosition(p.line, column), indentString(settings_.useTabs, width,
                                                                           visualColumn(line, column, settings_.tabSize)));
    return;
  }
  const int D = visualColumn(line, d, settings_.tabSize), E = visualColumn(line, e, settings_.tabSize);
  document_->deleteText(CodeBufferPosition(p.line, d), CodeBufferPosition(p.line, e));
  document_->insertText(CodeBufferPosition(p.line, d), indentString(settings_.useTabs, E + width - D, D));
}

void CodeEditCommands::fillVirtualSpace(const CodeBufferPosition &p) {
  const int length = document_->buffer().lineLength(p.line);
  if (p.column > length) insertIndentation(CodeBufferPosition(p.line, length), p.column - length);
}

void CodeEditCommands::indentLine(int line) {
  if (document_->buffer().lineText(line).trimmed().isEmpty()) return;
  document_->beginTransaction(CodeEditDocument::ClearSelection, 0);
  insertIndentation(CodeBufferPosition(line, 0), settings_.indentSize);
  document_->endTransaction(CodeEditDocument::ClearSelection);
}

void CodeEditCommands::outdentLine(int line) {
  document_->beginTransaction(CodeEditDocument::ClearSelection, 0);
  const CodeBufferPosition caret = document_->caret();
  const CodeBufferPosition remembered(caret.line, qMax(0, caret.column - settings_.indentSize));
  const int w = lineIndentWidth(line);
  document_->deleteText(CodeBufferPosition(line, 0), CodeBufferPosition(line, columnFromVisual(line, w)));
  insertIndentation(CodeBufferPosition(line, 0), w - qMin(w, settings_.indentSize));
  if (caret.line == line) document_->setCaret(remembered);
  else document_->setCaret(caret);
  document_->endTransaction(CodeEditDocument::ClearSelection);
}

void CodeEditCommands::stripLeadingWhitespace(int line) {
  const QString text = document_->buffer().lineText(line);
  int k = 0;
  while (k < text.size() && isBlank(text.at(k))) ++k;
  if (k) document_->deleteText(CodeBufferPosition(line, 0), CodeBufferPosition(line, k));
}

QString CodeEditCommands::retabbed(const QString &text, bool useTabs) const {
  QString copy = text;
  int i = 0;
  while (i < copy.size()) {
    if (!isBlank(copy.at(i))) {
      ++i;
      continue;
    }
    int e = i;
    while (e < copy.size() && isBlank(copy.at(e))) ++e;
    const int s = visualColumn(copy, i, settings_.tabSize);
    const int w = leadingWhitespaceWidth(copy.mid(i, e - i), s);
    const QString indent = indentString(useTabs, w, s);
    copy.replace(i, e - i, indent);
    i += int(indent.size());
  }
  return copy;
}

void CodeEditCommands::retabLine(int line, bool useTabs) {
  const QString text = document_->buffer().lineText(line);
  const QString copy = retabbed(text, useTabs);
  if (copy == text) return;
  document_->deleteText(CodeBufferPosition(line, 0), CodeBufferPosition(line, int(text.size())));
  document_->insertText(CodeBufferPosition(line, 0), copy);
}

void CodeEditCommands::enter(bool overwrite) {
  CodeEditDocument &d = *document_;
  if (!d.checkEditable()) return;
  d.beginTransaction(0, CodeEditTransaction::LineTyping);
  d.deleteSelection();
  const int line = d.caret().line;
  int indent = lineIndentWidth(line);
  const int v = visualColumn(d.caret());
  const bool keep = settings_.indentMode == CodeEditIndentSettings::KeepIndent;
  if (overwrite) {
    const int next = line + 1;
    if (next >= d.lineCount()) d.insertText(CodeBufferPosition(line, d.buffer().lineLength(line)), QStringLiteral("\n"));
    d.setCaret(next, keep ? columnFromVisual(next, indent) : 0);
    d.endTransaction(CodeEditDocument::RepaintAll);
    return;
  }
  const QString text = d.buffer().lineText(line);
  if (text.isEmpty()) indent = d.caret().column;
  if (d.caret().column > text.size()) d.setCaret(line, int(text.size()));
  d.insertText(d.caret(), QStringLiteral("\n"));
  if (keep) {
    const QString rest = d.buffer().lineText(d.caret().line);
    const int width = qMin(indent, v);
    if (!rest.isEmpty()) {
      insertIndentation(d.caret(), width);
    } else if (d.virtualSpace()) {
      d.setCaret(d.caret().line, indent);
    } else {
      // Without virtual space the caret cannot stand beyond the text: the
      // indentation is written.
      insertIndentation(d.caret(), indent);
    }
  }
  smartIndent(true);
  d.endTransaction(CodeEditDocument::RepaintAll);
}

void CodeEditCommands::smartIndent(bool force) {
  if (settings_.indentMode != CodeEditIndentSettings::SmartIndent) return;
  CodeEditDocument &d = *document_;
  const int c = d.caret().line;
  if (c < 0 || c >= d.lineCount()) return;
  enum { Statement = 1, Block = 2 };
  QList<int> markers; // above the base block marker
  int reference = -1, nReference = 0;
  bool reindent = force;
  bool inComment = false;
  static const char *const keywords[] = {"if", "else", "while", "do", "for", "switch"};
  for (int i = qMax(0, c - settings_.indentContext); i <= c; ++i) {
    const QString raw = d.buffer().lineText(i);
    if (i < c) {
      QString t = raw;
      const int slashes = int(t.indexOf(QLatin1String("//")));
      if (slashes >= 0) t.truncate(slashes);
      if (inComment) {
        const int close = int(t.indexOf(QLatin1String("*/")));
        if (close < 0) t.clear();
        else {
          t = t.mid(close + 2);
          inComment = false;
        }
      }
      for (;;) {
        const int open = int(t.indexOf(QLatin1String("/*")));
        if (open < 0) break;
        const int close = int(t.indexOf(QLatin1String("*/"), open + 2));
        if (close < 0) {
          t.truncate(open);
          inComment = true;
          break;
        }
        t.remove(open, close + 2 - open);
      }
      const bool opens = t.contains(QLatin1Char('{')), closes = t.contains(QLatin1Char('}'));
      const bool semicolon = t.contains(QLatin1Char(';'));
      if (!opens && !closes && !semicolon) {
        bool statement = false;
        for (const char *k : keywords) {
          const QString word = QString::fromLatin1(k);
          const int at = int(t.indexOf(word));
          if (at < 0) continue;
          const bool before = at == 0 || t.at(at - 1).isSpace();
          const int after = at + int(word.size());
          if (before && (after == t.size() || t.at(after).isSpace())) statement = true;
        }
        if (statement) markers << Statement;
        else {
          reference = i;
          nReference = int(markers.size());
        }
      } else if (semicolon && !opens && !closes) {
        while (!markers.isEmpty() && markers.last() == Statement) markers.removeLast();
        reference = i;
        nReference = int(markers.size());
      } else if (closes && !opens) {
        if (!markers.isEmpty()) markers.removeLast();
        while (!markers.isEmpty() && markers.last() == Statement) markers.removeLast();
      } else {
        if (!markers.isEmpty() && markers.last() == Statement) markers.last() = Block;
        else markers << Block;
      }
      continue;
    }
    static const QRegularExpression lone(QStringLiteral("^\\s*\\{\\s*$")), loneClose(QStringLiteral("^\\s*\\}\\s*$"));
    if (lone.match(raw).hasMatch()) {
      if (!force) reindent = d.caret().column == int(raw.indexOf(QLatin1Char('{'))) + 1;
      if (settings_.indentOpeningBrace) {
        if (!markers.isEmpty() && markers.last() == Block) markers << Block;
      } else if (!markers.isEmpty() && markers.last() == Statement) {
        markers.removeLast();
      }
    } else if (loneClose.match(raw).hasMatch()) {
      if (!force) reindent = d.caret().column == int(raw.indexOf(QLatin1Char('}'))) + 1;
      if (!settings_.indentClosingBrace && !markers.isEmpty()) markers.removeLast();
    }
  }
  if (!reindent) return;
  const int v = visualColumn(d.caret());
  const int q = lineIndentWidth(c);
  const int p = reference >= 0 ? lineIndentWidth(reference) : 0;
  const int w = p + settings_.indentSize * (int(markers.size()) - nReference);
  d.beginTransaction(0, 0);
  const int qColumn = columnFromVisual(c, q);
  if (qColumn > 0) d.deleteText(CodeBufferPosition(c, 0), CodeBufferPosition(c, qColumn));
  insertIndentation(CodeBufferPosition(c, 0), w);
  d.setCaret(c, columnFromVisual(c, qMax(0, v + (w - q))));
  d.endTransaction(CodeEditDocument::RepaintAll);
}

void CodeEditCommands::tab() {
  if (!document_->checkEditable()) return;
  if (document_->hasSelection()) {
    int first, end;
    selectionLineRange(&first, &end);
    document_->beginTransaction(0, CodeEditTransaction::Indent);
    for (int l = first; l < end; ++l)
      if (!document_->buffer().lineText(l).startsWith(QLatin1Char('#'))) indentLine(l);
    selectLineRange(first, end);
    document_->endTransaction(CodeEditDocument::RepaintAll);
    return;
  }
  document_->beginTransaction(0, CodeEditTransaction::Typing);
  const CodeBufferPosition caret = document_->caret();
  const int v = visualColumn(caret);
  fillVirtualSpace(caret);
  const int size = qMax(1, settings_.indentSize);
  insertIndentation(document_->caret(), size - v % size);
  document_->endTransaction(CodeEditDocument::RepaintAll);
}

void CodeEditCommands::backtab() {
  if (document_->hasSelection()) {
    if (!document_->checkEditable()) return;
    int first, end;
    selectionLineRange(&first, &end);
    document_->beginTransaction(0, CodeEditTransaction::Outdent);
    for (int l = first; l < end; ++l) outdentLine(l);
    selectLineRange(first, end);
    document_->endTransaction(CodeEditDocument::RepaintAll);
    return;
  }
  const CodeBufferPosition caret = document_->caret();
  const int v = visualColumn(caret);
  if (v < 1) return;
  const int size = qMax(1, settings_.indentSize);
  document_->setCaret(caret.line, columnFromVisual(caret.line, v - ((v - 1) % size) - 1));
}

void CodeEditCommands::lineIndent() {
  if (!document_->checkEditable()) return;
  document_->beginTransaction(CodeEditDocument::ClearSelection, CodeEditTransaction::Indent);
  const CodeBufferPosition caret = document_->caret();
  indentLine(caret.line);
  document_->setCaret(caret.line, caret.column + settings_.indentSize);
  document_->endTransaction(CodeEditDocument::RepaintAll);
}

void CodeEditCommands::lineOutdent() {
  if (!document_->checkEditable()) return;
  document_->beginTransaction(CodeEditDocument::ClearSelection, CodeEditTransaction::Outdent);
  outdentLine(document_->caret().line);
  document_->endTransaction(CodeEditDocument::RepaintAll);
}

void CodeEditCommands::tabify() {
  int first, end;
  selectionLineRange(&first, &end);
  if (document_->hasSelection()) end = document_->selection().last().line + 1;
  tabify(first, end - 1);
}

void CodeEditCommands::untabify() {
  int first, end;
  selectionLineRange(&first, &end);
  if (document_->hasSelection()) end = document_->selection().last().line + 1;
  untabify(first, end - 1);
}

void CodeEditCommands::tabify(int first, int last) {
  if (!document_->checkEditable()) return;
  const int v = visualColumn(document_->caret());
  const int line = document_->caret().line;
  document_->beginTransaction(CodeEditDocument::ClearSelection, CodeEditTransaction::Tabify);
  for (int l = qMax(0, first); l <= last && l < document_->lineCount(); ++l) retabLine(l, true);
  document_->setCaret(line, columnFromVisual(line, v));
  document_->endTransaction(CodeEditDocument::RepaintAll);
}

void CodeEditCommands::untabify(int first, int last) {
  if (!document_->checkEditable()) return;
  const int v = visualColumn(document_->caret());
  const int line = document_->caret().line;
  document_->beginTransaction(CodeEditDocument::ClearSelection, CodeEditTransaction::Untabify);
  for (int l = qMax(0, first); l <= last && l < document_->lineCount(); ++l) retabLine(l, false);
  document_->setCaret(line, columnFromVisual(line, v));
  document_->endTransaction(CodeEditDocument::RepaintAll);
}

// ---- block transforms ----------------------------------------------------------------------

void CodeEditCommands::replaceLines(int first, int end, const QStringList &lines) {
  const int last = end - 1;
  const QString old = document_->buffer().text(CodeBufferPosition(first, 0),
                                               CodeBufferPosition(last, document_->buffer().lineLength(last)));
  const QString now = lines.join(QLatin1Char('\n'));
  if (old == now) return;
  document_->deleteText(CodeBufferPosition(first, 0), CodeBufferPosition(last, document_->buffer().lineLength(last)));
  document_->insertText(CodeBufferPosition(first, 0), now);
}

void CodeEditCommands::sortLines(bool descending) {
  if (!document_->hasSelection() || !document_->checkEditable()) return;
  int first, end;
  selectionLineRange(&first, &end);
  QStringList lines;
  for (int l = first; l < end; ++l) lines << document_->buffer().lineText(l);
  // QString's operator< compares UTF-16 code units.
  std::stable_sort(lines.begin(), lines.end());
  if (descending) std::reverse(lines.begin(), lines.end());
  document_->beginTransaction(0, descending ? CodeEditTransaction::SortDescending : CodeEditTransaction::SortAscending);
  replaceLines(first, end, lines);
  selectLineRange(first, end);
  document_->endTransaction(CodeEditDocument::RepaintAll);
}

void CodeEditCommands::columnize() {
  if (!document_->hasSelection() || !document_->checkEditable()) return;
  int first, end;
  selectionLineRange(&first, &end);
  QList<QStringList> fields;
  QList<int> widths;
  for (int l = first; l < end; ++l) {
    const QStringList f = document_->buffer().lineText(l).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int k = 0; k < f.size(); ++k) {
      if (widths.size() <= k) widths << 0;
      widths[k] = qMax(widths[k], int(f[k].size()));
    }
    fields << f;
  }
  QStringList lines;
  for (const QStringList &f : fields) {
    QString line;
    for (int k = 0; k < f.size(); ++k) line += f[k].leftJustified(widths[k] + 1, QLatin1Char(' '));
    lines << line;
  }
  document_->beginTransaction(0, CodeEditTransaction::Align);
  replaceLines(first, end, lines);
  selectLineRange(first, end);
  document_->endTransaction(CodeEditDocument::RepaintAll);
}

QStringList CodeEditCommands::tidyTokens(const QString &line) {
  const QString t = line.simplified();
  QStringList tokens;
  QString token;
  for (int i = 0; i < t.size(); ++i) {
    const QChar c = t.at(i);
    if (c == QLatin1Char('/') && i + 1 < t.size() && t.at(i + 1) == QLatin1Char('/')) {
      // A comment runs to the end of the line; what precedes it stays its own token.
      if (!token.isEmpty()) tokens << token;
      tokens << t.mid(i);
      return tokens;
    }
    if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      token += c;
      for (++i; i < t.size(); ++i) {
        token += t.at(i);
        if (t.at(i) == QLatin1Char('\\') && i + 1 < t.size()) token += t.at(++i);
        else if (t.at(i) == c) break;
      }
      continue;
    }
    if (c == QLatin1Char(' ')) {
      if (!token.isEmpty()) tokens << token;
      token.clear();
      continue;
    }
    token += c;
  }
  if (!token.isEmpty()) tokens << token;
  return tokens;
}

void CodeEditCommands::columnTidy() {
  if (!document_->hasSelection() || !document_->checkEditable()) return;
  int first, end;
  selectionLineRange(&first, &end);
  QList<QStringList> rows;
  QList<int> widths;
  int lead = INT_MAX;
  for (int l = first; l < end; ++l) {
    const QString text = document_->buffer().lineText(l);
    const QStringList tokens = tidyTokens(text);
    if (!tokens.isEmpty()) {
      int k = 0;
      while (k < text.size() && text.at(k).isSpace()) ++k;
      lead = qMin(lead, k);
    }
    for (int k = 0; k < tokens.size(); ++k) {
      if (widths.size() <= k) widths << 0;
      widths[k] = qMax(widths[k], int(tokens[k].size()));
    }
    rows << tokens;
  }
  if (lead == INT_MAX) lead = 0;
  QStringList lines;
  for (const QStringList &tokens : rows) {
    QString line(lead, QLatin1Char(' '));
    for (int k = 0; k < tokens.size(); ++k) {
      if (k) line += QLatin1Char(' ');
      line += k + 1 < tokens.size() ? tokens[k].leftJustified(widths[k], QLatin1Char(' ')) : tokens[k];
    }
    lines << line;
  }
  document_->beginTransaction(0, CodeEditTransaction::Macro);
  replaceLines(first, end, lines);
  document_->clearSelection();
  document_->setCaret(qMin(end, document_->lineCount() - 1), 0);
  document_->endTransaction(CodeEditDocument::RepaintAll);
}

bool CodeEditCommands::canTidyDocument() const {
  if (!document_->hasPath()) return false;
  const QString name = document_->path().toString();
  return name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) ||
         name.endsWith(QLatin1String(".kqp"), Qt::CaseInsensitive);
}

void CodeEditCommands::tidyDocument() {
  if (!canTidyDocument() || !document_->checkEditable()) return;
  // Real text and comments are kept; only the layout between elements goes.
  XMLDocument xml(true);
  xml.keepWhitespaceText = false;
  const QByteArray text = document_->text().toUtf8();
  if (!xml.parse(text.constData())) return;
  // The writer writes to a stream; a temporary file carries the text back.
  FILE *out = std::tmpfile();
  if (!out) return;
  QByteArray written;
  if (xml.write(out, 2, 75) && std::fflush(out) == 0) {
    std::rewind(out);
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, out)) > 0) written.append(chunk, qsizetype(n));
  }
  std::fclose(out);
  if (written.isEmpty()) return;
  QString tidy = QString::fromUtf8(written);
  tidy.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  if (tidy.endsWith(QLatin1Char('\n'))) tidy.chop(1);
  if (tidy == document_->text()) return;
  const int last = document_->lineCount() - 1;
  document_->beginTransaction(0, CodeEditTransaction::Macro);
  document_->setSelection(CodeBufferPosition(0, 0), CodeBufferPosition(last, document_->buffer().lineLength(last)));
  document_->deleteSelection();
  document_->insertText(CodeBufferPosition(0, 0), tidy);
  document_->endTransaction(CodeEditDocument::RepaintAll);
}

void CodeEditCommands::alignLeft() {
  if (!document_->hasSelection() || !document_->checkEditable()) return;
  int first, end;
  selectionLineRange(&first, &end);
  int m = INT_MAX;
  for (int l = first; l < end; ++l) m = qMin(m, lineIndentWidth(l));
  document_->beginTransaction(0, CodeEditTransaction::Align);
  for (int l = first; l < end; ++l) {
    stripLeadingWhitespace(l);
    insertIndentation(CodeBufferPosition(l, 0), m);
  }
  selectLineRange(first, end);
  document_->endTransaction(CodeEditDocument::RepaintAll);
}

void CodeEditCommands::alignRight() {
  if (!document_->hasSelection() || !document_->checkEditable()) return;
  int first, end;
  selectionLineRange(&first, &end);
  document_->beginTransaction(0, CodeEditTransaction::Align);
  untabify(first, end - 1);
  int w = 0;
  for (int l = first; l < end; ++l) w = qMax(w, int(document_->buffer().lineLength(l)));
  for (int l = first; l < end; ++l) {
    stripLeadingWhitespace(l);
    insertIndentation(CodeBufferPosition(l, 0), w - document_->buffer().lineLength(l));
  }
  selectLineRange(first, end);
  document_->endTransaction(CodeEditDocument::RepaintAll);
}

void CodeEditCommands::center() {
  if (!document_->hasSelection() || !document_->checkEditable()) return;
  int first, end;
  selectionLineRange(&first, &end);
  document_->beginTransaction(0, CodeEditTransaction::Align);
  untabify(first, end - 1);
  int m = INT_MAX, w = 0;
  for (int l = first; l < end; ++l) {
    m = qMin(m, lineIndentWidth(l));
    w = qMax(w, int(document_->buffer().lineLength(l)));
  }
  for (int l = first; l < end; ++l) {
    stripLeadingWhitespace(l);
    insertIndentation(CodeBufferPosition(l, 0), (m + w - document_->buffer().lineLength(l)) / 2);
  }
  selectLineRange(first, end);
  document_->endTransaction(CodeEditDocument::RepaintAll);
}

void CodeEditCommands::convertCase(int mode, int kind) {
  if (!document_->checkEditable()) return;
  if (!document_->hasSelection() && !selectWordAt(true)) return;
  const CodeEditSelection s = document_->selection();
  const QString text = document_->selectedText();
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    if (mode == Upper) out += c.toUpper();
    else if (mode == Lower) out += c.toLower();
    else out += c == c.toUpper() ? c.toLower() : c.toUpper();
  }
  document_->beginTransaction(0, kind);
  if (out != text) {
    document_->deleteSelection();
    document_->insertText(document_->caret(), out);
  }
  document_->setSelection(s.anchor, s.caret);
  document_->endTransaction(CodeEditDocument::RepaintAll);
}

void CodeEditCommands::uppercase() { convertCase(Upper, CodeEditTransaction::MakeUppercase); }
void CodeEditCommands::lowercase() { convertCase(Lower, CodeEditTransaction::MakeLowercase); }
void CodeEditCommands::switchcase() { convertCase(Swap, CodeEditTransaction::SwitchCase); }

QString CodeEditCommands::toCamelCase(const QString &text) {
  QString out;
  bool pending = false;
  for (QChar c : text) {
    if (c == QLatin1Char('_')) {
      if (pending) out += c;
      pending = true;
    } else if (pending) {
      out += c.isLetter() ? c.toUpper() : c;
      pending = false;
    } else {
      out += c;
    }
  }
  if (pending) out += QLatin1Char('_');
  return out;
}

QString CodeEditCommands::toSplitCase(const QString &text) {
  QString out;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (i > 0 && c.isUpper() && text.at(i - 1).isLower()) {
      out += QLatin1Char('_');
      out += c.toLower();
    } else {
      out += c;
    }
  }
  return out;
}

void CodeEditCommands::camelcase() {
  if (!document_->checkEditable()) return;
  if (!document_->hasSelection() && !selectWordAt(true)) return;
  const QString text = document_->selectedText();
  document_->beginTransaction(0, CodeEditTransaction::Macro);
  document_->deleteSelection();
  document_->insertText(document_->caret(), toCamelCase(text));
  document_->endTransaction(CodeEditDocument::RepaintAll | CodeEditDocument::ClearSelection);
}

void CodeEditCommands::splitcase() {
  if (!document_->checkEditable()) return;
  if (!document_->hasSelection() && !selectWordAt(true)) return;
  const QString text = document_->selectedText();
  document_->beginTransaction(0, CodeEditTransaction::Macro);
  document_->deleteSelection();
  document_->insertText(document_->caret(), toSplitCase(text));
  document_->endTransaction(CodeEditDocument::RepaintAll | CodeEditDocument::ClearSelection);
}

void CodeEditCommands::commentSelection() {
  if (!document_->checkEditable()) return;
  const QString prefix = QStringLiteral("//");
  document_->beginTransaction(0, CodeEditTransaction::Comment);
  if (document_->hasSelection()) {
    int first, end;
    selectionLineRange(&first, &end);
    for (int l = first; l < end; ++l) document_->insertText(CodeBufferPosition(l, 0), prefix);
    selectLineRange(first, end);
  } else {
    const CodeBufferPosition caret = document_->caret();
    document_->insertText(CodeBufferPosition(caret.line, 0), prefix);
    document_->setCaret(caret.line, caret.column + 2);
  }
  document_->endTransaction(CodeEditDocument::RepaintAll);
}

void CodeEditCommands::uncommentSelection() {
  if (!document_->checkEditable()) return;
  const QString prefix = QStringLiteral("//");
  if (document_->hasSelection()) {
    int first, end;
    selectionLineRange(&first, &end);
    document_->beginTransaction(0, CodeEditTransaction::Uncomment);
    for (int l = first; l < end; ++l)
      if (document_->buffer().lineText(l).startsWith(prefix))
        document_->deleteText(CodeBufferPosition(l, 0), CodeBufferPosition(l, 2));
    selectLineRange(first, end);
    document_->endTransaction(CodeEditDocument::RepaintAll);
    return;
  }
  const CodeBufferPosition caret = document_->caret();
  if (!document_->buffer().lineText(caret.line).startsWith(prefix)) return;
  document_->beginTransaction(0, CodeEditTransaction::Uncomment);
  document_->deleteText(CodeBufferPosition(caret.line, 0), CodeBufferPosition(caret.line, 2));
  document_->setCaret(caret.line, caret.column < 3 ? 0 : caret.column - 2);
  document_->endTransaction(CodeEditDocument::RepaintAll);
}

void CodeEditCommands::swapCommentSelection() {
  int first, end;
  selectionLineRange(&first, &end);
  if (document_->buffer().lineText(first).trimmed().startsWith(QLatin1String("//"))) uncommentSelection();
  else commentSelection();
}

// ---- deletion and lines --------------------------------------------------------------------

void CodeEditCommands::deleteLine() {
  if (!document_->checkEditable()) return;
  const int line = document_->caret().line;
  document_->beginTransaction(0, CodeEditTransaction::Delete);
  selectLineRange(line, line + 1);
  document_->deleteSelection();
  document_->endTransaction(CodeEditDocument::RepaintAll);
}

void CodeEditCommands::deleteStartOfLine() {
  if (!document_->checkEditable()) return;
  const CodeBufferPosition caret = document_->caret();
  document_->beginTransaction(0, CodeEditTransaction::Delete);
  document_->setSelection(caret, CodeBufferPosition(caret.line, 0));
  document_->deleteSelection();
  document_->endTransaction(CodeEditDocument::RepaintAll);
}

void CodeEditCommands::deleteEndOfLine() {
  if (!document_->checkEditable()) return;
  const CodeBufferPosition caret = document_->caret();
  document_->beginTransaction(0, CodeEditTransaction::Delete);
  document_->setSelection(caret, CodeBufferPosition(caret.line, document_->buffer().lineLength(caret.line)));
  document_->deleteSelection();
  document_->endTransaction(CodeEditDocument::RepaintAll);
}

void CodeEditCommands::deleteTrailingWhitespace() {
  if (!document_->checkEditable()) return;
  const int v = visualColumn(document_->caret());
  const int caretLine = document_->caret().line;
  int first = 0, last = document_->lineCount() - 1;
  if (document_->hasSelection()) {
    first = document_->selection().first().line;
    last = document_->selection().last().line;
  }
  document_->beginTransaction(0, CodeEditTransaction::Delete);
  for (int l = first; l <= last; ++l) {
    const QString text = document_->buffer().lineText(l);
    int e = int(text.size());
    while (e > 0 && text.at(e - 1).isSpace()) --e;
    if (e < text.size()) document_->deleteText(CodeBufferPosition(l, e), CodeBufferPosition(l, int(text.size())));
  }
  document_->endTransaction(CodeEditDocument::ClearSelection | CodeEditDocument::RepaintAll);
  document_->setCaret(caretLine, columnFromVisual(caretLine, v));
}

void CodeEditCommands::joinLines(bool withSpace, int count) {
  if (!document_->checkEditable()) return;
  int n = qMax(1, count);
  if (document_->hasSelection()) {
    const CodeEditSelection s = document_->selection();
    n = s.last().line - s.first().line - (s.last().column == 0 ? 1 : 0);
    n = qMax(1, n);
  }
  document_->beginTransaction(0, CodeEditTransaction::Macro);
  for (int k = 0; k < n; ++k) {
    const CodeBufferPosition p = document_->hasSelection() ? document_->selection().first() : document_->caret();
    const int l = p.line;
    const QString text = document_->buffer().lineText(l);
    if (l + 1 < document_->lineCount()) {
      const QString next = document_->buffer().lineText(l + 1);
      int w = 0;
      while (w < next.size() && next.at(w).isSpace()) ++w;
      document_->setSelection(CodeBufferPosition(l, int(text.size())), CodeBufferPosition(l + 1, w));
      document_->deleteSelection();
    }
    if (withSpace && !text.isEmpty() && !text.at(text.size() - 1).isSpace())
      document_->insertText(CodeBufferPosition(l, int(text.size())), QStringLiteral(" "));
    document_->clearSelection();
    document_->setCaret(p);
  }
  document_->endTransaction(CodeEditDocument::RepaintAll);
}

void CodeEditCommands::duplicateLine() {
  if (!document_->checkEditable()) return;
  const CodeBufferPosition caret = document_->caret();
  document_->beginTransaction(CodeEditDocument::ClearSelection, CodeEditTransaction::Macro);
  document_->insertText(CodeBufferPosition(caret.line, 0), document_->buffer().lineText(caret.line) + QLatin1Char('\n'));
  document_->setCaret(caret.line + 1, caret.column);
  document_->endTransaction(CodeEditDocument::RepaintAll);
}

void CodeEditCommands::transposeLines() {
  if (!document_->checkEditable() || document_->lineCount() < 2) return;
  const int line = document_->caret().line;
  const int a = line == 0 ? 0 : line - 1;
  document_->beginTransaction(CodeEditDocument::ClearSelection, CodeEditTransaction::TransposeLines);
  replaceLines(a, a + 2, {document_->buffer().lineText(a + 1), document_->buffer().lineText(a)});
  document_->setCaret(line == 0 ? 1 : line, 0);
  document_->endTransaction(CodeEditDocument::RepaintAll);
}

void CodeEditCommands::insertLineAbove() {
  if (!document_->checkEditable()) return;
  document_->beginTransaction(0, CodeEditTransaction::Typing);
  document_->deleteSelection();
  const int line = document_->caret().line;
  document_->insertText(CodeBufferPosition(line, 0), QStringLiteral("\n"));
  document_->setCaret(line, 0);
  document_->endTransaction(CodeEditDocument::RepaintAll);
}

void CodeEditCommands::insertLineBelow() {
  if (!document_->checkEditable()) return;
  document_->beginTransaction(0, CodeEditTransaction::Typing);
  document_->deleteSelection();
  const int line = document_->caret().line;
  document_->insertText(CodeBufferPosition(line, document_->buffer().lineLength(line)), QStringLiteral("\n"));
  document_->endTransaction(CodeEditDocument::RepaintAll);
}

void CodeEditCommands::deleteSentence() {
  if (!document_->checkEditable()) return;
  const CodeBufferPosition caret = document_->caret();
  const int n = document_->lineCount();
  int stop = caret.line;
  while (stop < n && document_->buffer().lineText(stop).trimmed().isEmpty()) ++stop;
  while (stop < n && !document_->buffer().lineText(stop).trimmed().isEmpty()) ++stop;
  document_->beginTransaction(0, CodeEditTransaction::Delete);
  const CodeBufferPosition end =
      stop < n ? CodeBufferPosition(stop, 0) : CodeBufferPosition(n - 1, document_->buffer().lineLength(n - 1));
  if (caret < end) {
    document_->setSelection(caret, end);
    document_->deleteSelection();
  }
  document_->endTransaction(CodeEditDocument::RepaintAll);
}

void CodeEditCommands::transposeWords() {
  if (!document_->checkEditable()) return;
  CodeEditDocument &d = *document_;
  const CodeBufferPosition p0 = d.caret();
  auto charAt = [&](const CodeBufferPosition &p) {
    const QString t = d.buffer().lineText(p.line);
    return p.column < t.size() ? t.at(p.column) : QChar();
  };
  // The start of the word at (or before) the caret.
  CodeBufferPosition p = p0;
  while (!(p.line == 0 && p.column == 0) && !isWordCharacter(charAt(p))) p = d.buffer().previousPosition(p, true);
  if (!isWordCharacter(charAt(p))) return;
  while (p.column > 0 && isWordCharacter(d.buffer().lineText(p.line).at(p.column - 1))) --p.column;
  const CodeBufferPosition p1 = p;
  // The word A from there and the word B before it.
  const QString line = d.buffer().lineText(p1.line);
  int aEnd = p1.column;
  while (aEnd < line.size() && isWordCharacter(line.at(aEnd))) ++aEnd;
  const QString a = line.mid(p1.column, aEnd - p1.column);
  CodeBufferPosition q = p1;
  // Move back over the gap to the end of B.
  do {
    if (q.line == 0 && q.column == 0) return;
    q = d.buffer().previousPosition(q, true);
  } while (!isWordCharacter(charAt(q)));
  const QString bLine = d.buffer().lineText(q.line);
  int bStart = q.column;
  while (bStart > 0 && isWordCharacter(bLine.at(bStart - 1))) --bStart;
  const QString b = bLine.mid(bStart, q.column + 1 - bStart);
  const CodeBufferPosition bPos(q.line, bStart);
  d.beginTransaction(CodeEditDocument::ClearSelection, CodeEditTransaction::TransposeWords);
  // Later text first, so that the earlier position stays valid.
  d.replaceText(p1, a, b);
  d.replaceText(bPos, b, a);
  CodeBufferPosition after = p1;
  if (bPos.line == p1.line) after.column += int(a.size()) - int(b.size());
  // The caret ends before B in its new place.
  d.setCaret(after);
  d.endTransaction(CodeEditDocument::RepaintAll);
}

// ---- converting texts -------------------------------------------------------------------------

QString CodeEditCommands::makeString(const QString &text) {
  QString t = text;
  t.replace(QLatin1String("\\"), QLatin1String("\\\\"));
  t.replace(QLatin1String("\n"), QLatin1String("\\n"));
  t.replace(QLatin1String("\""), QLatin1String("\\\""));
  return QLatin1Char('"') + t + QLatin1Char('"');
}

QString CodeEditCommands::makeComment(const QString &text) {
  QString t = text;
  t.replace(QLatin1String("*/"), QLatin1String("**"));
  return QStringLiteral("/*") + t + QStringLiteral("*/");
}

QString CodeEditCommands::makeHTML(const QString &text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    switch (c.unicode()) {
    case '&': out += QLatin1String("&amp;"); break;
    case '>': out += QLatin1String("&gt;"); break;
    case '<': out += QLatin1String("&lt;"); break;
    case '"': out += QLatin1String("&quot;"); break;
    case '\'': out += QLatin1String("&apos;"); break;
    case 0xB7: out += QLatin1String("&middot;"); break;
    default: out += c;
    }
  }
  return out;
}

void CodeEditCommands::convertToString() {
  if (!document_->hasSelection() || !document_->checkEditable()) return;
  const QString text = makeString(document_->selectedText());
  document_->beginTransaction(0, CodeEditTransaction::Macro);
  document_->deleteSelection();
  document_->insertText(document_->caret(), text);
  document_->endTransaction(CodeEditDocument::RepaintAll | CodeEditDocument::ClearSelection);
}

void CodeEditCommands::convertToHTML() {
  if (!document_->hasSelection() || !document_->checkEditable()) return;
  const QString text = makeHTML(document_->selectedText());
  document_->beginTransaction(0, CodeEditTransaction::Macro);
  document_->deleteSelection();
  document_->insertText(document_->caret(), text);
  document_->endTransaction(CodeEditDocument::RepaintAll | CodeEditDocument::ClearSelection);
}

// ---- templates ---------------------------------------------------------------------------

bool CodeEditCommands::expandTemplate(const CodeTemplateEntry &entry, QString *status) {
  if (!document_->checkEditable()) return false;
  document_->beginTransaction(0, CodeEditTransaction::TemplateExpansion);
  const CodeBufferPosition caret = document_->caret();
  const int length = document_->buffer().lineLength(caret.line);
  const int c0 = qMax(0, caret.column - entry.before);
  const int c1 = qMin(length, caret.column + entry.after);
  if (c1 > c0) document_->deleteText(CodeBufferPosition(caret.line, c0), CodeBufferPosition(caret.line, c1));
  document_->setCaret(caret.line, c0);
  QStringList lines = entry.body.split(QLatin1Char('\n'));
  int markerLine = -1, markerColumn = -1;
  for (int i = 0; i < lines.size(); ++i) {
    const int h = int(lines[i].indexOf(QLatin1Char('|')));
    if (h >= 0) {
      markerLine = i;
      markerColumn = h;
      break;
    }
  }
  QString body = entry.body;
  body.remove(QLatin1Char('|'));
  const QString pad(c0, QLatin1Char(' '));
  const QString breakPad = QLatin1Char('\n') + pad;
  if (body.endsWith(QLatin1Char('\n'))) {
    body.chop(1);
    body.replace(QLatin1String("\n"), breakPad);
    body += QLatin1Char('\n');
  } else {
    body.replace(QLatin1String("\n"), breakPad);
  }
  document_->insertText(document_->caret(), body);
  document_->endTransaction(CodeEditDocument::RepaintAll);
  if (markerLine >= 0) document_->setCaret(caret.line + markerLine, c0 + markerColumn);
  if (status) *status = QStringLiteral("Expanded template '%1'").arg(entry.name);
  return markerLine >= 0 && body.endsWith(QLatin1String("()"));
}

void CodeEditCommands::surround(const QString &opening, const QString &closing) {
  if (!document_->checkEditable()) return;
  document_->beginTransaction(0, CodeEditTransaction::Macro);
  const CodeBufferPosition p = document_->caret();
  if (!document_->hasSelection()) selectWordAt(false);
  if (document_->hasSelection()) {
    const CodeBufferPosition s = document_->selection().first();
    CodeBufferPosition e = document_->selection().last();
    document_->insertText(s, opening);
    if (e.line == s.line) e.column += int(opening.size());
    document_->insertText(e, closing);
    document_->clearSelection();
    document_->setCaret(p.line, p.column + int(closing.size()));
  } else {
    document_->insertText(document_->caret(), opening);
    const CodeBufferPosition q = document_->caret();
    document_->insertText(q, closing);
    document_->setCaret(q);
  }
  document_->endTransaction(CodeEditDocument::RepaintAll | CodeEditDocument::ClearSelection);
}

void CodeEditCommands::cast(const QString &type) {
  if (!document_->checkEditable()) return;
  document_->beginTransaction(0, CodeEditTransaction::Macro);
  if (document_->hasSelection()) {
    const CodeBufferPosition s = document_->selection().first();
    CodeBufferPosition e = document_->selection().last();
    document_->insertText(s, QLatin1Char('(') + type + QStringLiteral(")("));
    if (e.line == s.line) e.column += int(type.size()) + 3;
    document_->insertText(e, QStringLiteral(")"));
  } else {
    document_->insertText(document_->caret(), type + QLatin1Char(' '));
  }
  document_->endTransaction(CodeEditDocument::RepaintAll | CodeEditDocument::ClearSelection);
}

// ---- bookmarks and jumps ---------------------------------------------------------------------

void CodeEditCommands::setLineBookmark(int line, int fill) {
  if (line < 0 || line >= document_->lineCount()) return;
  int flags = document_->buffer().lineFlags(line) & ~(CodeEditBuffer::Bookmarked | CodeEditBuffer::BookmarkColourMask);
  if (fill > 0) flags |= CodeEditBuffer::Bookmarked | ((fill & 0x1F) << 16);
  document_->buffer().setLineFlags(line, flags);
}

bool CodeEditCommands::isBookmarked(int line) const {
  return line >= 0 && line < document_->lineCount() && (document_->buffer().lineFlags(line) & CodeEditBuffer::Bookmarked);
}

int CodeEditCommands::nextBookmarkLine(int line, int step) const {
  for (int l = line; l >= 0 && l < document_->lineCount(); l += step)
    if (isBookmarked(l)) return l;
  return -1;
}

void CodeEditCommands::bookmarkToggle(int fill) {
  const int line = document_->caret().line;
  if (isBookmarked(line)) clearLineBookmark(line);
  else setLineBookmark(line, fill);
}

void CodeEditCommands::bookmarkNext() {
  int line = nextBookmarkLine(document_->caret().line + 1, 1);
  if (line < 0) line = nextBookmarkLine(0, 1);
  if (line < 0) return;
  document_->beginTransaction(CodeEditDocument::ClearSelection, 0);
  document_->setCaret(line, 0);
  document_->endTransaction(CodeEditDocument::RepaintAll);
}

void CodeEditCommands::bookmarkPrev() {
  int line = nextBookmarkLine(document_->caret().line - 1, -1);
  if (line < 0) line = nextBookmarkLine(document_->lineCount() - 1, -1);
  if (line < 0) return;
  document_->beginTransaction(CodeEditDocument::ClearSelection, 0);
  document_->setCaret(line, 0);
  document_->endTransaction(CodeEditDocument::RepaintAll);
}

void CodeEditCommands::bookmarkFirst() {
  const int line = nextBookmarkLine(0, 1);
  if (line >= 0) document_->setCaret(line, 0);
}

void CodeEditCommands::bookmarkLast() {
  const int line = nextBookmarkLine(document_->lineCount() - 1, -1);
  if (line >= 0) document_->setCaret(line, 0);
}

void CodeEditCommands::bookmarkClearAll() {
  document_->beginTransaction(0, 0);
  for (int l = 0; l < document_->lineCount(); ++l)
    document_->buffer().setLineFlags(l, document_->buffer().lineFlags(l) & ~CodeEditBuffer::Bookmarked);
  document_->endTransaction(CodeEditDocument::RepaintAll);
}

void CodeEditCommands::gotoLine(int line, int column) {
  document_->beginTransaction(CodeEditDocument::ClearSelection | CodeEditDocument::CentreJump, 0);
  document_->setCaret(qMax(0, line - 1), qMax(0, column - 1));
  if (column == -1) {
    const int l = document_->caret().line;
    const QString text = document_->buffer().lineText(l);
    int first = 0;
    while (first < text.size() && text.at(first).isSpace()) ++first;
    document_->setCaret(l, first);
  }
  document_->endTransaction(CodeEditDocument::RepaintAll);
}

void CodeEditCommands::gotoLine(int line, const QString &text, QString *highlight) {
  gotoLine(line, -1, text, highlight);
}

void CodeEditCommands::gotoLine(int line, int column, const QString &text, QString *highlight) {
  if (highlight) highlight->clear();
  if (text.isEmpty()) return gotoLine(line, column < 0 ? -1 : column + 1);
  if (column >= 0) {
    document_->beginTransaction(CodeEditDocument::ClearSelection | CodeEditDocument::CentreJump, 0);
    document_->setCaret(qMax(0, line - 1), column);
    document_->endTransaction(CodeEditDocument::RepaintAll);
    if (highlight) *highlight = text;
    return;
  }
  for (int l : {line - 1, line}) {
    if (l < 0 || l >= document_->lineCount()) continue;
    const int at = int(document_->buffer().lineText(l).indexOf(text));
    if (at < 0) continue;
    document_->beginTransaction(CodeEditDocument::ClearSelection | CodeEditDocument::CentreJump, 0);
    document_->setCaret(l, at);
    document_->endTransaction(CodeEditDocument::RepaintAll);
    if (highlight) *highlight = text;
    return;
  }
  gotoLine(line, -1);
}

void CodeEditCommands::gotoLineAndSelect(int line, const QString &text) {
  if (text.isEmpty()) return gotoLine(line, -1);
  for (int l : {line - 1, line}) {
    if (l < 0 || l >= document_->lineCount()) continue;
    const int at = int(document_->buffer().lineText(l).indexOf(text));
    if (at < 0) continue;
    document_->beginTransaction(CodeEditDocument::CentreJump, 0);
    document_->setSelection(CodeBufferPosition(l, at), CodeBufferPosition(l, at + int(text.size())));
    document_->endTransaction(CodeEditDocument::RepaintAll);
    return;
  }
  gotoLine(line, -1);
}
