#include "SearchBox.h"

#include "GuiText.h"
#include "TolmLineEdit.h"
#include "TolmLinearGradient.h"
#include "TolmToolButton.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>

namespace {
// The clear button's cross: grey, and red while the pointer is over it.
QIcon clearIcon() {
  QIcon icon;
  for (const auto &[mode, colour] : {std::pair{QIcon::Normal, QColor(140, 140, 140)},
                                     std::pair{QIcon::Active, QColor(200, 60, 50)}}) {
    QImage image(12, 12, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(0, 0, 12, 12));
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3.7, 3.7), QPointF(8.3, 8.3));
    p.drawLine(QPointF(8.3, 3.7), QPointF(3.7, 8.3));
    p.end();
    icon.addPixmap(QPixmap::fromImage(image), mode);
  }
  return icon;
}
}  // namespace

SearchBox::SearchBox(QWidget *parent, const QString &name, int buttonMode) : QFrame(parent) {
  setObjectName(name);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(2, 2, 2, 2);
  row_->setSpacing(0);
  edit_ = new TolmLineEdit(this);
  edit_->setFrame(false);
  row_->addWidget(edit_, 100);
  if (buttonMode != NoButton)
    row_->addSpacing(2);
  button_ = new TolmToolButton(this, QStringLiteral("clear-toolbutton-no-background"));
  button_->setAutoRaise(true);
  button_->setFixedSize(16, 16);
  button_->setIcon(clearIcon());
  button_->setIconSize(QSize(12, 12));
  button_->setFocusPolicy(Qt::NoFocus);
  button_->hide();
  row_->addWidget(button_, 0);
  if (buttonMode != NoButton)
    row_->addSpacing(2);
  edit_->installEventFilter(this);
  buttonMode_ = buttonMode;
  setButtonMode(buttonMode);
  connect(edit_, &QLineEdit::textChanged, this, &SearchBox::textChanged);
  connect(edit_, &TolmLineEdit::badgeClicked, this, &SearchBox::badgeClicked);
  setFocusProxy(edit_);
  if (!name.isEmpty())
    setPlaceholderText(guiText(guiKeyOf(name) + QStringLiteral(".description")));
  textChanged(QString());
}

void SearchBox::setButtonMode(int mode) {
  buttonMode_ = mode;
  disconnect(button_, &QToolButton::clicked, nullptr, nullptr);
  switch (mode) {
  case CloseButton:
    connect(button_, &QToolButton::clicked, this, &SearchBox::closeClicked);
    break;
  case ClearButton:
    connect(button_, &QToolButton::clicked, this, &SearchBox::clearAndFocus);
    break;
  case CancelButton:
    connect(button_, &QToolButton::clicked, this, &SearchBox::cancelClicked);
    break;
  default:
    break;
  }
  textChanged(edit_->text());
}

void SearchBox::textChanged(const QString &text) {
  switch (buttonMode_) {
  case NoButton:
    button_->hide();
    break;
  case ClearButton:
    button_->setVisible(!text.isEmpty());
    break;
  default:
    button_->show();
    break;
  }
}

void SearchBox::setListView(QAbstractItemView *list, bool forwardReturn) {
  list_ = list;
  forwardReturn_ = forwardReturn;
}

void SearchBox::setPlaceholderText(const QString &text) { edit_->setPlaceholderText(text); }
QString SearchBox::text() const { return edit_->text(); }
void SearchBox::setBadge(const QString &text) { edit_->setBadge(text); }
void SearchBox::setBadge(const QString &text, const TolmLinearGradient &g) { edit_->setBadge(text, g); }
void SearchBox::setBadge(const QString &text, const TolmLinearGradient &g, const TolmLinearGradient &hover) {
  edit_->setBadge(text, g, hover);
}

void SearchBox::clearAndFocus() {
  edit_->clear();
  edit_->setFocus();
}

bool SearchBox::eventFilter(QObject *watched, QEvent *event) {
  if (watched != edit_ || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
    return QFrame::eventFilter(watched, event);
  auto *key = static_cast<QKeyEvent *>(event);
  if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_Escape && escapeMode_ != EscapePassed) {
    switch (escapeMode_) {
    case EscapeClears:
      edit_->clear();
      break;
    case EscapeCloses:
      emit closeClicked();
      break;
    default:
      if (!edit_->text().trimmed().isEmpty())
        edit_->clear();
      else
        emit closeClicked();
      break;
    }
    return true;
  }
  if (!list_)
    return false;
  switch (key->key()) {
  case Qt::Key_Home:
  case Qt::Key_End:
  case Qt::Key_Up:
  case Qt::Key_Down:
    if (key->modifiers() == Qt::ControlModifier) {
      QKeyEvent plain(key->type(), key->key(), Qt::NoModifier, key->text());
      QApplication::sendEvent(list_, &plain);
      return false;
    }
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
      QApplication::sendEvent(list_, key);
      return true;
    }
    return false;
  case Qt::Key_PageUp:
  case Qt::Key_PageDown:
    QApplication::sendEvent(list_, key);
    return true;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    if (forwardReturn_) {
      QApplication::sendEvent(list_, key);
      return true;
    }
    return false;
  default:
    return false;
  }
}

void SearchBox::paintEvent(QPaintEvent *) {
  QPainter p(this);
  if (frameShape() == QFrame::Box && frameShadow() == QFrame::Plain) {
    p.setPen(palette().color(QPalette::Mid));
    for (int i = 0; i < lineWidth(); ++i)
      p.drawRect(rect().adjusted(i, i, -i - 1, -i - 1));
  } else {
    drawFrame(&p);
  }
}
