#include "InstallWidgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSpacerItem>

InstallPushButton::InstallPushButton(const QString &text, QWidget *parent, const QString &name)
    : QPushButton(text, parent)
{
  setObjectName(name);
  setFixedWidth(88);
}

InstallSeparator::InstallSeparator(QWidget *parent) : QWidget(parent)
{
  setFixedHeight(2);
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addSpacing(4);
  auto *line = new QFrame(this);
  line->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  line->setLineWidth(1);
  line->setFixedHeight(2);
  layout->addWidget(line, 1);
  layout->addSpacing(4);
}

InstallSpacer::InstallSpacer(QWidget *parent, int width, int height, QSizePolicy::Policy horizontal,
                             QSizePolicy::Policy vertical)
    : QWidget(parent)
{
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addItem(new QSpacerItem(width, height, horizontal, vertical));
  setSizePolicy(horizontal, vertical);
}

namespace {

// A box being unpacked: the installer's emblem.
QPixmap drawInstallerPicture(int size)
{
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  QLinearGradient body(0, s * 0.35, 0, s * 0.95);
  body.setColorAt(0, QColor(92, 140, 214));
  body.setColorAt(1, QColor(36, 70, 152));
  QPainterPath box;
  box.moveTo(s * 0.15, s * 0.40);
  box.lineTo(s * 0.85, s * 0.40);
  box.lineTo(s * 0.85, s * 0.90);
  box.lineTo(s * 0.15, s * 0.90);
  box.closeSubpath();
  painter.setPen(QPen(QColor(24, 44, 100), s / 32.0));
  painter.setBrush(body);
  painter.drawPath(box);
  QPainterPath lid;
  lid.moveTo(s * 0.15, s * 0.40);
  lid.lineTo(s * 0.05, s * 0.25);
  lid.lineTo(s * 0.45, s * 0.25);
  lid.lineTo(s * 0.50, s * 0.40);
  painter.setBrush(QColor(140, 180, 235));
  painter.drawPath(lid);
  QPainterPath arrow;
  arrow.moveTo(s * 0.62, s * 0.08);
  arrow.lineTo(s * 0.74, s * 0.08);
  arrow.lineTo(s * 0.74, s * 0.26);
  arrow.lineTo(s * 0.82, s * 0.26);
  arrow.lineTo(s * 0.68, s * 0.40);
  arrow.lineTo(s * 0.54, s * 0.26);
  arrow.lineTo(s * 0.62, s * 0.26);
  arrow.closeSubpath();
  painter.setPen(QPen(QColor(30, 110, 40), s / 40.0));
  painter.setBrush(QColor(70, 180, 80));
  painter.drawPath(arrow);
  return pixmap;
}

QPixmap &dialogPixmap()
{
  static QPixmap pixmap;
  return pixmap;
}

QPixmap &windowIcon()
{
  static QPixmap pixmap;
  return pixmap;
}

} // namespace

QPixmap installerDialogPixmap()
{
  if (dialogPixmap().isNull())
    dialogPixmap() = drawInstallerPicture(48);
  return dialogPixmap();
}

void setInstallerDialogPixmap(const QPixmap &pixmap)
{
  dialogPixmap() = pixmap;
}

QPixmap installerWindowIcon()
{
  if (windowIcon().isNull())
    windowIcon() = drawInstallerPicture(32);
  return windowIcon();
}

void setInstallerWindowIcon(const QPixmap &pixmap)
{
  windowIcon() = pixmap;
}

QPixmap installerFeaturePixmap(bool installed)
{
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  if (installed) {
    painter.setPen(QColor(90, 90, 90));
    painter.setBrush(QColor(235, 235, 235));
    painter.drawRoundedRect(QRectF(1.5, 3.5, 13, 9), 1.5, 1.5);
    painter.setBrush(QColor(70, 130, 210));
    painter.drawRect(QRectF(3.5, 5.5, 9, 5));
  } else {
    painter.setPen(QPen(QColor(200, 40, 40), 2));
    painter.drawLine(QPointF(4, 4), QPointF(12, 12));
    painter.drawLine(QPointF(12, 4), QPointF(4, 12));
  }
  return pixmap;
}

QPixmap installerMaintenancePixmap(int choice)
{
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // A computer's screen, with the choice's mark over it.
  painter.setPen(QColor(90, 90, 90));
  painter.setBrush(QColor(235, 235, 235));
  painter.drawRoundedRect(QRectF(2.5, 4.5, 22, 16), 2, 2);
  painter.setBrush(QColor(70, 130, 210));
  painter.drawRect(QRectF(5.5, 7.5, 16, 10));
  painter.setBrush(QColor(160, 160, 160));
  painter.drawRect(QRectF(9.5, 21.5, 8, 4));
  switch (choice) {
  case 4: // modify: a pencil
    painter.setPen(QPen(QColor(200, 150, 30), 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(29, 12), QPointF(17, 28));
    break;
  case 5: // repair: a spanner
    painter.setPen(QPen(QColor(110, 110, 120), 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(28, 14), QPointF(18, 28));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(110, 110, 120), 2.5));
    painter.drawEllipse(QPointF(27, 13), 3.5, 3.5);
    break;
  default: // remove: a cross
    painter.setPen(QPen(QColor(200, 40, 40), 3.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(19, 17), QPointF(29, 29));
    painter.drawLine(QPointF(29, 17), QPointF(19, 29));
    break;
  }
  return pixmap;
}
