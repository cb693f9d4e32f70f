#include "DisclosurePanel.h"

#include <QApplication>
#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QToolButton>

TitleLabel::TitleLabel(const QString &text, QWidget *parent, double fontScale) : QLabel(parent), title_(text) {
  init(fontScale);
}

TitleLabel::TitleLabel(const QPixmap &icon, const QString &text, QWidget *parent, double fontScale)
    : QLabel(parent), icon_(icon), title_(text) {
  init(fontScale);
}

void TitleLabel::init(double fontScale) {
  if (fontScale != 1.0) {
    QFont f = font();
    f.setPointSize(qMax(1, int(f.pointSizeF() * fontScale)));
    setFont(f);
  }
}

void TitleLabel::setText(const QString &text) {
  if (title_ == text)
    return;
  title_ = text;
  updateGeometry();
  update();
}

void TitleLabel::setPixmap(const QPixmap &icon) {
  icon_ = icon;
  updateGeometry();
  update();
}

void TitleLabel::setColor(const QColor &c) { colour_ = c; update(); }
void TitleLabel::setIconPosition(int p) { iconPosition_ = p; update(); }
void TitleLabel::setIconSpacing(int s) { iconSpacing_ = s; updateGeometry(); update(); }
void TitleLabel::setShowSecondText(bool on) { showSecond_ = on; update(); }
void TitleLabel::setLineColor(const QColor &c) { line_ = c; update(); }
void TitleLabel::setGradient(const TolmLinearGradient &g) { gradient_ = g; update(); }

void TitleLabel::setSecondText(const QString &text) {
  if (second_ == text)
    return;
  second_ = text;
  updateGeometry();
  update();
}

namespace {
QString withoutMnemonic(QString text) {
  for (int i = 0; i < text.size(); ++i)
    if (text[i] == QLatin1Char('&'))
      text.remove(i, 1);
  return text;
}
}  // namespace

QSize TitleLabel::sizeHint() const {
  const QFontMetrics fm(font());
  int w = 6, h = -1;
  const QSize is = icon_.deviceIndependentSize().toSize();
  if (!icon_.isNull()) {
    w = is.width() + iconSpacing_ + 6;
    h = is.height();
  }
  if (!title_.isEmpty()) {
    w += fm.horizontalAdvance(withoutMnemonic(title_)) + 2;
    h = qMax(h, fm.height());
  }
  if (!second_.isEmpty()) {
    w += fm.horizontalAdvance(second_) + 2;
    h = qMax(h, fm.height());
  }
  return QSize(w, h);
}

void TitleLabel::paintEvent(QPaintEvent *) {
  QPainter p(this);
  const QFontMetrics fm(font());
  if (gradient_.fillNumber() != 0)
    gradient_.draw(p, QRect(0, 0, width(), height()));
  int x = qMax(0, indent());
  const QSize is = icon_.deviceIndependentSize().toSize();
  if (iconPosition_ == 1) {
    if (!icon_.isNull()) {
      p.drawPixmap(x, (height() - is.height()) / 2, icon_);
      x += is.width();
    }
    x += iconSpacing_;
  }
  if (!title_.isEmpty()) {
    p.setPen(colour_.isValid() ? colour_ : palette().color(QPalette::WindowText));
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, title_);
    x += fm.horizontalAdvance(withoutMnemonic(title_));
  }
  if (iconPosition_ == 2) {
    p.drawPixmap(width() - is.width() - 5, (height() - is.height()) / 2, icon_);
    x = width() - is.width() - 10;
  } else {
    x += fm.horizontalAdvance(QLatin1Char(' '));
  }
  if (showSecond_ && !second_.isEmpty()) {
    p.setPen(QColor(0, 0, 128));
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, second_);
    x += fm.horizontalAdvance(second_) + fm.horizontalAdvance(QStringLiteral("  "));
  }
  if (iconPosition_ == 1 && line_.isValid()) {
    p.setPen(line_);
    p.drawLine(x, height() / 2, width() - 5, height() / 2);
  }
}

namespace {
// The two arrows of the hover style: pointing right (concealed) and down.
QIcon arrowIcon(bool down) {
  QPixmap file(down ? QStringLiteral(":/icons/disclosure-revealed.png") : QStringLiteral(":/icons/disclosure-concealed.png"));
  if (!file.isNull())
    return QIcon(file);
  // Narrow enough for the 6-pixel button of a header with the button at the left.
  QImage image(5, 9, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x4C607A));
  QPolygon tri;
  if (down)
    tri << QPoint(0, 3) << QPoint(5, 3) << QPoint(2, 6);
  else
    tri << QPoint(1, 1) << QPoint(4, 4) << QPoint(1, 7);
  p.drawPolygon(tri);
  p.end();
  return QIcon(QPixmap::fromImage(image));
}
}  // namespace

DisclosureWidget::DisclosureWidget(bool buttonAtRight, const QString &text, QWidget *parent, double fontScale,
                                   const QString &name)
    : QWidget(parent) {
  setObjectName(name);
  build(buttonAtRight, fontScale);
  conceal();
  setText(text);
}

DisclosureWidget::DisclosureWidget(bool buttonAtRight, QWidget *parent, const QString &name, double fontScale)
    : DisclosureWidget(buttonAtRight, QString(), parent, fontScale, name) {}

DisclosureWidget::DisclosureWidget(const QString &text, QWidget *parent, const QString &name, double fontScale)
    : DisclosureWidget(true, text, parent, fontScale, name) {}

void DisclosureWidget::build(bool buttonAtRight, double fontScale) {
  buttonAtRight_ = buttonAtRight;
  concealed_ = true;
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  label_ = new TitleLabel(QString(), this, fontScale);
  button_ = new QToolButton(this);
  button_->setObjectName(QStringLiteral("disclosure-no-background"));
  button_->setAutoRaise(true);
  if (buttonAtRight) {
    layout->addWidget(label_, 100);
    layout->addWidget(button_, 0);
    layout->addSpacing(5);
    layout->setSpacing(5);
  } else {
    button_->setFixedWidth(10);  // room for the arrow inside the button frame
    layout->addWidget(button_, 0);
    layout->addWidget(label_, 100);
    layout->setSpacing(0);
  }
  revealedIcon_ = arrowIcon(true);
  concealedIcon_ = arrowIcon(false);
  button_->setIconSize(QSize(5, 9));
  setButtonAlwaysVisible(false);
  connect(button_, &QToolButton::clicked, this, &DisclosureWidget::toggle);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  setCursor(Qt::PointingHandCursor);
  setMinimumHeight(qMax(qMax(label_->sizeHint().height(), 22), 9));
}

void DisclosureWidget::setText(const QString &text) {
  delete shortcut_;
  shortcut_ = nullptr;
  const QKeySequence key = QKeySequence::mnemonic(text);
  if (!key.isEmpty()) {
    shortcut_ = new QShortcut(key, this);
    shortcut_->setContext(Qt::WindowShortcut);
    connect(shortcut_, &QShortcut::activated, this, &DisclosureWidget::toggle);
  }
  label_->setText(text);
}

void DisclosureWidget::refreshTip() {
  button_->setToolTip(concealed_ ? revealTip_ : concealTip_);
}

void DisclosureWidget::setConcealTooltip(const QString &tip) {
  concealTip_ = tip;
  refreshTip();
}

void DisclosureWidget::setRevealTooltip(const QString &tip) {
  revealTip_ = tip;
  refreshTip();
}

void DisclosureWidget::reveal() {
  button_->setIcon(revealedIcon_);
  for (const QPointer<QWidget> &w : followers_)
    if (w)
      w->show();
  label_->setShowSecondText(false);
  concealed_ = false;
  refreshTip();
  emit revealed();
}

void DisclosureWidget::conceal() {
  button_->setIcon(concealedIcon_);
  for (const QPointer<QWidget> &w : followers_)
    if (w)
      w->hide();
  label_->setShowSecondText(true);
  concealed_ = true;
  refreshTip();
  emit concealed();
}

void DisclosureWidget::toggle() {
  if (concealed_)
    reveal();
  else
    conceal();
}

void DisclosureWidget::setConcealed(bool on) {
  if (on)
    conceal();
  else
    reveal();
}

void DisclosureWidget::addFollower(QWidget *widget) {
  if (!widget)
    return;
  for (const QPointer<QWidget> &w : followers_)
    if (w == widget)
      return;
  followers_.append(widget);
  widget->setVisible(!concealed_);
  refreshTip();
}

void DisclosureWidget::applyButtonVisibility(bool mouseInside) {
  button_->setVisible(alwaysVisible_ || mouseInside);
}

void DisclosureWidget::setButtonAlwaysVisible(bool on) {
  alwaysVisible_ = on;
  const QWidget *under = QApplication::widgetAt(QCursor::pos());
  applyButtonVisibility(under == this || under == label_ || under == button_);
}

void DisclosureWidget::setIconSets(const QIcon &revealed, const QIcon &concealed) {
  revealedIcon_ = revealed;
  concealedIcon_ = concealed;
  button_->setIcon(concealed_ ? concealedIcon_ : revealedIcon_);
  setMinimumHeight(qMax(qMax(label_->sizeHint().height(), 22), revealed.actualSize(QSize(64, 64)).height()));
  setButtonAlwaysVisible(true);
}

void DisclosureWidget::mousePressEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton)
    toggle();
  QWidget::mousePressEvent(event);
}

void DisclosureWidget::enterEvent(QEnterEvent *event) {
  applyButtonVisibility(true);
  QWidget::enterEvent(event);
}

void DisclosureWidget::leaveEvent(QEvent *event) {
  // Moving onto the label or the button keeps the button.
  const QWidget *under = QApplication::widgetAt(QCursor::pos());
  applyButtonVisibility(under == this || under == label_ || under == button_);
  QWidget::leaveEvent(event);
}

void GradientWidget::setGradient(const TolmLinearGradient &gradient) {
  gradient_ = gradient;
  update();
}

void GradientWidget::paintEvent(QPaintEvent *) {
  QPainter p(this);
  gradient_.draw(p, QRect(0, 0, width(), height()));
}

DisclosurePanel::DisclosurePanel(const QString &title, QWidget *parent, const QString &name, double fontScale)
    : TolmFrame(parent, name) {
  build(true, title, fontScale);
}

DisclosurePanel::DisclosurePanel(bool buttonAtRight, const QString &title, QWidget *parent, double fontScale,
                                 const QString &name)
    : TolmFrame(parent, name) {
  build(buttonAtRight, title, fontScale);
}

void DisclosurePanel::build(bool buttonAtRight, const QString &title, double fontScale) {
  setFrameStyle(QFrame::NoFrame);
  strip_ = new GradientWidget(this);
  strip_->setFixedWidth(25);
  strip_->hide();
  auto *outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto *inner = new QVBoxLayout;
  inner->setSpacing(2);
  header_ = new DisclosureWidget(buttonAtRight, title, this, fontScale);
  content_ = new QFrame(this);
  content_->setBackgroundRole(backgroundRole());
  contentLayout_ = new QVBoxLayout(content_);
  header_->addFollower(content_);
  inner->addSpacing(4);
  inner->addWidget(header_, 0);
  inner->addWidget(content_, 100);
  inner->addSpacing(4);
  outer->addWidget(strip_, 0);
  outer->addLayout(inner, 100);
  header_->conceal();
}

void DisclosurePanel::setGradient(const TolmLinearGradient &gradient) {
  strip_->setGradient(gradient);
  strip_->setVisible(gradient.fillNumber() != 0);
}

void DisclosurePanel::reveal() { header_->reveal(); }
void DisclosurePanel::conceal() { header_->conceal(); }
