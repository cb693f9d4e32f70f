#include "Splash.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "ProductIdentity.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

Splash::Splash(QWidget *parent, const QPixmap &pixmap, int timeoutMs, const QString &message, bool flag)
  : QLabel(parent, Qt::Window | Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                     Qt::CustomizeWindowHint),
    message_(message.isEmpty() ? QStringLiteral("Initializing...") : message)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *fade = settings ? settings->splashScreen() : nullptr;
  if (fade && fade->intValue() == 1)
    setWindowOpacity(0.0);
  init(pixmap, flag, timeoutMs);
}

Splash::Splash(QWidget *parent, const QString &imageFile, int timeoutMs, const QString &message, bool flag)
  : Splash(parent, QPixmap(imageFile), timeoutMs, message, flag)
{
}

void Splash::init(const QPixmap &pixmap, bool, int timeoutMs)
{
  setObjectName(QStringLiteral("splash"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowModality(Qt::ApplicationModal);
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setPixmap(pixmap);
  QFont small = font();
  small.setPointSize(7);
  setFont(small);
  resize(pixmap.size() + QSize(2, 2));
  if (QScreen *screen = QApplication::primaryScreen())
    move(screen->geometry().center() - rect().center());
  if (timeoutMs != 0) {
    auto *timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("splash-screen-timer"));
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &Splash::timeout);
    timer->start(timeoutMs);
  }
  show();
  repaint();
}

void Splash::message(const QString &text)
{
  message_ = text;
  repaint();
}

void Splash::fadeStep()
{
  if (windowOpacity() < 1.0)
    setWindowOpacity(qMin(1.0, windowOpacity() + 0.1));
}

void Splash::timeout() { hide(); }

void Splash::paintEvent(QPaintEvent *)
{
  QPainter p(this);
  drawFrame(&p);
  const QPixmap picture = pixmap();
  if (picture.isNull())
    return;
  // The picture with the copyright lines is composed once (again when the
  // font changes); each progress text is drawn over it.  The start-up
  // repaints this window once for every step.
  if (composed_.isNull() || composedFont_ != font() || composedFrom_ != picture.cacheKey()) {
    composed_ = picture.copy();
    composedFont_ = font();
    composedFrom_ = picture.cacheKey();
    QPainter c(&composed_);
    c.setFont(font());
    c.setPen(QColor(64, 64, 64));
    const int h = c.fontMetrics().height();
    int y = (height() * 2) / 3 + (3 * h) / 2;
    for (const QString &line : copyrightLines()) {
      c.drawText(310, y, QString(QChar(0xa9)) + QLatin1Char(' ') + line);
      y += h;
    }
  }
  const QRect inside(1, 1, width() - 2, height() - 2);
  p.drawPixmap(inside, composed_, QRect(0, 0, width() - 2, height() - 2));
  p.setClipRect(inside.intersected(QRect(QPoint(1, 1), composed_.size())));
  p.setFont(font());
  p.setPen(QColor(64, 64, 64));
  p.drawText(311, (height() * 2) / 3 + 1, message_);
}
