#include "TextLogWidget.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include "FindParameters.h"

#include <QComboBox>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>

namespace {

const QChar Escape(0x1b);

QColor &sharedSelectionForeground() {
  static QColor colour(Qt::white);
  return colour;
}
QColor &sharedSelectionBackground() {
  static QColor colour(Qt::darkBlue);
  return colour;
}

bool isParameter(QChar c) { return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(';'); }

// The end of the ESC [ params final sequence at i (the index after its final
// character, or the text's end when it is cut short); -1 when i holds no
// such sequence.
int sequenceEnd(const QString &text, int i) {
  if (text.at(i) != Escape || i + 1 >= text.size() || text.at(i + 1) != QLatin1Char('['))
    return -1;
  int j = i + 2;
  while (j < text.size() && isParameter(text.at(j)))
    ++j;
  return j < text.size() ? j + 1 : int(text.size());
}

quint8 applyParameters(quint8 attributes, const QString &parameters) {
  const QStringList parts = parameters.split(QLatin1Char(';'));
  for (const QString &part : parts) {
    const int n = part.isEmpty() ? 0 : part.toInt();
    if (n == 0)
      attributes = TextLogWidget::DefaultAttributes;
    else if (n == 1)
      attributes |= 0x40;
    else if (n == 4)
      attributes |= 0x80;
    else if (n == 22)
      attributes &= ~0x40;
    else if (n == 24)
      attributes &= ~0x80;
    else if (n >= 30 && n <= 37)
      attributes = quint8((attributes & ~0x07) | (n - 30));
    else if (n >= 40 && n <= 47)
      attributes = quint8((attributes & ~0x38) | ((n - 40) << 3));
  }
  return attributes;
}

} // namespace

TextLogWidget::TextLogWidget(QWidget *parent) : QFrame(parent) {
  horizontalScrollBar_ = new QScrollBar(Qt::Horizontal, this);
  verticalScrollBar_ = new QScrollBar(Qt::Vertical, this);
  corner_ = new QFrame(this);
  horizontalScrollBar_->hide();
  verticalScrollBar_->hide();
  corner_->hide();
  horizontalScrollBar_->setFocusPolicy(Qt::NoFocus);
  verticalScrollBar_->setFocusPolicy(Qt::NoFocus);
  connect(verticalScrollBar_, &QScrollBar::valueChanged, this, &TextLogWidget::vScrollBarValueChanged);
  connect(horizontalScrollBar_, &QScrollBar::valueChanged, this, &TextLogWidget::hScrollBarValueChanged);
  connect(&blinkTimer_, &QTimer::timeout, this, &TextLogWidget::blinkCursor);
  connect(&mouseTimer_, &QTimer::timeout, this, &TextLogWidget::mouseTick);

  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  setFrameStyle(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::IBeamCursor);
  setAttribute(Qt::WA_OpaquePaintEvent);

  const QColor text = palette().color(QPalette::Text);
  const QColor base = palette().color(QPalette::Base);
  const QColor set0[8] = {text, QColor(205, 0, 0), QColor(0, 205, 0), QColor(205, 205, 0),
                          QColor(0, 0, 205), QColor(Qt::darkMagenta), QColor(Qt::darkCyan), base};
  const QColor set1[8] = {text, QColor(Qt::red), QColor(Qt::green), QColor(Qt::yellow),
                          QColor(Qt::blue), QColor(Qt::magenta), QColor(Qt::cyan), base};
  for (int i = 0; i < 8; ++i) {
    colours_[0][i] = set0[i];
    colours_[1][i] = set1[i];
  }
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  lines_.append(Line());
}

TextLogWidget::~TextLogWidget() {
  blinkTimer_.stop();
  mouseTimer_.stop();
}

// ---- text ---------------------------------------------------------------

void TextLogWidget::append(const QString &text) { appendLines(text.split(QLatin1Char('\n'))); }

void TextLogWidget::appendLines(const QStringList &pieces) {
  beginUpdate();
  for (int i = 0; i < pieces.size(); ++i) {
    if (i == 0)
      appendToLastLine(pieces.at(i));
    else
      newLine(pieces.at(i));
  }
  endUpdate(CursorToEnd | ((followOutput_ && atEnd_) ? CursorVisible : 0));
}

void TextLogWidget::newLine(const QString &text) {
  beginUpdate();
  Line line;
  if (!lines_.isEmpty())
    line.attributes = attributesAfter(lines_.last().text, lines_.last().attributes);
  lines_.append(line);
  appendToLastLine(text);
  endUpdate(ApplyLineLimit | LayoutScrollBars);
}

void TextLogWidget::appendToLastLine(const QString &text) {
  if (lines_.isEmpty())
    lines_.append(Line());
  lines_.last().text += text;
  processLastLine();
}

void TextLogWidget::processLastLine() {
  Line *line = &lines_.last();
  int i = 0;
  while (i < line->text.size()) {
    const QChar c = line->text.at(i);
    if (c == Escape && i + 3 < line->text.size() + 0 && line->text.at(i + 1) == QLatin1Char('[') &&
        (line->text.at(i + 2) == QLatin1Char('2') || line->text.at(i + 2) == QLatin1Char('1')) &&
        (line->text.at(i + 3) == QLatin1Char('K') || line->text.at(i + 3) == QLatin1Char('J'))) {
      const quint8 carried = attributesAfter(line->text.left(i), line->attributes);
      QString rest = line->text.mid(i + 4);
      if (line->text.at(i + 3) == QLatin1Char('J')) {
        lines_.clear();
        lines_.append(Line());
        topLine_ = leftColumn_ = 0;
        cursor_ = Position();
        selectionStart_ = selectionEnd_ = Position();
        longestLine_ = 0;
        atEnd_ = true;
        pendingUpdates_ |= LayoutScrollBars;
        line = &lines_.last();
      }
      line->attributes = carried;
      line->text = rest;
      i = 0;
      continue;
    }
    if (c == QChar(8)) {
      if (i > 0) {
        line->text.remove(i - 1, 2);
        --i;
      } else {
        line->text.remove(0, 1);
      }
      continue;
    }
    if (c == QChar(13) && i + 1 < line->text.size()) {
      line->attributes = attributesAfter(line->text.left(i), line->attributes);
      line->text.remove(0, i + 1);
      i = 0;
      continue;
    }
    ++i;
  }
  const int width = displayWidth(line->text, tabWidth_);
  if (width >= longestLine_) {
    longestLine_ = width + 1;
    pendingUpdates_ |= LayoutScrollBars;
  }
}

void TextLogWidget::setLastLineText(const QString &text) {
  beginUpdate();
  lines_.last().text = text;
  const int width = displayWidth(text, tabWidth_);
  if (width >= longestLine_)
    longestLine_ = width + 1;
  endUpdate(LayoutScrollBars);
}

void TextLogWidget::removeLastLines(int count) {
  beginUpdate();
  for (int i = 0; i < count && !lines_.isEmpty(); ++i)
    lines_.removeLast();
  newLine(QString());
  endUpdate(CursorToEnd | MeasureLines | LayoutScrollBars);
}

void TextLogWidget::eraseBack(int count, bool countNewlines) {
  beginUpdate();
  while (count > 0) {
    Line &last = lines_.last();
    if (last.text.size() >= count) {
      last.text.chop(count);
      break;
    }
    if (lines_.size() <= 1) {
      last.text.clear();
      break;
    }
    count -= int(last.text.size()) + (countNewlines ? 1 : 0);
    lines_.removeLast();
  }
  endUpdate(CursorToEnd | MeasureLines | LayoutScrollBars);
}

void TextLogWidget::clearCurrentLine() {
  beginUpdate();
  lines_.last().text.clear();
  endUpdate(CursorToEnd | MeasureLines);
}

void TextLogWidget::clear() {
  beginUpdate();
  lines_.clear();
  cursor_ = Position();
  topLine_ = leftColumn_ = longestLine_ = 0;
  selectionStart_ = selectionEnd_ = Position();
  atEnd_ = true;
  lines_.append(Line());
  endUpdate(LayoutScrollBars | ClearSelection);
}

QString TextLogWidget::text() const {
  QStringList all;
  all.reserve(lines_.size());
  for (const Line &l : lines_)
    all.append(l.text);
  return all.join(QLatin1Char('\n'));
}

QString TextLogWidget::line(int index) const {
  return index >= 0 && index < lines_.size() ? lines_.at(index).text : QString();
}

quint8 TextLogWidget::lineAttributes(int index) const {
  return index >= 0 && index < lines_.size() ? lines_.at(index).attributes : DefaultAttributes;
}

// ---- settings -------------------------------------------------------------

void TextLogWidget::setLineLimit(int limit) {
  lineLimit_ = std::max(0, limit);
  beginUpdate();
  endUpdate(ApplyLineLimit | LayoutScrollBars);
}

void TextLogWidget::setColor(int index, int set, const QColor &colour) {
  if (index < 0 || index > 7 || set < 0 || set > 1)
    return;
  colours_[set][index] = colour;
  update();
}

QColor TextLogWidget::colour(int index, int set) const {
  if (index < 0 || index > 7)
    index = 0;
  return colours_[set == 1 ? 1 : 0][index];
}

void TextLogWidget::setCursorStyle(int style) {
  cursorStyle_ = style;
  update();
}

void TextLogWidget::setAlwaysHorizontalScrollBar(bool on) {
  alwaysHorizontalScrollBar_ = on;
  layoutScrollBars();
}

void TextLogWidget::setAlwaysVerticalScrollBar(bool on) {
  alwaysVerticalScrollBar_ = on;
  layoutScrollBars();
}

QColor TextLogWidget::selectionForeground() const { return sharedSelectionForeground(); }
QColor TextLogWidget::selectionBackground() const { return sharedSelectionBackground(); }

void TextLogWidget::setSelectionColours(const QColor &foreground, const QColor &background) {
  sharedSelectionForeground() = foreground;
  sharedSelectionBackground() = background;
  for (QWidget *w : QApplication::allWidgets())
    if (qobject_cast<TextLogWidget *>(w))
      w->update();
}

bool TextLogWidget::showSelection() const {
  QWidget *focus = QApplication::focusWidget();
  return focus && (focus == this || isAncestorOf(focus));
}

// ---- updates ----------------------------------------------------------------

void TextLogWidget::beginUpdate() { ++updateDepth_; }

void TextLogWidget::endUpdate(int flags) {
  pendingUpdates_ |= flags;
  if (--updateDepth_ > 0)
    return;
  updateDepth_ = 0;
  int pending = pendingUpdates_;
  pendingUpdates_ = 0;
  if ((pending & ApplyLineLimit) && lineLimit_ > 0 && lines_.size() > lineLimit_) {
    const int removed = int(lines_.size()) - lineLimit_;
    bool widest = false;
    for (int i = 0; i < removed; ++i)
      if (displayWidth(lines_.at(i).text, tabWidth_) + 1 >= longestLine_)
        widest = true;
    lines_.erase(lines_.begin(), lines_.begin() + removed);
    auto shift = [removed](Position &p) {
      p.line -= removed;
      if (p.line < 0)
        p = Position();
    };
    shift(selectionStart_);
    shift(selectionEnd_);
    topLine_ = std::max(0, topLine_ - removed);
    if (widest)
      pending |= MeasureLines;
    pending |= CursorToEnd | LayoutScrollBars;
  }
  if (pending & CursorToEnd)
    cursor_ = Position{int(lines_.size()) - 1, int(lines_.last().text.size())};
  if (pending & ClearSelection)
    selectionStart_ = selectionEnd_ = Position();
  if (pending & MeasureLines)
    measureAll();
  if (pending & LayoutScrollBars)
    layoutScrollBars();
  if (pending & CursorVisible)
    ensureCursorVisible();
  if (pending & RepaintNow)
    repaint();
  else
    update();
}

void TextLogWidget::measureAll() {
  int widest = 0;
  for (const Line &l : lines_)
    widest = std::max(widest, displayWidth(l.text, tabWidth_));
  longestLine_ = widest + 1;
}

// ---- columns and runs -------------------------------------------------------

int TextLogWidget::displayWidth(const QString &text, int tabWidth) {
  int column = 0;
  for (int i = 0; i < text.size();) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('\t')) {
      column = (column / tabWidth + 1) * tabWidth;
      ++i;
    } else if (int end = sequenceEnd(text, i); end >= 0) {
      i = end;
    } else {
      if (c != QChar(13))
        ++column;
      ++i;
    }
  }
  return column;
}

int TextLogWidget::characterAt(const QString &text, int wanted, int tabWidth) {
  int column = 0;
  int i = 0;
  while (i < text.size() && column < wanted) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('\t')) {
      column = (column / tabWidth + 1) * tabWidth;
      ++i;
    } else if (int end = sequenceEnd(text, i); end >= 0) {
      i = end;
    } else {
      if (c != QChar(13))
        ++column;
      ++i;
    }
  }
  return i;
}

QString TextLogWidget::stripEscapes(const QString &text) {
  QString out;
  out.reserve(text.size());
  for (int i = 0; i < text.size();) {
    if (int end = sequenceEnd(text, i); end >= 0) {
      i = end;
    } else {
      out.append(text.at(i));
      ++i;
    }
  }
  return out;
}

quint8 TextLogWidget::attributesAfter(const QString &text, quint8 start) {
  quint8 attributes = start;
  for (int i = 0; i < text.size(); ++i) {
    const int end = sequenceEnd(text, i);
    if (end < 0)
      continue;
    if (end - 1 >= i + 2 && text.at(end - 1) == QLatin1Char('m'))
      attributes = applyParameters(attributes, text.mid(i + 2, end - i - 3));
    i = end - 1;
  }
  return attributes;
}

QList<TextLogWidget::Run> TextLogWidget::lineRuns(int index) const {
  QList<Run> runs;
  if (index < 0 || index >= lines_.size())
    return runs;
  const QString &t = lines_.at(index).text;
  quint8 attributes = lines_.at(index).attributes;
  Run run{QString(), attributes, 0};
  int column = 0;
  auto flush = [&] {
    if (!run.text.isEmpty())
      runs.append(run);
    run = Run{QString(), attributes, column};
  };
  for (int i = 0; i < t.size();) {
    const QChar c = t.at(i);
    if (c == QLatin1Char('\t')) {
      const int next = (column / tabWidth_ + 1) * tabWidth_;
      run.text += QString(next - column, QLatin1Char(' '));
      column = next;
      ++i;
    } else if (int end = sequenceEnd(t, i); end >= 0) {
      if (end - 1 >= i + 2 && t.at(end - 1) == QLatin1Char('m')) {
        const quint8 next = applyParameters(attributes, t.mid(i + 2, end - i - 3));
        if (next != attributes) {
          attributes = next;
          flush();
        }
      }
      i = end;
    } else {
      if (c != QChar(13)) {
        run.text += c;
        ++column;
      }
      ++i;
    }
  }
  if (!run.text.isEmpty())
    runs.append(run);
  return runs;
}

void appendForeground(TextLogWidget *log, int index) {
  if (index >= 0 && index <= 7)
    log->append(QStringLiteral("\033[%1m").arg(30 + index));
}

void appendBackground(TextLogWidget *log, int index) {
  if (index >= 0 && index <= 7)
    log->append(QStringLiteral("\033[%1m").arg(40 + index));
}

void appendBold(TextLogWidget *log, bool on) { log->append(on ? QStringLiteral("\033[1m") : QStringLiteral("\033[22m")); }

void appendUnderline(TextLogWidget *log, bool on) {
  log->append(on ? QStringLiteral("\033[4m") : QStringLiteral("\033[24m"));
}

// ---- selection, copy, paste, find -------------------------------------------

QString TextLogWidget::selectedText() const {
  if (!hasSelection())
    return QString();
  Position a = std::min(selectionStart_, selectionEnd_);
  Position b = std::max(selectionStart_, selectionEnd_);
  QStringList parts;
  for (int l = a.line; l <= b.line && l < lines_.size(); ++l) {
    const QString &t = lines_.at(l).text;
    const int from = l == a.line ? std::min(a.column, int(t.size())) : 0;
    const int to = l == b.line ? std::min(b.column, int(t.size())) : int(t.size());
    parts.append(t.mid(from, std::max(0, to - from)));
  }
  QString result = parts.join(QLatin1Char('\n'));
  return copyEscapes_ ? result : stripEscapes(result);
}

void TextLogWidget::copy() {
  if (hasSelection())
    QApplication::clipboard()->setText(selectedText());
}

void TextLogWidget::selectAll() {
  setSelection(Position(), Position{int(lines_.size()) - 1, int(lines_.last().text.size())});
}

void TextLogWidget::paste() {
  if (pasteEnabled_)
    insertText(QApplication::clipboard()->text());
}

void TextLogWidget::insertText(const QString &text) { append(text); }

void TextLogWidget::setSelection(const Position &start, const Position &end) {
  selectionStart_ = start;
  selectionEnd_ = end;
  emit selectionChanged();
  update();
}

void TextLogWidget::selectLine(int line) {
  if (line < 0 || line >= lines_.size())
    return;
  setContentsCenterLine(line);
  setSelection(Position{line, 0}, line + 1 < lines_.size() ? Position{line + 1, 0}
                                                           : Position{line, int(lines_.at(line).text.size())});
}

bool TextLogWidget::findNext(const QString &what, bool forward, bool caseSensitive) {
  if (what.isEmpty())
    return false;
  FindRegExp pattern = makeFindRegExp(what, false, caseSensitive);
  return findNext(pattern, forward, false);
}

bool TextLogWidget::findNext(FindRegExp &pattern, bool forward, bool wholeWord) {
  if (!pattern.isValid() || lines_.isEmpty())
    return false;
  Position from = hasSelection() ? (forward ? std::max(selectionStart_, selectionEnd_)
                                            : std::min(selectionStart_, selectionEnd_))
                                 : cursor_;
  const int count = int(lines_.size());
  int l = std::min(from.line, count - 1);
  for (int step = 0; step <= count; ++step) {
    const QString &plain = lines_.at(l).text;
    int at = -1;
    QString matched;
    if (forward) {
      const int start = step == 0 ? from.column : 0;
      at = findRegExpMatch(pattern, plain, start, true, wholeWord, matched);
    } else {
      const int start = step == 0 ? from.column - 1 : int(plain.size());
      at = start < 0 && step == 0 ? -1 : findRegExpMatch(pattern, plain, start, false, wholeWord, matched);
    }
    if (at >= 0 && !(step == count && ((forward && at >= from.column) || (!forward && at < from.column)))) {
      const int end = at + int(matched.size());
      setContentsCenterLine(l);
      setSelection(Position{l, at}, Position{l, end});
      ensureVisible(Position{l, end});
      return true;
    }
    l = forward ? (l + 1) % count : (l - 1 + count) % count;
  }
  return false;
}

void TextLogWidget::find() {
  FindDialog dialog(this, this);
  const QString selected = selectedText();
  if (!selected.isEmpty() && !selected.contains(QLatin1Char('\n')))
    dialog.findField()->setEditText(selected);
  dialog.exec();
}

void TextLogWidget::addContextMenuItems(QMenu *menu) {
  QAction *copyAction = menu->addAction(tr("&Copy"), this, &TextLogWidget::copy);
  copyAction->setEnabled(hasSelection());
  menu->addAction(tr("Select &All"), this, &TextLogWidget::selectAll);
  menu->addAction(tr("Clea&r"), this, &TextLogWidget::clear);
  menu->addSeparator();
  menu->addAction(tr("&Find..."), this, &TextLogWidget::find);
}

void TextLogWidget::contextMenuEvent(QContextMenuEvent *event) {
  QMenu menu(this);
  addContextMenuItems(&menu);
  menu.exec(event->globalPos());
}

// ---- geometry and scrolling ---------------------------------------------------

void TextLogWidget::setFont(const QFont &font) {
  QFrame::setFont(font);
  takeFontMetrics();
  layoutScrollBars();
  update();
}

void TextLogWidget::takeFontMetrics() {
  const QFontMetrics m(font());
  lineHeight_ = std::max(1, m.lineSpacing());
  charWidth_ = std::max(1, m.horizontalAdvance(QLatin1Char(' ')));
  ascent_ = m.ascent();
}

void TextLogWidget::changeEvent(QEvent *event) {
  if (event->type() == QEvent::FontChange) {
    takeFontMetrics();
    layoutScrollBars();
  }
  QFrame::changeEvent(event);
}

QSize TextLogWidget::contentsSize(int columns, int lines) const {
  const int frame = 2 * frameWidth() + 2;
  int w = columns * charWidth_ + frame;
  int h = lines * lineHeight_ + frame;
  const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  if (verticalScrollBar_->isVisibleTo(this) || alwaysVerticalScrollBar_)
    w += extent;
  if (horizontalScrollBar_->isVisibleTo(this) || alwaysHorizontalScrollBar_)
    h += extent;
  return QSize(w, h);
}

QSize TextLogWidget::sizeHint() const { return contentsSize(40, 25); }
QSize TextLogWidget::minimumSizeHint() const { return QSize(40, 30); }

QRect TextLogWidget::textRect() const {
  QRect r = contentsRect();
  if (verticalScrollBar_->isVisibleTo(this))
    r.setRight(r.right() - verticalScrollBar_->width());
  if (horizontalScrollBar_->isVisibleTo(this))
    r.setBottom(r.bottom() - horizontalScrollBar_->height());
  return r;
}

int TextLogWidget::maxTopLine() const { return std::max(0, int(lines_.size()) - std::max(0, visibleLines_)); }
int TextLogWidget::maxLeftColumn() const { return std::max(0, longestLine_ - std::max(0, visibleColumns_)); }

void TextLogWidget::layoutScrollBars() {
  const QRect inner = contentsRect();
  const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  bool showH = alwaysHorizontalScrollBar_;
  bool showV = alwaysVerticalScrollBar_;
  int width = inner.width(), height = inner.height();
  for (int pass = 0; pass < 3; ++pass) {
    width = inner.width() - (showV ? extent : 0);
    height = inner.height() - (showH ? extent : 0);
    visibleLines_ = std::max(0, height / lineHeight_);
    visibleColumns_ = std::max(0, (width - 1) / charWidth_);
    showH = alwaysHorizontalScrollBar_ || visibleColumns_ < longestLine_;
    showV = alwaysVerticalScrollBar_ || visibleLines_ < lines_.size();
  }
  width = inner.width() - (showV ? extent : 0);
  height = inner.height() - (showH ? extent : 0);
  visibleLines_ = std::max(0, height / lineHeight_);
  visibleColumns_ = std::max(0, (width - 1) / charWidth_);

  const QSignalBlocker hb(horizontalScrollBar_), vb(verticalScrollBar_);
  horizontalScrollBar_->setVisible(showH);
  verticalScrollBar_->setVisible(showV);
  corner_->setVisible(showH && showV);
  if (showH)
    horizontalScrollBar_->setGeometry(inner.left(), inner.top() + height, width, extent);
  if (showV)
    verticalScrollBar_->setGeometry(inner.left() + width, inner.top(), extent, height);
  if (showH && showV)
    corner_->setGeometry(inner.left() + width, inner.top() + height, extent, extent);
  verticalScrollBar_->setRange(0, maxTopLine());
  verticalScrollBar_->setPageStep(std::max(1, visibleLines_));
  horizontalScrollBar_->setRange(0, maxLeftColumn());
  horizontalScrollBar_->setPageStep(std::max(1, visibleColumns_));
  if (topLine_ > maxTopLine())
    topLine_ = maxTopLine();
  if (leftColumn_ > maxLeftColumn())
    leftColumn_ = maxLeftColumn();
  verticalScrollBar_->setValue(topLine_);
  horizontalScrollBar_->setValue(leftColumn_);
  atEnd_ = topLine_ >= maxTopLine();
}

void TextLogWidget::setTopLine(int line) {
  line = std::clamp(line, 0, maxTopLine());
  if (line != topLine_) {
    emit contentsMoving(leftColumn_, line);
    topLine_ = line;
    const QSignalBlocker block(verticalScrollBar_);
    verticalScrollBar_->setValue(line);
    update();
  }
  atEnd_ = topLine_ >= maxTopLine();
}

void TextLogWidget::setLeftColumn(int column) {
  column = std::clamp(column, 0, maxLeftColumn());
  if (column != leftColumn_) {
    emit contentsMoving(column, topLine_);
    leftColumn_ = column;
    const QSignalBlocker block(horizontalScrollBar_);
    horizontalScrollBar_->setValue(column);
    update();
  }
}

void TextLogWidget::setContentsPos(int leftColumn, int topLine) {
  setLeftColumn(leftColumn);
  setTopLine(topLine);
}

void TextLogWidget::setContentsCenterLine(int line) { setTopLine(line - std::max(0, visibleLines_) / 2); }

void TextLogWidget::vScrollBarValueChanged(int value) { setTopLine(value); }
void TextLogWidget::hScrollBarValueChanged(int value) { setLeftColumn(value); }
void TextLogWidget::pageUp() { setTopLine(topLine_ - std::max(1, visibleLines_)); }
void TextLogWidget::pageDown() { setTopLine(topLine_ + std::max(1, visibleLines_)); }

void TextLogWidget::ensureVisible(const Position &p) {
  if (p.line < topLine_)
    setTopLine(p.line);
  else if (visibleLines_ > 0 && p.line >= topLine_ + visibleLines_)
    setTopLine(p.line - visibleLines_ + 1);
  const int column = p.line >= 0 && p.line < lines_.size()
                         ? displayWidth(lines_.at(p.line).text.left(p.column), tabWidth_)
                         : 0;
  if (column < leftColumn_)
    setLeftColumn(column);
  else if (visibleColumns_ > 0 && column >= leftColumn_ + visibleColumns_)
    setLeftColumn(column - visibleColumns_ + 1);
}

void TextLogWidget::ensureCursorVisible() { ensureVisible(cursor_); }

void TextLogWidget::resizeEvent(QResizeEvent *event) {
  QFrame::resizeEvent(event);
  shown_ = true;
  const bool wasAtEnd = atEnd_;
  layoutScrollBars();
  if (wasAtEnd && followOutput_)
    setTopLine(maxTopLine());
}

// ---- mouse and keys ---------------------------------------------------------

TextLogWidget::Position TextLogWidget::positionAt(const QPoint &point) const {
  const QRect r = textRect();
  int line = (point.y() - r.top() - 2) / lineHeight_ + topLine_;
  line = std::clamp(line, 0, int(lines_.size()) - 1);
  int column = (point.x() + charWidth_ / 2 - r.left() - 2) / charWidth_ + leftColumn_;
  column = std::max(0, column);
  return Position{line, characterAt(lines_.at(line).text, column, tabWidth_)};
}

void TextLogWidget::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) {
    QFrame::mousePressEvent(event);
    return;
  }
  blinkTimer_.stop();
  mouseDown_ = true;
  mouseMoved_ = false;
  mousePos_ = event->position().toPoint();
  const Position p = positionAt(mousePos_);
  setSelection(p, p);
  mouseTimer_.start(50);
}

void TextLogWidget::mouseMoveEvent(QMouseEvent *event) {
  if (!mouseDown_)
    return;
  mouseMoved_ = true;
  mousePos_ = event->position().toPoint();
  mouseTick();
}

void TextLogWidget::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton && mouseDown_) {
    mouseDown_ = false;
    mouseTimer_.stop();
    restartBlink();
  }
}

void TextLogWidget::mouseTick() {
  if (!mouseDown_)
    return;
  const QRect r = textRect();
  if (mousePos_.y() < r.top())
    setTopLine(topLine_ - 1);
  else if (mousePos_.y() > r.bottom())
    setTopLine(topLine_ + 1);
  const Position p = positionAt(mousePos_);
  if (p != selectionEnd_) {
    selectionEnd_ = p;
    emit selectionChanged();
    update();
  }
}

void TextLogWidget::wheelEvent(QWheelEvent *event) {
  const QPoint delta = event->angleDelta();
  if (delta.y() != 0) {
    if (event->modifiers() != Qt::NoModifier)
      setTopLine(topLine_ - (delta.y() > 0 ? 1 : -1) * std::max(1, visibleLines_));
    else
      setTopLine(topLine_ - delta.y() / 30);
  } else if (delta.x() != 0) {
    setLeftColumn(leftColumn_ - delta.x() / 120);
  }
  event->accept();
}

void TextLogWidget::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_PageUp) {
    pageUp();
  } else if (event->key() == Qt::Key_PageDown) {
    pageDown();
  } else if (event->matches(QKeySequence::Copy)) {
    copy();
  } else if (event->matches(QKeySequence::SelectAll)) {
    selectAll();
  } else if (event->matches(QKeySequence::Paste) && pasteEnabled_) {
    paste();
  } else {
    QFrame::keyPressEvent(event);
  }
}

void TextLogWidget::restartBlink() {
  const int flash = QApplication::cursorFlashTime();
  cursorShown_ = true;
  if (hasFocus_ && flash > 0)
    blinkTimer_.start(flash / 2);
  else
    blinkTimer_.stop();
  update();
}

void TextLogWidget::focusInEvent(QFocusEvent *event) {
  hasFocus_ = true;
  restartBlink();
  QFrame::focusInEvent(event);
}

void TextLogWidget::focusOutEvent(QFocusEvent *event) {
  hasFocus_ = false;
  blinkTimer_.stop();
  cursorShown_ = false;
  update();
  QFrame::focusOutEvent(event);
}

void TextLogWidget::blinkCursor() {
  if (mouseDown_)
    return;
  cursorShown_ = !cursorShown_;
  update();
}

// ---- drawing ------------------------------------------------------------------

void TextLogWidget::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), colours_[0][7]);
  drawContents(&painter);
  drawFrame(&painter);
}

void TextLogWidget::drawFrame(QPainter *painter) {
  if (frameShape() == QFrame::Box && frameShadow() == QFrame::Plain) {
    painter->setPen(QPen(palette().color(QPalette::Mid), lineWidth()));
    painter->setBrush(Qt::NoBrush);
    const int half = lineWidth() / 2;
    painter->drawRect(rect().adjusted(half, half, -half - 1 + (lineWidth() % 2 ? 0 : 1), -half - 1 + (lineWidth() % 2 ? 0 : 1)));
  } else {
    QFrame::drawFrame(painter);
  }
}

void TextLogWidget::drawContents(QPainter *painter) {
  const QRect r = textRect();
  painter->save();
  painter->setClipRect(r);
  const bool selectionShown = hasSelection() && showSelection();
  const Position a = std::min(selectionStart_, selectionEnd_);
  const Position b = std::max(selectionStart_, selectionEnd_);
  QFont normal = font();
  normal.setWeight(QFont::Normal);
  QFont bold = font();
  bold.setWeight(QFont::Bold);
  const int last = std::min(int(lines_.size()), topLine_ + std::max(0, visibleLines_) + 1);
  for (int l = topLine_; l < last; ++l) {
    const int top = r.top() + 2 + (l - topLine_) * lineHeight_;
    const QString &t = lines_.at(l).text;
    // Selected display columns of this line.
    int selFrom = -1, selTo = -1;
    if (selectionShown && l >= a.line && l <= b.line) {
      selFrom = l == a.line ? displayWidth(t.left(a.column), tabWidth_) : 0;
      selTo = l == b.line ? displayWidth(t.left(b.column), tabWidth_) : displayWidth(t, tabWidth_) + 1;
    }
    for (const Run &run : lineRuns(l)) {
      const bool isBold = run.attributes & 0x40;
      const int bg = (run.attributes >> 3) & 7;
      QColor fore = colours_[isBold ? 1 : 0][run.attributes & 7];
      QColor back = colours_[0][bg];
      painter->setFont(isBold ? bold : normal);
      QFont f = painter->font();
      f.setUnderline(run.attributes & 0x80);
      painter->setFont(f);
      for (int k = 0; k < run.text.size(); ++k) {
        const int column = run.column + k;
        if (column < leftColumn_)
          continue;
        const int x = r.left() + 2 + (column - leftColumn_) * charWidth_;
        if (x > r.right())
          break;
        QColor cf = fore, cb = back;
        if (column >= selFrom && column < selTo) {
          if (selectionColourIndex_ == -1 || selectionColourIndex_ == bg) {
            cf = selectionForeground().isValid() ? selectionForeground() : fore;
            cb = selectionBackground();
          } else {
            cf = QColor(255 - fore.red(), 255 - fore.green(), 255 - fore.blue());
            cb = QColor(255 - back.red(), 255 - back.green(), 255 - back.blue());
          }
        }
        if (cb != colours_[0][7])
          painter->fillRect(x, top, charWidth_, lineHeight_, cb);
        painter->setPen(cf);
        painter->drawText(x, top + ascent_, QString(run.text.at(k)));
      }
    }
    if (selFrom >= 0 && l != b.line) {
      // The selected line end.
      const int endColumn = displayWidth(t, tabWidth_);
      if (endColumn >= leftColumn_)
        painter->fillRect(r.left() + 2 + (endColumn - leftColumn_) * charWidth_, top, charWidth_, lineHeight_,
                          selectionBackground());
    }
  }
  if (cursorShown_ && cursorStyle_ != 0 && cursor_.line >= topLine_ && cursor_.line < last) {
    const int column = displayWidth(lines_.at(cursor_.line).text.left(cursor_.column), tabWidth_);
    const int x = r.left() + 2 + charWidth_ * (column - leftColumn_);
    const int y = r.top() + 2 + lineHeight_ * (cursor_.line - topLine_);
    painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QRect c;
    if (cursorStyle_ == 1)
      c = QRect(x, y, charWidth_, lineHeight_);
    else if (cursorStyle_ == 2)
      c = QRect(x, y, 2, lineHeight_);
    else
      c = QRect(x, y + lineHeight_ - 2, charWidth_, 2);
    painter->fillRect(c, Qt::white);
  }
  painter->restore();
}

// ---- TextView -------------------------------------------------------------------

TextView::TextView(QWidget *parent) : TextLogWidget(parent) {
  const QColor text = palette().color(QPalette::Text);
  const QColor base = palette().color(QPalette::Base);
  setColor(0, 0, text);
  setColor(0, 1, text);
  setColor(7, 0, base);
  setColor(7, 1, base);
  setCursorStyle(0);
  setAlwaysHorizontalScrollBar(true);
  setCopyEscapes(false);
  setFollowOutput(false);
  setColor(6, 0, QColor(Qt::gray));
  setColor(5, 0, QColor(240, 240, 240));
}

QSize TextView::sizeHint() const {
  return QSize(contentsSize(longestLine(), lineCount()).width(), contentsSize(0, 25).height());
}
