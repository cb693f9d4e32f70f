#include "CodeEditBuffer.h"

#include "CodeEditParser.h"

#include <QtGlobal>

#include <vector>

namespace {
std::vector<unsigned short> &outputStore() {
  static std::vector<unsigned short> store;
  return store;
}
// Zero-terminated copy of a line's text for the parser; null for an empty
// line, as the parser contract asks.
const unsigned short *terminated(const QString &text, std::vector<unsigned short> &scratch) {
  if (text.isEmpty()) return nullptr;
  scratch.assign(reinterpret_cast<const unsigned short *>(text.utf16()),
                 reinterpret_cast<const unsigned short *>(text.utf16()) + text.size());
  scratch.push_back(0);
  return scratch.data();
}
} // namespace

unsigned short *CodeEditBuffer::sharedOutput(int units) {
  auto &store = outputStore();
  if (int(store.size()) < units) store.resize(size_t(units));
  return store.data();
}

void CodeEditBuffer::setParser(CodeEditParser *parser) {
  parser_ = parser;
  parsePending_ = true;
}

CodeEditLine *CodeEditBuffer::line(int i) {
  if (i < 0 || i >= lineCount()) {
    current_ = 0;
    return nullptr;
  }
  current_ = i;
  return &lines_[size_t(i)];
}

CodeEditLine *CodeEditBuffer::peekLine(int i) {
  return (i < 0 || i >= lineCount()) ? nullptr : &lines_[size_t(i)];
}

const CodeEditLine *CodeEditBuffer::peekLine(int i) const {
  return (i < 0 || i >= lineCount()) ? nullptr : &lines_[size_t(i)];
}

QString CodeEditBuffer::lineText(int i) const {
  const CodeEditLine *l = peekLine(i);
  return l ? l->text : QString();
}

int CodeEditBuffer::lineLength(int i) const {
  const CodeEditLine *l = peekLine(i);
  return l ? int(l->text.size()) : 0;
}

int CodeEditBuffer::lineFlags(int i) const {
  const CodeEditLine *l = peekLine(i);
  return l ? l->flags : 0;
}

void CodeEditBuffer::setLineFlags(int i, int flags) {
  if (CodeEditLine *l = peekLine(i)) l->flags = flags;
}

void CodeEditBuffer::setLine(int i, const QString &text) {
  if (i == lineCount()) lines_.push_back(CodeEditLine());
  CodeEditLine *l = peekLine(i);
  if (!l) return;
  l->text = text;
  l->startState = -1;
  parsePending_ = true;
}

void CodeEditBuffer::appendLine(const QString &text) {
  CodeEditLine l;
  l.text = text;
  lines_.push_back(std::move(l));
}

CodeBufferPosition CodeEditBuffer::insert(CodeBufferPosition at, const QString &text) {
  parsePending_ = true;
  const QStringList segments = text.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
  const int n = int(segments.size());
  if (n == 1) {
    QString t = lineText(at.line);
    const int col = qBound(0, at.column, int(t.size()));
    t.insert(col, segments[0]);
    setLine(at.line, t);
    return CodeBufferPosition(at.line, col + int(segments[0].size()));
  }
  if (at.line >= lineCount()) {
    for (const QString &p : segments) {
      CodeEditLine l;
      l.text = p;
      lines_.push_back(std::move(l));
    }
    return CodeBufferPosition(lineCount() - 1, int(segments.last().size()));
  }
  CodeEditLine &cut = lines_[size_t(at.line)];
  const int col = qBound(0, at.column, int(cut.text.size()));
  const QString tail = cut.text.mid(col);
  cut.text = cut.text.left(col) + segments[0];
  cut.startState = -1;
  std::vector<CodeEditLine> fresh(size_t(n - 1));
  for (int k = 1; k < n; ++k) fresh[size_t(k - 1)].text = segments[k];
  fresh[size_t(n - 2)].text += tail;
  lines_.insert(lines_.begin() + at.line + 1, fresh.begin(), fresh.end());
  return CodeBufferPosition(at.line + n - 1, int(segments.last().size()));
}

void CodeEditBuffer::remove(CodeBufferPosition begin, CodeBufferPosition end) {
  if (end < begin) qWarning("ASSERT: \"%s\" in %s (%d)", "begin <= end", "tolmlib/CodeBuffer", 116);
  if (begin.line < 0 || begin.line >= lineCount()) {
    parsePending_ = true;
    return;
  }
  if (begin.line == end.line) {
    const QString t = lineText(begin.line);
    setLine(begin.line, t.left(qMax(0, begin.column)) + t.mid(qMax(0, end.column)));
  } else {
    const QString head = lineText(begin.line).left(qMax(0, begin.column));
    const QString tail = lineText(end.line).mid(qMax(0, end.column));
    setLine(begin.line, head + tail);
    const int from = begin.line + 1;
    const int to = qMin(end.line, lineCount() - 1);
    if (to >= from) lines_.erase(lines_.begin() + from, lines_.begin() + to + 1);
  }
  if (current_ >= lineCount()) current_ = 0;
  parsePending_ = true;
}

void CodeEditBuffer::remove(const CodeEditSelection &s) { remove(s.first(), s.last()); }

QString CodeEditBuffer::text(CodeBufferPosition begin, CodeBufferPosition end) const {
  if (end < begin) qWarning("ASSERT: \"%s\" in %s (%d)", "begin <= end", "tolmlib/CodeBuffer", 139);
  if (begin.line == end.line) {
    if (end.column <= begin.column) return QString(QLatin1String(""));
    return lineText(begin.line).mid(begin.column, end.column - begin.column);
  }
  QString r = lineText(begin.line).mid(qMax(0, begin.column));
  for (int i = begin.line + 1; i < end.line; ++i) {
    r += QLatin1Char('\n');
    r += lineText(i);
  }
  r += QLatin1Char('\n');
  r += lineText(end.line).left(qMax(0, end.column));
  return r;
}

QString CodeEditBuffer::text(const CodeEditSelection &s) const { return text(s.first(), s.last()); }

QString CodeEditBuffer::wholeText() const {
  qsizetype total = 0;
  for (const CodeEditLine &l : lines_) total += l.text.size() + 1;
  QString r;
  r.reserve(total);
  for (int i = 0; i < lineCount(); ++i) {
    if (i) r += QLatin1Char('\n');
    r += lines_[size_t(i)].text;
  }
  return r;
}

CodeEditLine *CodeEditBuffer::firstLine() {
  current_ = 0;
  return lines_.empty() ? nullptr : &lines_[0];
}

CodeEditLine *CodeEditBuffer::nextLine() {
  if (current_ + 1 >= lineCount()) {
    current_ = lineCount();
    return nullptr;
  }
  return &lines_[size_t(++current_)];
}

CodeEditLine *CodeEditBuffer::previousLine() {
  if (current_ <= 0 || lines_.empty()) return nullptr;
  if (current_ > lineCount()) current_ = lineCount();
  return &lines_[size_t(--current_)];
}

void CodeEditBuffer::clear() {
  lines_.clear();
  current_ = 0;
}

void CodeEditBuffer::reparse() {
  if (!parser_ || !parsePending_) return;
  parsePending_ = false;
  std::vector<unsigned short> scratch;
  int level = 0;
  int previousState = 0;
  const int count = lineCount();
  int i = 0;
  while (i < count) {
    CodeEditLine &l = lines_[size_t(i)];
    l.level = level;
    if (l.startState >= 0) {
      previousState = l.startState;
      // Keep the running level in step with the stored structure.
      ++i;
      int delta = 0;
      const int f = l.flags & StructureMask;
      if (f == BlockOpens) delta = 1;
      else if (f == BlockCloses) delta = -1;
      level = qMax(0, level + delta);
      continue;
    }
    int computed = 0;
    if (i > 0) {
      const CodeEditLine &p = lines_[size_t(i - 1)];
      parser_->setState(previousState);
      int d = 0;
      parser_->parse(terminated(p.text, scratch), sharedOutput(5 * int(p.text.size()) + 10), &d);
      computed = parser_->state();
    }
    while (i < count && computed != lines_[size_t(i)].startState) {
      CodeEditLine &r = lines_[size_t(i)];
      r.startState = computed;
      r.level = level;
      parser_->setState(computed);
      int delta = 0;
      parser_->parse(terminated(r.text, scratch), sharedOutput(5 * int(r.text.size()) + 10), &delta);
      r.flags &= ~StructureMask;
      if (delta < 0) r.flags |= BlockCloses;
      else if (delta > 0) r.flags |= BlockOpens;
      else if (level > 0) r.flags |= InsideBlock;
      level = qMax(0, level + delta);
      previousState = computed;
      computed = parser_->state();
      ++i;
    }
  }
}

const unsigned short *CodeEditBuffer::styledLine(int i) {
  CodeEditLine *l = peekLine(i);
  if (!l) return nullptr;
  reparse();
  const int n = int(l->text.size());
  unsigned short *out = sharedOutput(5 * n + 10);
  if (parser_) {
    std::vector<unsigned short> scratch;
    parser_->setState(qMax(0, l->startState));
    int d = 0;
    parser_->parse(terminated(l->text, scratch), out, &d);
  } else {
    for (int k = 0; k < n; ++k) out[k] = l->text.at(k).unicode();
    out[n] = 0;
  }
  return out;
}

CodeBufferPosition CodeEditBuffer::nextPosition(CodeBufferPosition p, bool wrap) const {
  p.column += 1;
  if (wrap && p.column > lineLength(p.line) && p.line + 1 < lineCount()) {
    p.line += 1;
    p.column = 0;
  }
  return p;
}

CodeBufferPosition CodeEditBuffer::previousPosition(CodeBufferPosition p, bool wrap) const {
  if (wrap && p.column == 0) {
    if (p.line > 0) {
      p.line -= 1;
      p.column = lineLength(p.line);
    }
    return p;
  }
  p.column -= 1;
  return p;
}
