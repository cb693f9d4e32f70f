#include "DateSelector.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOption>

namespace {
const char *const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char *const kDays[] = {"M", "T", "W", "T", "F", "S", "S"};
} // namespace

DateSelector::DateSelector(const QDate &date, QWidget *parent, const QString &name) : QFrame(parent) {
  setObjectName(name);
  init(date.isValid() ? date : QDate::currentDate());
}

DateSelector::DateSelector(QWidget *parent, const QString &name) : QFrame(parent) {
  setObjectName(name);
  init(QDate::currentDate());
}

void DateSelector::init(const QDate &date) {
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  scrollTimer_.setObjectName(QStringLiteral("date scroll timer"));
  connect(&scrollTimer_, &QTimer::timeout, this, &DateSelector::scroll);
  today_ = QDate::currentDate();
  selected_ = date;
  firstMonth_ = QDate(date.year(), date.month(), 1);
  measure();
}

void DateSelector::measure() {
  const QRect r = QFontMetrics(font()).boundingRect(QStringLiteral("0"));
  digit_ = QSize(std::max(1, r.width()), std::max(1, r.height()));
  setSizeIncrement(24 * digit_.width(), 10 * digit_.height());
}

int DateSelector::monthLength(int year, int month) {
  static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2)
    return QDate::isLeapYear(year) ? 29 : 28;
  return lengths[(month - 1) % 12];
}

void DateSelector::setLayoutMode(int mode) {
  layoutMode_ = mode;
  updateGeometry();
}

DateSelector::DayStyle DateSelector::dayStyle(const QDate &) const {
  DayStyle s;
  s.text = palette().color(QPalette::Text);
  s.base = palette().color(QPalette::Base);
  s.selectionText = palette().color(QPalette::Light);
  s.selectionFill = palette().color(QPalette::Button).darker(160);
  s.todayFrame = QColor(128, 0, 0);
  return s;
}

QSize DateSelector::minimumSizeHint() const {
  const int dw = digit_.width(), dh = digit_.height();
  const int frame = 2 * frameWidth();
  switch (layoutMode_) {
  case 0: return QSize(frame + 24 * dw, frame + 10 * dh);
  case 1: return QSize(frame + 72 * dw, frame + 10 * dh);
  case 2: return QSize(frame + 72 * dw, frame + 20 * dh);
  case 3: return QSize(frame + 96 * dw, frame + 30 * dh);
  default: return QSize(24 * dw, 10 * dh);
  }
}

void DateSelector::resizeEvent(QResizeEvent *event) {
  QFrame::resizeEvent(event);
  columns_ = std::max(1, contentsRect().width() / (24 * digit_.width()));
  rows_ = std::max(1, contentsRect().height() / (10 * digit_.height()));
}

void DateSelector::changeEvent(QEvent *event) {
  if (event->type() == QEvent::FontChange) {
    measure();
    updateGeometry();
  }
  QFrame::changeEvent(event);
}

void DateSelector::setFirstMonth(const QDate &date) {
  const QDate first(date.year(), date.month(), 1);
  if (first != firstMonth_) {
    firstMonth_ = first;
    update();
  }
}

void DateSelector::nextMonth() { setFirstMonth(firstMonth_.addMonths(1)); }
void DateSelector::previousMonth() { setFirstMonth(firstMonth_.addMonths(-1)); }

QPoint DateSelector::gridOrigin() const {
  const QRect c = contentsRect();
  const int w = columns_ * 24 * digit_.width(), h = rows_ * 10 * digit_.height();
  return QPoint(c.left() + (c.width() - w) / 2, c.top() + (c.height() - h) / 2);
}

QRect DateSelector::leftArrowRect() const {
  const QPoint o = gridOrigin();
  return QRect(o.x() + 3, o.y() + 3, digit_.height() + 2, digit_.height() + 2);
}

QRect DateSelector::rightArrowRect() const {
  const QPoint o = gridOrigin();
  const int right = o.x() + columns_ * 24 * digit_.width();
  return QRect(right - 3 - (digit_.height() + 2), o.y() + 3, digit_.height() + 2, digit_.height() + 2);
}

void DateSelector::scroll() {
  scrollTimer_.setInterval(100);
  if (scrollDirection_ < 0)
    previousMonth();
  else
    nextMonth();
}

void DateSelector::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton)
    return;
  const QPoint at = event->position().toPoint();
  if (leftArrowRect().contains(at))
    scrollDirection_ = -1;
  else if (rightArrowRect().contains(at))
    scrollDirection_ = 1;
  else
    return;
  pressedButton_ = event->button();
  if (scrollDirection_ < 0)
    previousMonth();
  else
    nextMonth();
  scrollTimer_.start(500);
}

void DateSelector::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton) {
    scrollTimer_.stop();
    pressedButton_ = 0;
  }
}

void DateSelector::keyPressEvent(QKeyEvent *event) {
  QDate d = selected_;
  const bool control = event->modifiers() & Qt::ControlModifier;
  switch (event->key()) {
  case Qt::Key_Left: d = d.addDays(-1); break;
  case Qt::Key_Right: d = d.addDays(1); break;
  case Qt::Key_Up: d = d.addDays(-7); break;
  case Qt::Key_Down: d = d.addDays(7); break;
  case Qt::Key_PageUp: d = d.addMonths(control ? -12 : -1); break;   // clamps to the month's last day
  case Qt::Key_PageDown: d = d.addMonths(control ? 12 : 1); break;
  default:
    QFrame::keyPressEvent(event);
    return;
  }
  selected_ = d;
  emit dateChanged(d);
  follow();
}

void DateSelector::follow() {
  const int shown = rows_ * columns_;
  const QDate end = firstMonth_.addMonths(shown);
  if (selected_ < firstMonth_)
    setFirstMonth(selected_);
  else if (selected_ >= end)
    setFirstMonth(QDate(selected_.year(), selected_.month(), 1).addMonths(-(shown - 1)));
  update();
}

void DateSelector::paintEvent(QPaintEvent *event) {
  QFrame::paintEvent(event);
  QPainter p(this);
  p.fillRect(contentsRect(), palette().color(QPalette::Base));
  const int dw = digit_.width(), dh = digit_.height();
  const int lineSpacing = fontMetrics().lineSpacing();
  const QPoint o = gridOrigin();
  QFont normal = font(), bold = font();
  bold.setWeight(QFont::Bold);
  for (int k = 0; k < rows_ * columns_; ++k) {
    const QDate month = firstMonth_.addMonths(k);
    const int mx = o.x() + 24 * dw * (k % columns_), my = o.y() + 10 * dh * (k / columns_);
    const QRect header(mx, my, 24 * dw, dh + 5);
    p.fillRect(header, palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(header.topLeft(), header.topRight());
    p.drawLine(header.topLeft(), header.bottomLeft());
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(header.bottomLeft(), header.bottomRight());
    p.drawLine(header.topRight(), header.bottomRight());
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(normal);
    p.drawText(header, Qt::AlignCenter, QStringLiteral("%1 %2").arg(QLatin1String(kMonths[month.month() - 1])).arg(month.year()));
    const int daysTop = my + dh + 10;
    for (int d = 0; d < 7; ++d)
      p.drawText(QRect(mx + dw + 3 * dw * d, daysTop, 3 * dw, lineSpacing), Qt::AlignRight | Qt::AlignVCenter,
                 QLatin1String(kDays[d]));
    p.setPen(palette().color(QPalette::Window).darker(115));
    p.drawLine(mx + dw, daysTop + lineSpacing, mx + 23 * dw, daysTop + lineSpacing);
    const int length = monthLength(month.year(), month.month());
    int column = month.dayOfWeek() - 1;
    int y = daysTop + lineSpacing + 2;
    for (int day = 1; day <= length; ++day) {
      const QDate date(month.year(), month.month(), day);
      const DayStyle s = dayStyle(date);
      QFont f = s.bold ? bold : normal;
      f.setUnderline(s.underline);
      p.setFont(f);
      const QRect cell(mx + dw + 3 * dw * column, y, 3 * dw, lineSpacing);
      if (date == selected_) {
        p.fillRect(cell, s.selectionFill);
        p.setPen(s.selectionText);
      } else {
        p.setPen(s.text);
      }
      p.drawText(cell.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, QString::number(day));
      if (date == today_) {
        p.setPen(s.todayFrame);
        p.setBrush(Qt::NoBrush);
        p.drawRect(cell.adjusted(0, 0, -1, -1));
      }
      if (++column == 7) {
        column = 0;
        y += lineSpacing;
      }
    }
  }
  QStyleOption arrow;
  arrow.initFrom(this);
  arrow.rect = leftArrowRect();
  style()->drawPrimitive(QStyle::PE_IndicatorArrowLeft, &arrow, &p, this);
  arrow.rect = rightArrowRect();
  style()->drawPrimitive(QStyle::PE_IndicatorArrowRight, &arrow, &p, this);
}
