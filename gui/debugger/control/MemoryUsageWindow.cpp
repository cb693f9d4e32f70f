/*
 * Wraps a three-column list in a dock window, hands it the keyboard focus and picks the dock site
 * by perspective; rows come in through listView().
 */
#include "MemoryUsageWindow.h"

#include "MemoryUsageListView.h"

#include <QVBoxLayout>

MemoryUsageWindow::MemoryUsageWindow(QWidget *parent)
  : TolmDockWindow(QStringLiteral("&Memory Usage"), QStringLiteral("MemoryUsageWindow"), parent,
                   QStringLiteral("$ide_memory_usage_window"))
{
  setObjectName(QStringLiteral("MemoryUsageWindow"));
  list_ = new MemoryUsageListView(this, QStringLiteral("MemoryUsage"));
  list_->setHeaderLabels({QStringLiteral("Memory"), QStringLiteral("Usage"), QStringLiteral("Size")});
  mainLayout()->addWidget(list_, 100);
  setFocusProxy(list_);
}

QString MemoryUsageWindow::defaultDockSite(const QString &perspective) const
{
  // The Standard perspective alone gets the site name with the leading star.
  return perspective == QLatin1String("Standard") ? QStringLiteral("*DockRightTop") : QStringLiteral("DockRightTop");
}
