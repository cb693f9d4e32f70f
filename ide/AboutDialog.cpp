#include "AboutDialog.h"

#include "ProductIdentity.h"
#include "TolmFrame.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include <sys/utsname.h>

QString AboutDialog::platformText()
{
  struct utsname names;
  if (uname(&names) != 0)
    return QStringLiteral("Unknown platform");
  return QString::fromLocal8Bit(names.sysname) + QLatin1Char(' ') + QString::fromLocal8Bit(names.machine);
}

QPixmap AboutDialog::splashImage()
{
  QPixmap pm(640, 360);
  QPainter p(&pm);
  QLinearGradient g(0, 0, 0, pm.height());
  g.setColorAt(0.0, QColor(250, 251, 253));
  g.setColorAt(1.0, QColor(214, 223, 236));
  p.fillRect(pm.rect(), g);
  p.fillRect(QRect(0, 0, pm.width(), 6), QColor(58, 94, 150));
  // A chip with its pins: the product's mark.
  const QRect chip(40, 60, 200, 200);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(120, 130, 145), 3));
  for (int i = 0; i < 8; ++i) {
    const int o = chip.left() + 20 + i * 23;
    p.drawLine(o, chip.top() - 16, o, chip.top());
    p.drawLine(o, chip.bottom(), o, chip.bottom() + 16);
    const int v = chip.top() + 20 + i * 23;
    p.drawLine(chip.left() - 16, v, chip.left(), v);
    p.drawLine(chip.right(), v, chip.right() + 16, v);
  }
  QLinearGradient face(chip.topLeft(), chip.bottomRight());
  face.setColorAt(0, QColor(70, 82, 104));
  face.setColorAt(1, QColor(34, 40, 52));
  p.setPen(Qt::NoPen);
  p.setBrush(face);
  p.drawRoundedRect(chip, 14, 14);
  p.setPen(QColor(235, 240, 248));
  QFont mark = p.font();
  mark.setPixelSize(46);
  mark.setBold(true);
  p.setFont(mark);
  p.drawText(chip, Qt::AlignCenter, QStringLiteral("ARM"));
  QFont title = p.font();
  title.setPixelSize(30);
  p.setFont(title);
  p.setPen(QColor(40, 58, 92));
  p.drawText(QRect(300, 60, 320, 90), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
             QString::fromUtf8(productName()));
  return pm;
}

AboutDialog::AboutDialog(QWidget *parent)
  : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::FramelessWindowHint)
{
  setObjectName(QStringLiteral("AboutDialog"));
  setModal(true);
  QFont small = font();
  small.setPointSize(7);
  setFont(small);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto *frame = new TolmFrame(this, QStringLiteral("about-dialog-frame"));
  auto *frameLayout = new QVBoxLayout(frame);
  frameLayout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame);

  const QPixmap image = splashImage();
  auto *picture = new QLabel(frame);
  picture->setFrameStyle(QFrame::NoFrame);
  picture->setPixmap(image);
  frameLayout->addWidget(picture);

  auto *ok = new QPushButton(QStringLiteral("OK"), picture);
  ok->setObjectName(QStringLiteral("help-dialog-ok-button"));
  ok->setDefault(true);
  ok->setGeometry(image.width() - 110, image.height() - 50, 80, 24);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto *info = new QTextEdit(picture);
  info->setObjectName(QStringLiteral("help-dialog-version-info"));
  info->setFrameStyle(QFrame::NoFrame);
  info->setReadOnly(true);
  QPalette pal = info->palette();
  const QColor back(232, 237, 245);
  pal.setColor(QPalette::Base, back);
  pal.setColor(QPalette::Window, back);
  info->setPalette(pal);
  const int top = image.height() / 2;
  info->setGeometry(310, top, image.width() - 310, ok->y() - top);
  info->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  info->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QString text = QStringLiteral("<font color=\"#808080\">") + QString::fromUtf8(productName()).toHtmlEscaped() +
                 QStringLiteral("<br/>Release ") + QString::fromUtf8(releaseText()).toHtmlEscaped() +
                 QStringLiteral("<br/>") + platformText().toHtmlEscaped() + QStringLiteral("<br/>");
  for (const QString &line : copyrightLines())
    text += QStringLiteral("<br/>") + QChar(0xa9) + QLatin1Char(' ') + line.toHtmlEscaped();
  text += QStringLiteral("</font>");
  info->setHtml(text);
  setFixedSize(image.size() + QSize(2, 2));
}
