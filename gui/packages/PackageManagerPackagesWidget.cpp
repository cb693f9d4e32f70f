#include "PackageManagerPackagesWidget.h"

#include "PackageManagerListView.h"
#include "PackageSystem.h"
#include "ProductIdentity.h"
#include "SearchBox.h"
#include "TolmLineEdit.h"
#include "TolmPopupMenu.h"
#include "WidgetStrip.h"

#include <QAction>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
const char head[] = "<table width=\"100%\" bgcolor=\"#f0f0f0\"><tr bgcolor=\"#cccccc\"><td colspan=\"2\"><h3>Package "
                    "Information</h3></td></tr>";
const char end[] = "<tr bgcolor=\"#ffffff\"><td></td></tr></table>";

QString line(const char *label, const QString &value)
{
  return QStringLiteral("<tr><td><p><b>") + QLatin1String(label) + QStringLiteral("</b></p></td><td>") + value +
         QStringLiteral("</td></tr>\n");
}

QString versionOf(const VersionNumber &v) { return v.toString(true, false, false); }
} // namespace

PackageManagerPackagesWidget::PackageManagerPackagesWidget(PackageSystem *system, QWidget *parent)
  : QWidget(parent), system_(system)
{
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(8);
  strip_ = new WidgetStrip(this, QStringLiteral("package-manager-toolbar"));
  search_ = new SearchBox(strip_, QStringLiteral("package-manager-filter"), SearchBox::ClearButton);
  search_->setPlaceholderText(QStringLiteral("Search Packages"));
  search_->setFixedWidth(220);
  strip_->addWidget(search_);
  strip_->addStretch(1);
  refreshButton_ = new QToolButton(strip_);
  refreshButton_->setAutoRaise(true);
  refreshButton_->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
  refreshButton_->setToolTip(QStringLiteral("Refresh Package List"));
  strip_->addWidget(refreshButton_);
  auto *optionsButton = new QToolButton(strip_);
  optionsButton->setText(QStringLiteral("Display Options"));
  optionsButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  optionsButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  optionsButton->setPopupMode(QToolButton::InstantPopup);
  optionsButton->setAutoRaise(true);
  options_ = new TolmPopupMenu(optionsButton);
  auto addOption = [this](int id, const char *text) {
    QAction *a = options_->addAction(QLatin1String(text));
    a->setCheckable(true);
    a->setData(id);
    connect(a, &QAction::triggered, this, [this, id] { optionMenuSelected(id); });
  };
  addOption(10, "Display All");
  addOption(0, "Display Not Installed");
  addOption(1, "Display Installed");
  addOption(2, "Display Updates");
  options_->addSeparator();
  addOption(11, "Include Legacy Packages");
  optionAction(10)->setChecked(true);
  optionsButton->setMenu(options_);
  strip_->addWidget(optionsButton);
  layout->addWidget(strip_, 0);

  list_ = new PackageManagerListView(system_, this);
  list_->setEmptyText(QStringLiteral("No matches"));
  layout->addWidget(list_, 100);
  connect(list_, &QTreeWidget::itemSelectionChanged, this, &PackageManagerPackagesWidget::selectionChanged);
  connect(refreshButton_, &QToolButton::clicked, list_, &PackageManagerListView::refreshPackageList);
  search_->setListView(list_);
  pane_ = new QTextBrowser(this);
  pane_->setFrameShape(QFrame::NoFrame);
  pane_->setOpenLinks(false);
  layout->addWidget(pane_, 40);
  connect(search_->lineEdit(), &QLineEdit::textChanged, list_, &PackageManagerListView::filterStringChanged);
  refresh();
  if (system_->count() == 0)
    showWarning();
  if (list_->topLevelItemCount())
    list_->scrollToItem(list_->topLevelItem(0));
}

// The list empties itself while it goes: no selection reports then.
PackageManagerPackagesWidget::~PackageManagerPackagesWidget() { list_->disconnect(this); }

QAction *PackageManagerPackagesWidget::optionAction(int id) const
{
  for (QAction *a : options_->actions())
    if (!a->isSeparator() && a->data().toInt() == id)
      return a;
  return nullptr;
}

void PackageManagerPackagesWidget::refresh()
{
  shown_ = nullptr;
  list_->refresh(true);
}

void PackageManagerPackagesWidget::setOptionMenu(int id)
{
  for (int other : {10, 0, 1, 2})
    optionAction(other)->setChecked(other == id);
}

void PackageManagerPackagesWidget::optionMenuSelected(int id)
{
  if (id == 11)
  {
    const bool on = !list_->showLegacyPackages();
    optionAction(11)->setChecked(on);
    list_->setShowLegacyPackages(on);
    return;
  }
  if (id == 10)
    showAll();
  else
    showStatus(id);
}

void PackageManagerPackagesWidget::showStatus(int status)
{
  setOptionMenu(status);
  list_->setStatusFilter(status);
}

void PackageManagerPackagesWidget::showAll()
{
  setOptionMenu(10);
  list_->clearStatusFilter();
}

void PackageManagerPackagesWidget::setFixedAction(int action) { list_->setFixedAction(action); }

void PackageManagerPackagesWidget::selectionChanged()
{
  const QList<PackageManagerListViewItem *> selected = list_->selectedVisibleItems();
  if (selected.size() == 1)
  {
    if (selected[0] == shown_)
      return;
    const PackageSystemPackageInfo *p = selected[0]->package();
    QString html = QLatin1String(head) + line("Description", p->description);
    if (!p->installedVersion.isNull())
      html += line("Installed Version", versionOf(p->installedVersion));
    if (!p->availableVersion.isNull())
      html += line("Latest Version", versionOf(p->availableVersion));
    html += line("Author", p->author);
    QStringList titles;
    for (const PackageSystemPackageInfo *d : p->allDependencies())
      titles.append(d->title);
    if (!titles.isEmpty())
      html += line("Required Additional Packages", titles.join(QStringLiteral("<br/>")));
    auto versioned = [](const QList<PackageSystemPackageInfo *> &list) {
      QStringList texts;
      for (const PackageSystemPackageInfo *q : list)
        texts.append(q->title + QLatin1Char(' ') + versionOf(q->isInstalled() ? q->installedVersion : q->availableVersion));
      return texts.join(QStringLiteral("<br/>"));
    };
    if (!p->replacedBy.isEmpty())
      html += line("Replaced By", versioned(p->replacedBy));
    if (!p->replaces.isEmpty())
      html += line("Replaces", versioned(p->replaces));
    html += QLatin1String(end) + p->documentationSection(QStringLiteral("Supported Targets"));
    if (!p->releaseNotes.isEmpty())
      html += QStringLiteral("<table width=\"100%\" bgcolor=\"#f0f0f0\"><tr bgcolor=\"#cccccc\"><td colspan=\"2\">"
                             "<h3>Release Notes</h3></td></tr>") +
              p->releaseNotes + QLatin1String(end);
    pane_->setHtml(html);
    shown_ = selected[0];
    return;
  }
  shown_ = nullptr;
  const QList<PackageSystemPackageInfo *> &all = system_->packagesByName();
  QString html = QLatin1String(head) + line("Total Packages", QString::number(all.size())) +
                 line("Total Packages Installed", QString::number(PackageSystem::countInstalled(all))) +
                 line("Total Packages With Updates Available", QString::number(PackageSystem::countUpdates(all)));
  if (selected.size() >= 2)
  {
    QList<PackageSystemPackageInfo *> s;
    for (PackageManagerListViewItem *row : selected)
      s.append(row->package());
    html += line("Total Selected Packages", QString::number(s.size())) +
            line("Total Selected Packages Installed", QString::number(PackageSystem::countInstalled(s))) +
            line("Total Selected Packages With Updates Available", QString::number(PackageSystem::countUpdates(s)));
  }
  pane_->setHtml(html + QLatin1String(end));
}

void PackageManagerPackagesWidget::showWarning()
{
  QString html = QStringLiteral("<table width=\"100%\" bgcolor=\"#f0f0f0\"><tr bgcolor=\"#cccccc\"><td><h3>Warning</h3>"
                                "</td></tr><tr><td>");
  if (PackageSystem::booleanSetting(QStringLiteral("Environment/Internet/Check Packages"), true))
    html += QStringLiteral("<p>") + QString::fromUtf8(tolmNameShort()) +
            QStringLiteral(" has been unable to download a list of available packages.</p><p>If you use a proxy "
                           "server for HTTP communication, please make sure that the <b>Environment > Internet "
                           "Options > HTTP Proxy Host</b> and <b>Environment > Internet Options > HTTP Proxy "
                           "Port</b> environment settings are correctly configured.<p>If this computer has no "
                           "Internet access then you can still install the packages by downloading them from <b>") +
            QString::fromUtf8(packageServerUrl(false)) +
            QStringLiteral("</b> on a machine that does have Internet access, copying them over to this machine and "
                           "manually installing them using <b>Tools > Packages > Manually Install "
                           "Packages...</b>.</p></td></tr>");
  else
    html += QStringLiteral("<p>No packages are visible because the <b>Internet Options > Automatically Check For "
                           "Packages</b> environment option is set to <b>No</b></p><p>Click the refresh button to "
                           "download the latest list of packages or set the <b>Internet Option > Automatically Check "
                           "For Packages</b> environment option to <b>Yes</b> in order to automatically update the "
                           "package list.</p></td></tr>");
  pane_->setHtml(html);
}
