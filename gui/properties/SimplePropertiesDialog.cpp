#include "SimplePropertiesDialog.h"

#include "EnvironmentPropertyOptionsWidget.h"
#include "EnvironmentPropertyValue.h"
#include "PropertyClass.h"
#include "PropertyValue.h"
#include "PropertyValueList.h"
#include "PropertyListView.h"
#include "TolmFrame.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QScreen>
#include <QTreeWidgetItemIterator>

#include <algorithm>

SimplePropertiesDialog::SimplePropertiesDialog(const QString &heading, QWidget *parent,
                                               const PropertyValueList *values)
    : PageDialog(parent, QString(), StripLeft, true, false, QStringLiteral("Simple Properties Dialog"), QSize(480, 300))
{
  setHeading(heading);
  QStringList distinct;
  bool someEmpty = false;
  if (values)
    for (const PropertyValue *value : *values) {
      const QString page = value && value->propertyClass() ? value->propertyClass()->page() : QString();
      if (page.isEmpty())
        someEmpty = true;
      else if (!distinct.contains(page))
        distinct << page;
    }
  addPage(QStringLiteral("All"), new EnvironmentPropertyOptionsWidget(pages(), QStringLiteral("All"), values,
                                                                      QString(), true, 5));
  names_ << QStringLiteral("All");
  if (!distinct.isEmpty() && (someEmpty || distinct.size() > 1))
    for (const QString &page : distinct) {
      addPage(page, new EnvironmentPropertyOptionsWidget(pages(), page, values, page, true, 5));
      names_ << page;
    }
  showPage(QStringLiteral("All"));
  if (names_.size() == 1)
    hideButtons();
  fitPending_ = !(geometryValue() && !geometryValue()->valueText().trimmed().isEmpty());
}

void SimplePropertiesDialog::showEvent(QShowEvent *event)
{
  PageDialog::showEvent(event);
  // Measured once the pages have their real sizes.
  if (fitPending_) {
    fitPending_ = false;
    fitRows();
  }
}

// The default size shows only a few rows of a long list: the first time
// the dialog opens it grows, within the screen, until the page "All"
// shows every row without scrolling.
void SimplePropertiesDialog::fitRows()
{
  auto *all = qobject_cast<EnvironmentPropertyOptionsWidget *>(page(QStringLiteral("All")));
  PropertyListView *grid = all ? all->grid() : nullptr;
  if (!grid || !layout())
    return;
  int rows = 0;
  const int least = grid->fontMetrics().height() + 2;
  for (QTreeWidgetItemIterator it(grid); *it; ++it) {
    bool shown = !(*it)->isHidden();
    for (QTreeWidgetItem *p = (*it)->parent(); p && shown; p = p->parent())
      shown = p->isExpanded() && !p->isHidden();
    if (shown)
      rows += std::max(grid->visualItemRect(*it).height(), least);
  }
  const int header = grid->isHeaderHidden() ? 0 : grid->header()->sizeHint().height();
  const int wanted = rows + header + 2 * grid->frameWidth() + least / 2;
  layout()->activate();
  const int extra = wanted - grid->height();
  if (extra <= 0)
    return;
  QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  // Room for the window frame the window system adds.
  const int height = std::min(this->height() + extra, area.height() - 48);
  if (height <= this->height())
    return;
  QRect r = geometry();
  const QRect over = parentWidget() ? parentWidget()->window()->geometry() : area;
  r.setHeight(height);
  r.moveTop(over.y() + (over.height() - height) / 2);
  if (r.bottom() > area.bottom() - 24)
    r.moveBottom(area.bottom() - 24);
  if (r.top() < area.top() + 24)
    r.moveTop(area.top() + 24);
  setGeometry(r);
}
