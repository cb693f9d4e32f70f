#include "HelpBrowser.h"

#include "HelpView.h"

#include <QStyle>
#include <QVBoxLayout>

HelpBrowser::HelpBrowser(QWidget *parent)
    : TolmDockWindow(QStringLiteral("Browser"), QStringLiteral("HelpBrowser"), parent, QStringLiteral("$ide_help_browser"),
                     QPixmap())
{
  setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(16, 16));
  view_ = new HelpView(this);
  mainLayout()->addWidget(view_);
  setFocusProxy(view_);
}

QString HelpBrowser::defaultDockSite(const QString &perspective) const
{
  if (perspective == QLatin1String("Help"))
    return QStringLiteral("^DockEditRight");
  return QStringLiteral("DockEditRight");
}
