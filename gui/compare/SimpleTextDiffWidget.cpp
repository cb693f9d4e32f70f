#include "SimpleTextDiffWidget.h"

#include "PaintHelpers.h"
#include "TextLogWidget.h"

#include <QBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimer>

namespace {
// The selection marks the current differing line in both views, whichever
// holds the focus.  It is the line the user looks at for its differences,
// so the selected characters keep their own colours (the differing runs
// stay red) on a pale tint of the highlight colour.
class DifferenceLineView : public TextView {
public:
  explicit DifferenceLineView(QWidget *parent) : TextView(parent) {}
  bool showSelection() const override { return true; }
  QColor selectionForeground() const override { return QColor(); }
  QColor selectionBackground() const override
  {
    const QColor highlight = palette().color(QPalette::Highlight);
    const QColor base = palette().color(QPalette::Base);
    const auto mix = [](int a, int b) { return (a * 3 + b * 7) / 10; };
    return QColor(mix(highlight.red(), base.red()), mix(highlight.green(), base.green()),
                  mix(highlight.blue(), base.blue()));
  }
};
} // namespace

SimpleTextDiffWidget::SimpleTextDiffWidget(const QString &leftTitle, const QString &rightTitle, QWidget *parent)
    : QWidget(parent)
{
  QFont font = fixedPitchFont();
  font.setWeight(QFont::Bold);
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  auto column = [&](const QString &title, const QString &name, QLabel *&label, TextView *&view) {
    auto *box = new QVBoxLayout;
    box->setSpacing(2);
    label = new QLabel(title, this);
    label->setFont(font);
    view = new DifferenceLineView(this);
    view->setObjectName(name);
    view->setFont(font);
    view->setFollowOutput(false);
    view->setCursorStyle(0);
    box->addWidget(label);
    box->addWidget(view, 1);
    layout->addLayout(box, 1);
  };
  column(leftTitle, QStringLiteral("simple-text-diff-widget-left-view"), leftTitle_, leftView_);
  column(rightTitle, QStringLiteral("simple-text-diff-widget-right-view"), rightTitle_, rightView_);
  for (TextView *view : {leftView_, rightView_}) {
    connect(view, &TextLogWidget::contentsMoving, this, &SimpleTextDiffWidget::setContentsPos);
    connect(view, &TextLogWidget::selectionChanged, this, &SimpleTextDiffWidget::selectionChanged);
  }
  QTimer::singleShot(0, this, &SimpleTextDiffWidget::locateNextDifferentLine);
}

void SimpleTextDiffWidget::compareLines(const QString &left, const QString &right, QString &leftOut, QString &rightOut)
{
  // Latin-1 text: what lies outside it reads as question marks.
  const QString a = QString::fromLatin1(left.toLatin1());
  const QString b = QString::fromLatin1(right.toLatin1());
  if (a == b) {
    leftOut = a;
    rightOut = b;
  } else {
    leftOut.clear();
    rightOut.clear();
    const int n = int(std::max(a.size(), b.size()));
    int i = 0;
    while (i < n) {
      if (i < a.size() && i < b.size() && a.at(i) == b.at(i)) {
        leftOut += a.at(i);
        rightOut += b.at(i);
        ++i;
        continue;
      }
      int j = i;
      while (j < n && !(j < a.size() && j < b.size() && a.at(j) == b.at(j)))
        ++j;
      leftOut += QStringLiteral("\033[31m") + a.mid(i, j - i) + QStringLiteral("\033[30m");
      rightOut += QStringLiteral("\033[31m") + b.mid(i, j - i) + QStringLiteral("\033[30m");
      i = j;
    }
    differentLines_.append(pairCount_);
  }
  ++pairCount_;
}

void SimpleTextDiffWidget::append(const QStringList &left, const QStringList &right)
{
  QStringList l, r;
  const int n = int(std::max(left.size(), right.size()));
  l.reserve(n);
  r.reserve(n);
  for (int i = 0; i < n; ++i) {
    QString a, b;
    compareLines(i < left.size() ? left.at(i) : QString(), i < right.size() ? right.at(i) : QString(), a, b);
    l.append(a);
    r.append(b);
  }
  // The views' first line is the open, empty one of a new log; later
  // blocks start on a line of their own.
  auto add = [](TextView *view, QStringList &rows) {
    if (view->lineCount() > 1 || !view->line(0).isEmpty())
      rows.prepend(QString());
    QSignalBlocker blocker(view);
    view->appendLines(rows);
  };
  add(leftView_, l);
  add(rightView_, r);
  position_ = -1;
}

int SimpleTextDiffWidget::currentDifferentLine() const
{
  return position_ >= 0 && position_ < differentLines_.size() ? differentLines_.at(position_) : -1;
}

void SimpleTextDiffWidget::locateNextDifferentLine()
{
  if (position_ < 0)
    position_ = differentLines_.isEmpty() ? -1 : 0;
  else if (++position_ >= differentLines_.size())
    position_ = -1;
  locateCurrentDifferentLine();
}

void SimpleTextDiffWidget::locatePreviousDifferentLine()
{
  if (position_ < 0)
    position_ = int(differentLines_.size()) - 1;
  else
    --position_;
  locateCurrentDifferentLine();
}

void SimpleTextDiffWidget::locateCurrentDifferentLine()
{
  const int n = currentDifferentLine();
  for (TextView *view : {leftView_, rightView_}) {
    QSignalBlocker blocker(view);
    if (n < 0) {
      view->setSelection(TextLogWidget::Position{0, 0}, TextLogWidget::Position{0, 0});
      view->setContentsCenterLine(0);
    } else {
      view->setContentsCenterLine(n);
      view->setSelection(TextLogWidget::Position{n, 0}, TextLogWidget::Position{n + 1, 0});
    }
    view->update();
  }
}

void SimpleTextDiffWidget::setContentsPos(int column, int line)
{
  TextView *other = sender() == leftView_ ? rightView_ : leftView_;
  {
    QSignalBlocker blocker(other);
    other->setContentsPos(column, line);
  }
  leftView_->update();
  rightView_->update();
}

void SimpleTextDiffWidget::selectionChanged() { (sender() == leftView_ ? rightView_ : leftView_)->update(); }
