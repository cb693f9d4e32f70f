/*
 * Compares two line lists and shows them in two views with the same number of rows, blank rows
 * standing in where one side has no matching line. setTexts builds the rows and records one entry
 * in differences_ for each entry in changes_, so current_ is an index into both. Stepping moves
 * current_ and calls locateDifference, which selects and centres the rows in both views. Keeping a
 * side edits copies of the stored lines and passes them through setTexts again. The views' signals
 * come back to this widget, which makes the other view follow.
 */
#include "DiffDisplayWidget.h"

#include "DiffTextView.h"
#include "TextDiff.h"

#include <QBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>

namespace {

// Besides painting the legend, these colours mark the kind of each stored difference:
// locateDifference picks its message by comparing them, so they must stay distinct.
const QColor DeletedColour(Qt::blue);
const QColor ChangedColour(Qt::red);
const QColor InsertedColour(Qt::darkGreen);

// The values are the terminal escape codes for black, red, green and blue text; row() puts them
// into the escape sequence as they are.
enum Code { Unchanged = 30, Changed = 31, Inserted = 32, Deleted = 34 };

// A text's own escape characters would be read as colour changes: they
// are shown as the escape symbol instead.
QString shown(const QString &text)
{
  if (!text.contains(QChar(0x1B)))
    return text;
  QString out = text;
  out.replace(QChar(0x1B), QChar(0x241B));
  return out;
}

QString row(int width, int number, int code, const QString &text)
{
  // Width 4 and number 12 give "  12 " before the colour escape. The text is appended instead of
  // being formatted, so percent signs in it stay as they are. The closing escape returns to black.
  return QString::asprintf("% *d \033[%dm", width, number, code) + text + QStringLiteral("\033[30m");
}

QLabel *legendLabel(const QString &text, const QColor &colour, QWidget *parent)
{
  auto *label = new QLabel(QString(QChar(0x25A0)) + text, parent);
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, colour);
  label->setPalette(p);
  return label;
}

} // namespace

DiffDisplayWidget::DiffDisplayWidget(QWidget *parent, const QString &name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
  if (!name.isEmpty())
    setObjectName(name);
  left_ = new DiffTextView(this, 4, this);
  right_ = new DiffTextView(this, 4, this);
  left_->setObjectName(QStringLiteral("diff-left-view"));
  right_->setObjectName(QStringLiteral("diff-right-view"));
  legend_ = {legendLabel(QStringLiteral(" Deleted"), DeletedColour, this),
             legendLabel(QStringLiteral(" Changed"), ChangedColour, this),
             legendLabel(QStringLiteral(" Inserted"), InsertedColour, this)};
  status_ = new QLabel(this);
  for (DiffTextView *view : {left_, right_}) {
    connect(view, &TextLogWidget::contentsMoving, this, &DiffDisplayWidget::setContentsPos);
    connect(view, &TextLogWidget::selectionChanged, this, &DiffDisplayWidget::selectionChanged);
  }
  layoutViews(true);
}

void DiffDisplayWidget::layoutViews(bool sideBySide)
{
  // A widget takes a new layout only once the old one is gone. Deleting it leaves the views and
  // labels alive, as they are children of this widget; on the first call there is none and the
  // delete does nothing.
  delete layout();
  sideBySide_ = sideBySide;
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  QBoxLayout *views = sideBySide ? static_cast<QBoxLayout *>(new QHBoxLayout) : new QVBoxLayout;
  views->setSpacing(0);
  views->addWidget(left_);
  views->addSpacing(15);
  views->addWidget(right_);
  outer->addLayout(views, 1);
  outer->addSpacing(5);
  auto *bottom = new QHBoxLayout;
  bottom->setSpacing(10);
  for (QLabel *label : legend_)
    bottom->addWidget(label);
  bottom->addStretch(10);
  bottom->addWidget(status_);
  outer->addLayout(bottom);
}

void DiffDisplayWidget::viewSideBySide() { layoutViews(true); }

void DiffDisplayWidget::viewAboveAndBelow() { layoutViews(false); }

namespace {

bool isWordCharacter(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// A word the character comparison cuts up is marked whole: "count" against
// "total" reads as one changed word, not as "c", "un" and "t" around an
// unchanged "o", and "stats_sum" against "stats_mean" not as "su" between
// "stats_" and "m".  A word whose one marked piece is its beginning or its
// end (a letter added, a suffix changed) keeps just that piece marked.
void markWholeWords(const QString &text, QList<bool> &marked)
{
  int i = 0;
  const int n = int(text.size());
  while (i < n) {
    if (!isWordCharacter(text.at(i))) {
      ++i;
      continue;
    }
    int end = i;
    int pieces = 0, first = -1, last = -1;
    bool previous = false;
    while (end < n && isWordCharacter(text.at(end))) {
      if (marked.at(end)) {
        if (!previous)
          ++pieces;
        if (first < 0)
          first = end;
        last = end;
      }
      previous = marked.at(end);
      ++end;
    }
    // In "stats_sum" with "su" marked, i = 0, end = 9, first = 6 and last = 7. The piece touches
    // neither end, so the whole word gets marked. In "counts" with only the "s" marked, last = 5 =
    // end - 1 and the word is left alone.
    const bool edge = pieces == 1 && (first == i || last == end - 1);
    if (pieces > 0 && !edge)
      for (int k = i; k < end; ++k)
        marked[k] = true;
    i = end;
  }
}

// The text with each run of marked characters between the two escapes.
QString markedRow(const QString &text, const QList<bool> &marked, const QString &before, const QString &after)
{
  QString row;
  int i = 0;
  const int n = int(text.size());
  while (i < n) {
    int end = i;
    // The first pass compares position i with itself, so end always moves on and no run is empty.
    while (end < n && marked.at(end) == marked.at(i))
      ++end;
    // Escape characters are replaced only here, after the marks were set by position in the raw
    // text, and before the row's own escapes are put around the run.
    if (marked.at(i))
      row += before + shown(text.mid(i, end - i)) + after;
    else
      row += shown(text.mid(i, end - i));
    i = end;
  }
  return row;
}

} // namespace

void DiffDisplayWidget::highlightPair(const QString &left, const QString &right, QString &leftRow, QString &rightRow)
{
  const QList<TextDiffChange> changes = TextDiff::compareCharacters(left, right);
  QList<bool> leftMarked(left.size(), false), rightMarked(right.size(), false);
  for (const TextDiffChange &c : changes) {
    // Changes count characters from 1, both ends included; a side the
    // change has no characters of is left unmarked.
    if (c.kind != TextDiffChange::Inserted)
      for (int k = std::max(1, c.leftFirst); k <= std::min(int(left.size()), c.leftLast); ++k)
        leftMarked[k - 1] = true;
    if (c.kind != TextDiffChange::Deleted)
      for (int k = std::max(1, c.rightFirst); k <= std::min(int(right.size()), c.rightLast); ++k)
        rightMarked[k - 1] = true;
  }
  markWholeWords(left, leftMarked);
  markWholeWords(right, rightMarked);
  // Marked runs are red on both sides. The right side also gets a background colour, so its
  // closing escape has to reset the background as well.
  leftRow = markedRow(left, leftMarked, QStringLiteral("\033[31m"), QStringLiteral("\033[30m"));
  rightRow = markedRow(right, rightMarked, QStringLiteral("\033[31m\033[45m"), QStringLiteral("\033[30m\033[47m"));
}

void DiffDisplayWidget::setTexts(const QStringList &left, const QStringList &right)
{
  TextDiff diff;
  const QList<TextDiffChange> changes = diff.compare(left, right);
  // The lines are stored because keepChange works on them and not on the rows in the views, which
  // hold numbers, escapes and blanks.
  leftLines_ = left;
  rightLines_ = right;
  changes_ = changes;
  differences_.clear();
  current_ = 0;
  const int count = int(changes.size());
  status_->setText((count == 0   ? QStringLiteral("Files are identical")
                    : count == 1 ? QStringLiteral("Files have 1 difference")
                                 : QStringLiteral("Files have %1 differences").arg(count)) +
                   statusSuffix_);

  const int lw = left_->numberWidth(), rw = right_->numberWidth();
  QStringList lrows, rrows;
  lrows.reserve(left.size() + 16);
  rrows.reserve(right.size() + 16);
  int li = 1, ri = 1; // next line of each side
  auto leftLine = [&](int code) {
    lrows.append(row(lw, li, code, shown(left.at(li - 1))));
    ++li;
  };
  auto rightLine = [&](int code) {
    rrows.append(row(rw, ri, code, shown(right.at(ri - 1))));
    ++ri;
  };
  // A count of zero or less adds nothing, which the padding of changed blocks relies on.
  auto fill = [](QStringList &rows, int n) {
    for (int k = 0; k < n; ++k)
      rows.append(QString());
  };
  for (const TextDiffChange &c : changes) {
    while (li < c.leftFirst)
      leftLine(Unchanged);
    while (ri < c.rightFirst)
      rightLine(Unchanged);
    if (c.kind == TextDiffChange::Deleted) {
      const int a = c.leftFirst, b = c.leftLast, r = c.rightFirst;
      const int first = int(lrows.size());
      while (li <= b)
        leftLine(Deleted);
      // A deletion names the right line it follows, or 0 when it comes before the first. That line
      // is still to be written here and must come before the blanks. With A B C against A C, the
      // right side gets A and a blank beside A and B, and the stored rows are 1 to 2, the end
      // excluded.
      if (r != 0) {
        rightLine(Unchanged);
        fill(rrows, 1 + b - a);
      } else {
        fill(rrows, b - a + 1);
      }
      differences_.append({first, first + b - a + 1, DeletedColour});
    } else if (c.kind == TextDiffChange::Inserted) {
      const int l = c.leftFirst, cc = c.rightFirst, d = c.rightLast;
      while (ri <= d)
        rightLine(Inserted);
      // The mirror case: the left line that the insertion follows is written first, and only then
      // is the row count taken, so that the difference starts at the blanks and not at that line.
      if (l != 0)
        leftLine(Unchanged);
      const int first = int(lrows.size());
      fill(lrows, d - cc + 1);
      differences_.append({first, first + d - cc + 1, InsertedColour});
    } else {
      const int a = c.leftFirst, b = c.leftLast, cc = c.rightFirst, d = c.rightLast;
      const int first = int(lrows.size());
      // Lines are paired in order as long as both sides have some; what one side has left over is
      // coloured whole.
      while (li <= b && ri <= d) {
        QString lt, rt;
        highlightPair(left.at(li - 1), right.at(ri - 1), lt, rt);
        // The row's base colour stays black because highlightPair has already put the escapes
        // around the changed pieces.
        lrows.append(row(lw, li++, Unchanged, lt));
        rrows.append(row(rw, ri++, Unchanged, rt));
      }
      while (li <= b)
        leftLine(Changed);
      while (ri <= d)
        rightLine(Changed);
      const int rows = std::max(b - a, d - cc) + 1;
      fill(lrows, first + rows - int(lrows.size()));
      fill(rrows, first + rows - int(rrows.size()));
      differences_.append({first, first + rows, ChangedColour});
    }
  }
  while (li <= left.size())
    leftLine(Unchanged);
  while (ri <= right.size())
    rightLine(Unchanged);

  for (auto [view, rows] : {std::pair<DiffTextView *, QStringList *>(left_, &lrows), {right_, &rrows}}) {
    // With its signals blocked, refilling one view does not scroll the other through
    // setContentsPos while that one may still hold old rows.
    QSignalBlocker blocker(view);
    view->clear();
    view->appendLines(*rows);
    view->setContentsPos(0, 0);
  }
  // The queued call reads current_ when it runs, so a caller can still change the index after
  // setTexts returns.
  if (!differences_.isEmpty())
    QTimer::singleShot(0, this, &DiffDisplayWidget::locateDifference);
  else
    emit note(QStringLiteral("Files are identical") + statusSuffix_);
}

void DiffDisplayWidget::locateDifference()
{
  if (differences_.isEmpty())
    return;
  // The index is clamped in case the list became shorter since it was set.
  const Difference &d = differences_.at(std::clamp(current_, 0, int(differences_.size()) - 1));
  for (DiffTextView *view : {left_, right_}) {
    QSignalBlocker blocker(view);
    // The end is column 0 of the row after the last one, so the selection covers whole rows,
    // blanks included.
    view->setSelection(TextLogWidget::Position{d.first, 0}, TextLogWidget::Position{d.end, 0});
    view->setContentsCenterLine((d.first + d.end) / 2);
    view->update();
  }
  emit message(d.colour == DeletedColour    ? QStringLiteral("Lines deleted")
               : d.colour == InsertedColour ? QStringLiteral("Lines inserted")
                                            : QStringLiteral("Lines changed"));
}

void DiffDisplayWidget::nextDifference()
{
  // Stepping stops at the last difference instead of wrapping round, and an empty list ends in the
  // note too.
  if (current_ + 1 < differences_.size()) {
    ++current_;
    locateDifference();
  } else {
    emit note(QStringLiteral("No more differences"));
  }
}

void DiffDisplayWidget::prevDifference()
{
  if (current_ > 0) {
    --current_;
    locateDifference();
  } else {
    emit note(QStringLiteral("No previous differences"));
  }
}

void DiffDisplayWidget::keepLeftChange() { keepChange(true); }

void DiffDisplayWidget::keepRightChange() { keepChange(false); }

void DiffDisplayWidget::keepChange(bool leftSide)
{
  if (!keepAllowed_ || changes_.isEmpty())
    return;
  const int index = std::clamp(current_, 0, int(changes_.size()) - 1);
  const TextDiffChange &c = changes_.at(index);
  QStringList left = leftLines_, right = rightLines_;
  // The lines of each side the change covers, from (0-based) and count; a
  // side without lines of its own has them after its line First.
  const bool hasLeft = c.kind != TextDiffChange::Inserted, hasRight = c.kind != TextDiffChange::Deleted;
  // With A B C against A C, the deleted B gives leftFrom 1 and leftCount 1, and rightFrom 1 and
  // rightCount 0. Keeping the left side then inserts B at index 1 of the right list; keeping the
  // right side removes it from the left.
  const int leftFrom = hasLeft ? c.leftFirst - 1 : c.leftFirst;
  const int leftCount = hasLeft ? c.leftLast - c.leftFirst + 1 : 0;
  const int rightFrom = hasRight ? c.rightFirst - 1 : c.rightFirst;
  const int rightCount = hasRight ? c.rightLast - c.rightFirst + 1 : 0;
  // A range that does not fit the stored lines leaves everything as it was, and changeKept is not
  // emitted.
  if (leftFrom < 0 || rightFrom < 0 || leftFrom + leftCount > left.size() || rightFrom + rightCount > right.size())
    return;
  QStringList &target = leftSide ? right : left;
  const QStringList taken = leftSide ? left.mid(leftFrom, leftCount) : right.mid(rightFrom, rightCount);
  const int from = leftSide ? rightFrom : leftFrom;
  target.remove(from, leftSide ? rightCount : leftCount);
  for (int i = 0; i < taken.size(); ++i)
    target.insert(from + i, taken.at(i));
  // This compares again and sets current_ back to 0. The jump it queues has not run yet, so it
  // goes to the index set below.
  setTexts(left, right);
  // The difference that came after the kept one is current now.
  current_ = std::clamp(index, 0, std::max(0, int(differences_.size()) - 1));
  // The argument is true when the left list was the one rewritten, which is when the right side's
  // lines were kept.
  emit changeKept(!leftSide);
}

void DiffDisplayWidget::setContentsPos(int column, int line)
{
  // The view that sent the signal has moved and the other one follows. Blocking the other's
  // signals keeps the move from coming back here. Without a signal behind the call, sender() is
  // null and the left view is moved.
  DiffTextView *other = sender() == left_ ? right_ : left_;
  {
    QSignalBlocker blocker(other);
    other->setContentsPos(column, line);
  }
  left_->update();
  right_->update();
}

// The other view is only repainted; the selection is not copied to it.
void DiffDisplayWidget::selectionChanged()
{
  (sender() == left_ ? right_ : left_)->update();
}
