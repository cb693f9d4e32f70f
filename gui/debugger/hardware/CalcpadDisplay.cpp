/*
 * Paints a snapshot of the calculator state: setState copies it and asks for a repaint, and
 * paintEvent draws the two badges and then the stack words. lines decides how many words fit by
 * measuring the same fixed font that paintEvent draws with, so the two have to change together.
 */
#include "CalcpadDisplay.h"

#include "PaintHelpers.h"
#include "TolmLinearGradient.h"

#include <QFontMetrics>
#include <QPainter>

CalcpadDisplay::CalcpadDisplay(QWidget *parent) : QWidget(parent)
{
  setFixedHeight(100);
}

void CalcpadDisplay::setState(const CalcpadState &state)
{
  state_ = state;
  update();
}

QString CalcpadDisplay::modeText() const
{
  switch (state_.mode) {
  case 1:
    return QStringLiteral("FLT");
  case 16:
    return QStringLiteral("HEX");
  case 2:
    return QStringLiteral("BIN");
  default:
    return QStringLiteral("DEC");
  }
}

QStringList CalcpadDisplay::lines() const
{
  const QFontMetrics m(findFixedPitchFont(15));
  // At height 100 and a line spacing of 20 this gives (100 - 26) / 20 = 3 lines; the outer max
  // keeps at least one.
  const int room = std::max(1, (height() - 26) / std::max(1, m.lineSpacing()));
  QStringList result;
  for (int i = 0; i < state_.stack.size() && i < room; ++i)
    result.prepend(state_.text(state_.stack[i]));
  return result;
}

void CalcpadDisplay::paintEvent(QPaintEvent *)
{
  QPainter p(this);
  TolmLinearGradient(0x032F).draw(p, rect());
  QFont badgeFont = font();
  badgeFont.setPointSize(7);
  badgeFont.setBold(true);
  const TolmLinearGradient badge(0x0030);
  const QPixmap mode = gradientTextPixmap(badge, modeText(), badgeFont, 5, 5);
  p.drawPixmap(10, 5, mode);
  p.drawPixmap(int(mode.deviceIndependentSize().width()) + 15, 5,
               gradientTextPixmap(badge, QString::number(state_.width), badgeFont, 5, 5));
  const QFont fixed = findFixedPitchFont(15);
  p.setFont(fixed);
  p.setPen(QColor(26, 75, 104));
  const QFontMetrics m(fixed);
  const QStringList shown = lines();
  // y is a text baseline, so the descent is kept clear above the margin; the loop then works
  // upwards from the last line.
  int y = height() - 6 - m.descent();
  for (int i = shown.size() - 1; i >= 0; --i) {
    p.drawText(width() - 10 - m.horizontalAdvance(shown[i]), y, shown[i]);
    y -= m.lineSpacing();
  }
}
