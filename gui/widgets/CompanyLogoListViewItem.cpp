#include "CompanyLogoListViewItem.h"

#include "ProductIdentity.h"
#include "TolmLinearGradient.h"

#include <QApplication>
#include <QHeaderView>
#include <QMap>
#include <QPainter>
#include <QTreeWidget>

namespace
{
QMap<QString, QPixmap> &logoCache()
{
  static QMap<QString, QPixmap> cache;
  return cache;
}

// The vendor's name beside an image logo: bold, a little larger.
QFont nameFont(const QTreeWidget *view)
{
  QFont f = view ? view->font() : QApplication::font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.15);
  return f;
}

constexpr int NameGap = 8;
} // namespace

CompanyLogoListViewItem::CompanyLogoListViewItem(QTreeWidget *view, const QString &vendor)
  : TolmListViewItem(view, QStringList{vendor}, RowType), vendor_(vendor)
{
  setFlags(Qt::ItemIsEnabled);
  setToolTip(0, vendor);
  if (vendor == QLatin1String("Generic"))
    setSortGroup(-1);
  setExpanded(true);
}

void CompanyLogoListViewItem::setFirstVisible(bool first)
{
  if (firstVisible_ == first)
    return;
  firstVisible_ = first;
  invalidateHeight();
  repaint();
}

bool CompanyLogoListViewItem::hasImage(const QString &vendor)
{
  int length = 0;
  return vendorLogo(vendor, length) != nullptr;
}

QPixmap CompanyLogoListViewItem::logo(const QString &vendor, const QFont &font)
{
  auto it = logoCache().find(vendor);
  if (it != logoCache().end())
    return *it;
  QPixmap pixmap;
  int length = 0;
  if (const unsigned char *data = vendorLogo(vendor, length))
    pixmap.loadFromData(data, uint(length));
  if (!pixmap.isNull() && pixmap.height() != 24)
    pixmap = pixmap.scaledToHeight(24, Qt::SmoothTransformation);
  if (pixmap.isNull())
    pixmap = gradientTextPixmap(TolmLinearGradient(TolmLinearGradient::SolidGreen | TolmLinearGradient::AllEdges), vendor,
                                font, 20, 15);
  logoCache().insert(vendor, pixmap);
  return pixmap;
}

QPixmap CompanyLogoListViewItem::rowLogo() const
{
  const QTreeWidget *view = treeWidget();
  return logo(vendor_, view ? view->font() : QApplication::font());
}

void CompanyLogoListViewItem::updateHeight()
{
  const QPixmap pixmap = rowLogo();
  const int logoHeight = pixmap.deviceIndependentSize().toSize().height();
  setRowHeight(logoHeight + 50 + (firstVisible_ ? 0 : 30));
}

void CompanyLogoListViewItem::paintCell(QPainter *p, const QPalette &palette, int column, int w, int)
{
  const int h = height();
  p->fillRect(0, 0, w, h, palette.color(QPalette::Base));
  if (!firstVisible_) {
    p->setPen(QColor(208, 208, 208));
    p->drawLine(0, 30, w - 1, 30);
  }
  // The logo spans the columns: each cell paints its part of it.
  const QTreeWidget *view = treeWidget();
  const int shift = view ? view->header()->sectionPosition(column) : 0;
  const QPixmap pixmap = rowLogo();
  const QSize size = pixmap.deviceIndependentSize().toSize();
  const int x = 20 - shift, y = h - size.height() - 20;
  p->drawPixmap(x, y, pixmap);
  if (hasImage(vendor_)) {
    p->setFont(nameFont(view));
    p->setPen(QColor(70, 70, 70));
    p->drawText(QRect(x + size.width() + NameGap, y, 10000, size.height()), Qt::AlignLeft | Qt::AlignVCenter, vendor_);
  }
}
