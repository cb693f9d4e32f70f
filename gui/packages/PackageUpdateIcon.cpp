#include "PackageUpdateIcon.h"

#include "EnvironmentSettings.h"
#include "PackageSystem.h"
#include "PaintHelpers.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

TolmUpdateIcon::TolmUpdateIcon(QWidget *parent) : QLabel(parent)
{
  hide();
  setCursor(Qt::PointingHandCursor);
}

void TolmUpdateIcon::mousePressEvent(QMouseEvent *event)
{
  event->accept();
  activate();
}

PackageUpdateIcon::PackageUpdateIcon(PackageSystem *system, const std::function<void()> &updatePackages,
                                     QWidget *parent)
    : TolmUpdateIcon(parent), system_(system), updatePackages_(updatePackages)
{
  setObjectName(QStringLiteral("package-update-icon"));
  setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(16, 16));
  setToolTip(QStringLiteral("<p><b>Package Updates Available</b></p><p>Click here to see updates.</p>"));
  if (system_)
    connect(system_, &PackageSystem::packageListChanged, this, &PackageUpdateIcon::refresh);
}

void PackageUpdateIcon::refresh()
{
  setVisible(system_ && PackageSystem::anyUpdate(system_->packagesByName()));
}

void PackageUpdateIcon::activate()
{
  if (updatePackages_)
    updatePackages_();
  refresh();
}

ReleaseUpdateIcon::ReleaseUpdateIcon(const std::function<void(const QString &)> &openLink, QWidget *parent)
    : TolmUpdateIcon(parent), openLink_(openLink)
{
  setObjectName(QStringLiteral("release-update-icon"));
  setPixmap(style()->standardIcon(QStyle::SP_ArrowUp).pixmap(16, 16));
  setToolTip(QStringLiteral("<p><b>New Release Available</b></p><p>Click here to download it.</p>"));
}

void ReleaseUpdateIcon::setRelease(const QString &address, const VersionNumber &version)
{
  address_ = address;
  latest_ = version;
  refresh();
}

void ReleaseUpdateIcon::refresh() { setVisible(!address_.isEmpty()); }

void ReleaseUpdateIcon::activate()
{
  if (!address_.isEmpty() && openLink_)
    openLink_(address_);
}

PackageUpdateButton::PackageUpdateButton(QWidget *parent) : QToolButton(parent)
{
  setAutoRaise(true);
  setCursor(Qt::PointingHandCursor);
}

void PackageUpdateButton::setNotice(const QString &text, const QPixmap &pixmap, const QString &address, bool active)
{
  text_ = text;
  pixmap_ = pixmap;
  address_ = address;
  active_ = active;
  updateGeometry();
  update();
}

QSize PackageUpdateButton::sizeHint() const
{
  const QFontMetrics fm(font());
  const int w = fm.horizontalAdvance(text_);
  return QSize(w < 50 ? w + 31 : 81, fm.height() > 15 ? fm.height() + 2 : 18);
}

void PackageUpdateButton::paintEvent(QPaintEvent *)
{
  QPainter p(this);
  p.fillRect(rect(), palette().base());
  if (!pixmap_.isNull())
    p.drawPixmap(5, (height() - pixmap_.height() + 1) / 2, pixmap_);
  QFont f = font();
  f.setUnderline(isUnderlined());
  p.setFont(f);
  p.setPen(isUnderlined() ? QColor(0, 102, 204) : QColor(0, 0, 128));
  const QRect r(26, 0, width() - 5 - 26, height());
  p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, elideText(text_, QFontMetrics(f), r.width()));
}

void PackageUpdateButton::enterEvent(QEnterEvent *event)
{
  hovered_ = true;
  update();
  QToolButton::enterEvent(event);
}

void PackageUpdateButton::leaveEvent(QEvent *event)
{
  hovered_ = false;
  update();
  QToolButton::leaveEvent(event);
}

QString downloadsDirectory() { return EnvironmentSettings::tolmUserDir() + QStringLiteral("/downloads"); }
