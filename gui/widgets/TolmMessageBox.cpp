#include "TolmMessageBox.h"

#include "ExternalBrowser.h"
#include "MessageBoxTitleLabel.h"
#include "PropertyValue.h"
#include "TolmFrame.h"
#include "TolmLabel.h"
#include "TolmLinearGradient.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
TolmMessageBox::Answerer &answerer() {
  static TolmMessageBox::Answerer a;
  return a;
}

// A round 32-pixel badge with a white mark: the question and success icons.
QPixmap roundIcon(const QColor &colour, bool tick) {
  QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QRadialGradient fill(QPointF(12, 10), 22);
  fill.setColorAt(0, colour.lighter(150));
  fill.setColorAt(1, colour);
  p.setPen(QPen(colour.darker(140), 1));
  p.setBrush(fill);
  p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
  p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  if (tick) {
    QPainterPath path;
    path.moveTo(9, 16.5);
    path.lineTo(14, 21.5);
    path.lineTo(23, 10.5);
    p.drawPath(path);
  } else {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(22);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("?"));
  }
  p.end();
  return QPixmap::fromImage(image);
}

int answerCode(int code0, int code1, int code2, int flag) {
  for (int word : {code0, code1, code2})
    if (word & flag)
      return word & 0xff;
  return 0;
}
}  // namespace

TolmMessageBox::Answerer TolmMessageBox::setAnswerer(Answerer a) {
  Answerer previous = answerer();
  answerer() = std::move(a);
  return previous;
}

bool TolmMessageBox::hasAnswerer() { return bool(answerer()); }
const TolmMessageBox::Answerer &TolmMessageBox::currentAnswerer() { return answerer(); }

QPixmap TolmMessageBox::iconPixmap(int kind) {
  switch (kind) {
  case Information:
    return QPixmap(QStringLiteral(":/icons/message-information.png"));
  case Warning:
    return QPixmap(QStringLiteral(":/icons/message-warning.png"));
  case Critical:
    return QPixmap(QStringLiteral(":/icons/message-critical.png"));
  case Question:
    return roundIcon(QColor(52, 101, 180), false);
  case Success:
    return roundIcon(QColor(46, 140, 52), true);
  default:
    return QPixmap();
  }
}

int TolmMessageBox::run(int icon, QWidget *parent, const QString &caption, const QString &heading,
                        const QString &text, int code0, int code1, int code2, PropertyValue *showAgain) {
  const int answerIfTrue = answerCode(code0, code1, code2, AnswerIfTrue);
  const int answerIfFalse = answerCode(code0, code1, code2, AnswerIfFalse);
  if (showAgain) {
    const bool value = showAgain->toBool();
    if (answerIfTrue != 0 && value)
      return answerIfTrue;
    if (answerIfFalse != 0 && !value)
      return answerIfFalse;
  }
  auto *box = new TolmMessageBox(caption, heading, text, icon, code0, code1, code2, showAgain, answerIfFalse,
                                 parent, QString(), true);
  int result;
  if (answerer()) {
    const int code = answerer()(*box);
    if (QPushButton *b = code ? box->button(code) : nullptr)
      b->click();
    else
      box->close();
    result = box->result();
  } else {
    result = box->exec();
  }
  delete box;
  return result;
}

TolmMessageBox::TolmMessageBox(const QString &caption, const QString &heading, const QString &text, int icon,
                               int code0, int code1, int code2, PropertyValue *showAgain, int answerIfFalse,
                               QWidget *parent, const QString &name, bool modal, Qt::WindowFlags flags)
    : TolmDialog(parent, name, modal, QString(), QSize(-1, -1), flags | Qt::Dialog) {
  showAgain_ = showAgain;
  build(caption, heading, text, icon, code0, code1, code2, answerIfFalse);
}

TolmMessageBox::TolmMessageBox(QWidget *parent, const QString &name)
    : TolmDialog(parent, name, true, QString(), QSize(-1, -1), Qt::Dialog) {
  build(QString(), QString(), QString(), NoIcon, Ok, 0, 0, 0);
}

void TolmMessageBox::build(const QString &caption, const QString &heading, const QString &text, int icon,
                           int code0, int code1, int code2, int answerIfFalse) {
  setHeading(QString());
  headingLabel()->hide();
  body_ = new TolmLabel(mainFrame());
  body_->setMinimumWidth(350);
  body_->setWordWrap(true);
  body_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  body_->setOpenExternalLinks(false);
  bodyLayout_ = new QVBoxLayout(mainFrame());
  bodyLayout_->setContentsMargins(20, 20, 20, 20);
  bodyLayout_->addWidget(body_, 100);
  showWhenTrue_ = answerIfFalse != 0;
  buttonFrame(false);
  setButtons(code0, code1, code2, 0);
  if (showAgain_) {
    TolmFrame *frame = optionFrame(false);
    showAgainBox_ = new QCheckBox(QStringLiteral("&Show this dialog next time"), frame);
    showAgainBox_->setChecked(true);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    row->addSpacing(8);
    row->addWidget(showAgainBox_, 0);
    row->addStretch(100);
  }
  connect(body_, &QLabel::linkActivated, this, &TolmMessageBox::linkActivated);
  setCaption(caption);
  setText(text);
  setIcon(icon);
  setHeadingText(heading);
}

void TolmMessageBox::setText(const QString &text) { body_->setText(text); }
QString TolmMessageBox::text() const { return body_->text(); }
void TolmMessageBox::setTextFormat(Qt::TextFormat format) { body_->setTextFormat(format); }
Qt::TextFormat TolmMessageBox::textFormat() const { return body_->textFormat(); }

void TolmMessageBox::setHeadingText(const QString &text) {
  headingLabel()->setText(text);
  headingLabel()->setVisible(!text.isEmpty());
  headerFrame()->setVisible(!text.isEmpty());
}

void TolmMessageBox::setIcon(int kind) {
  static const int fills[] = {0, 44, 45, 46, 44, 40};
  if (kind < 1 || kind > 5) {
    headingLabel()->setGradient(TolmLinearGradient());
    headingLabel()->setPixmap(QPixmap());
    return;
  }
  headingLabel()->setGradient(TolmLinearGradient(fills[kind]));
  headingLabel()->setPixmap(iconPixmap(kind));
}

void TolmMessageBox::addWidget(QWidget *widget, int stretch) { bodyLayout_->addWidget(widget, stretch); }

void TolmMessageBox::buttonClicked() {
  if (showAgain_ && showAgainBox_) {
    const bool checked = showAgainBox_->isChecked();
    showAgain_->setValue(showWhenTrue_ ? checked : !checked);
  }
  TolmDialog::buttonClicked();
}

void TolmMessageBox::linkActivated(const QString &url) { openLink(url); }

void TolmMessageBox::accept() { QDialog::accept(); }

void TolmMessageBox::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Escape && escapeButtonIndex() >= 0) {
    buttonAt(escapeButtonIndex())->animateClick();
    event->accept();
    return;
  }
  if (!(event->modifiers() & Qt::AltModifier)) {
    const int key = event->key() & ~(Qt::KeyboardModifierMask);
    for (QPushButton *b : findChildren<QPushButton *>()) {
      const QKeySequence mnemonic = QKeySequence::mnemonic(b->text());
      if (mnemonic.isEmpty())
        continue;
      const int accel = mnemonic[0].toCombined() & ~(Qt::KeyboardModifierMask);
      if (key != 0 && accel != 0 && key == accel) {
        b->animateClick();
        return;
      }
    }
  }
  QDialog::keyPressEvent(event);
}

void TolmMessageBox::closeEvent(QCloseEvent *event) {
  QDialog::closeEvent(event);
  if (result() == 0 && escapeButtonIndex() >= 0)
    setResult(buttonCode(escapeButtonIndex()));
}

QString TolmCheckMessageBox::answerText(int bit) {
  switch (bit) {
  case Yes: return QStringLiteral("&Yes");
  case YesToAll: return QStringLiteral("Yes to &All");
  case Ok: return QStringLiteral("&OK");
  case Retry: return QStringLiteral("&Retry");
  case No: return QStringLiteral("&No");
  case NoToAll: return QStringLiteral("No to A&ll");
  case Ignore: return QStringLiteral("&Ignore");
  case IgnoreAll: return QStringLiteral("I&gnore All");
  case Cancel: return QStringLiteral("&Cancel");
  default: return QString();
  }
}

TolmCheckMessageBox::TolmCheckMessageBox(QWidget *parent, const QString &caption, const QString &text,
                                         const QPixmap &icon, int answers, int defaultAnswer)
    : QDialog(parent, Qt::Dialog) {
  setObjectName(QStringLiteral("tolm-check-message-box"));
  setModal(true);
  setWindowTitle(caption);
  setMinimumWidth(600);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  auto *top = new QHBoxLayout;
  layout->addLayout(top);
  if (!icon.isNull()) {
    auto *iconLabel = new QLabel(this);
    iconLabel->setPixmap(icon);
    iconLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    top->addWidget(iconLabel, 0);
  }
  auto *textLabel = new QLabel(text, this);
  textLabel->setWordWrap(true);
  top->addWidget(textLabel);
  auto *row = new QHBoxLayout;
  row->setSpacing(6);
  layout->addLayout(row);
  row->addStretch(1);
  for (int bit = 1; bit <= Cancel; bit <<= 1) {
    if (!(answers & bit))
      continue;
    auto *b = new QPushButton(answerText(bit), this);
    b->setObjectName(QStringLiteral("answer-%1").arg(bit, 3, 16, QLatin1Char('0')));
    connect(b, &QPushButton::clicked, this, [this, bit] { buttonClicked(bit); });
    if (bit == defaultAnswer) {
      b->setDefault(true);
      b->setFocus();
    }
    row->addWidget(b);
  }
  row->addStretch(1);
  adjustSize();
  if (QScreen *screen = QGuiApplication::primaryScreen()) {
    const QRect d = screen->geometry();
    move((d.left() + d.right()) / 2 - width() / 2, (d.top() + d.bottom()) / 2 - height() / 2);
  }
}

int TolmCheckMessageBox::run(QWidget *parent, const QString &caption, const QString &text, const QPixmap &icon,
                             int answers, int defaultAnswer) {
  auto *box = new TolmCheckMessageBox(parent, caption, text, icon, answers, defaultAnswer);
  int result;
  if (TolmMessageBox::hasAnswerer()) {
    // The answerer sees a plain message box with the same texts and answers
    // with a bit.
    TolmMessageBox stand(caption, QString(), text, TolmMessageBox::NoIcon, TolmDialog::Ok, 0, 0, nullptr, 0);
    const int bit = TolmMessageBox::currentAnswerer()(stand);
    result = (answers & bit) && (bit & (bit - 1)) == 0 ? bit : 0;
  } else {
    result = box->exec();
  }
  delete box;
  return result;
}
