#include "PropertyListView.h"

#include "ProjectElement.h"
#include "ProjectPropertyValue.h"
#include "ProjectSystem.h"
#include "PropertyClass.h"
#include "PropertyGridItem.h"
#include "PropertyGridModel.h"
#include "PropertyIcons.h"
#include "PropertyOperations.h"
#include "PropertyValue.h"
#include "PropertyValueGroupClass.h"
#include "PropertyValueGroupValue.h"
#include "PropertyValueList.h"
#include "PropertyWindowServices.h"
#include "TolmListViewItem.h"
#include "TolmPopupMenu.h"
#include "XMLElement.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QHeaderView>
#include <QPainter>


PropertyListView::PropertyListView(QWidget *parent, const QString &name, int options)
    : TolmListView(parent, name, options)
{
  setUp();
}

PropertyListView::PropertyListView(QWidget *parent, const PropertyValueList *values, const QString &name,
                                   int options)
    : TolmListView(parent, name, options)
{
  setUp();
  showProperties(values, nullptr, QString(), QString(), false, QString(), false);
}

PropertyListView::~PropertyListView()
{
  // The base class empties the list as it goes; this class is gone by then.
  disconnect(this, nullptr, this, nullptr);
  rows_.clear();
}

void PropertyListView::setUp()
{
  setColumnCount(2);
  setHeaderLabels({QStringLiteral("Property"), QStringLiteral("Setting")});
  setEmptyText(QStringLiteral("No matches"));
  setDisplayFlags(256);
  header()->setSectionsClickable(true);
  header()->setSortIndicatorShown(false);
  setSortingEnabled(false);
  setRootIsDecorated(false);
  setIndentation(0);
  setUniformRowHeights(false);
  setSorting(0, true);
  // The setting column keeps room for its heading when the names are wide.
  header()->setMinimumSectionSize(fontMetrics().horizontalAdvance(QStringLiteral("Setting")) + 24);
  connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current, QTreeWidgetItem *) {
    updateAdornments(current);
    emit propertySelectionChanged(current);
  });
  connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *row, int column) {
    itemDoubleClicked(row, QPoint(), column);
  });
  connect(this, &QTreeWidget::itemExpanded, this, &PropertyListView::saveGroupSettings);
  connect(this, &QTreeWidget::itemCollapsed, this, &PropertyListView::saveGroupSettings);
}

void PropertyListView::fitFirstColumn()
{
  if (userResizedColumns())
    return;
  const QFontMetrics metrics(font());
  QFont bold = font();
  bold.setBold(true);
  const QFontMetrics boldMetrics(bold);
  int widest = metrics.horizontalAdvance(headerItem()->text(0)) + 24;
  for (QTreeWidgetItem *row : allItems()) {
    if (dynamic_cast<PropertyGridItem *>(row))
      widest = qMax(widest, metrics.horizontalAdvance(row->text(0)) + 15 + 16 + 4 + 12);
  }
  // The names take the width they need but leave at least half of the
  // list (and room for the heading) to the settings, so that both columns
  // are in view; a longer name is cut short with "...".
  const int view = viewport()->width();
  const int room = view - qMax(header()->minimumSectionSize(), view / 2);
  const int width = qMax(1, qMin(qMax(120, widest), room));
  if (columnWidth(0) != width)
    setColumnWidth(0, width);
}

void PropertyListView::resizeEvent(QResizeEvent *event)
{
  TolmListView::resizeEvent(event);
  fitFirstColumn();
}

bool PropertyListView::viewportEvent(QEvent *event)
{
  // The viewport also narrows when the vertical scroll bar comes.
  const bool done = TolmListView::viewportEvent(event);
  if (event->type() == QEvent::Resize)
    fitFirstColumn();
  return done;
}

void PropertyListView::clear()
{
  rows_.clear();
  TolmListView::clear();
}

PropertyGridItem *PropertyListView::currentPropertyRow() const
{
  return dynamic_cast<PropertyGridItem *>(currentItem());
}

TolmListViewItem *PropertyListView::groupRow(const QString &name)
{
  for (int i = 0; i < topLevelItemCount(); ++i)
    if (auto *row = dynamic_cast<TolmListViewItem *>(topLevelItem(i)))
      if (!dynamic_cast<PropertyGridItem *>(row) && row->text(0) == name)
        return row;
  auto *row = new TolmListViewItem(this, QStringList{name});
  row->setBold(true);
  row->setItemStyle(groupStyle_ ? TolmListViewItem::Subgroup : TolmListViewItem::Title);
  row->setExpanded(true);
  row->setPixmap(0, PropertyIcons::group());
  row->setSortGroup(PropertyGridModel::groupSortGroup(name));
  row->setFirstColumnSpanned(true);
  return row;
}

PropertyGridItem *PropertyListView::addRow(QTreeWidgetItem *parent, PropertyValue *value)
{
  auto *row = parent ? new PropertyGridItem(parent, nullptr, value) : new PropertyGridItem(this, nullptr, value);
  rows_.insert(value->propertyClass(), row);
  return row;
}

void PropertyListView::showProperties(const PropertyValueList *values, PropertyOperations *observer,
                                      const QString &page, const QString &search, bool noFavoritesGroup,
                                      const QString &group, bool modifiedOnly)
{
  suspendSorting();
  clear();
  observer_ = observer;
  searchWords_ = PropertyGridModel::searchWords(search);
  if (values)
    for (const PropertyGridModel::Row &r :
         PropertyGridModel::groupedRows(*values, page, search, noFavoritesGroup, group, modifiedOnly)) {
      TolmListViewItem *parent = groupRow(r.group);
      addRow(parent, r.value);
      parent->setExpanded(true);
    }
  grouped_ = true;
  resumeSorting();
  fitFirstColumn();
  if (topLevelItemCount() > 0 && topLevelItem(0)->childCount() > 0)
    setCurrentItem(topLevelItem(0)->child(0));
}

void PropertyListView::showPropertiesByState(const PropertyValueList *values, PropertyOperations *observer,
                                             const QString &search)
{
  const QString remembered = currentItem() ? currentItem()->text(0) : QString();
  suspendSorting();
  clear();
  observer_ = observer;
  searchWords_ = PropertyGridModel::searchWords(search);
  if (values)
    for (const PropertyGridModel::Row &r : PropertyGridModel::rowsByState(*values, search)) {
      TolmListViewItem *parent = nullptr;
      for (int i = 0; i < topLevelItemCount() && !parent; ++i)
        if (topLevelItem(i)->text(0) == r.group)
          parent = dynamic_cast<TolmListViewItem *>(topLevelItem(i));
      if (!parent) {
        parent = new TolmListViewItem(this, QStringList{r.group});
        parent->setBold(true);
        parent->setItemStyle(TolmListViewItem::Subgroup);
        parent->setSortGroup(r.sortGroup);
        parent->setPixmap(0, PropertyIcons::group());
        parent->setFirstColumnSpanned(true);
        parent->setExpanded(true);
      }
      addRow(parent, r.value);
    }
  grouped_ = false;
  resumeSorting();
  fitFirstColumn();
  if (topLevelItemCount() > 0 && topLevelItem(0)->childCount() > 0)
    setCurrentItem(topLevelItem(0)->child(0));
  if (!remembered.isEmpty())
    selectPropertyNamed(remembered);
}

void PropertyListView::updatePropertyValues(const PropertyValueList *values, PropertyOperations *observer)
{
  observer_ = observer;
  QList<PropertyValue *> fresh;
  QSet<PropertyGridItem *> kept;
  if (values)
    for (PropertyValue *value : *values) {
      // The search the rows were shown with still holds.
      if (!value || !value->propertyClass() || !PropertyGridModel::matchesWords(value, searchWords_))
        continue;
      if (PropertyGridItem *row = rows_.value(value->propertyClass())) {
        row->setPropertyValue(value);
        kept.insert(row);
      } else {
        fresh.append(value);
      }
    }
  for (auto it = rows_.begin(); it != rows_.end();) {
    if (!kept.contains(it.value())) {
      delete it.value();
      it = rows_.erase(it);
    } else {
      ++it;
    }
  }
  if (grouped_)
    for (int i = topLevelItemCount() - 1; i >= 0; --i)
      if (!dynamic_cast<PropertyGridItem *>(topLevelItem(i)) && topLevelItem(i)->childCount() == 0)
        delete topLevelItem(i);
  for (PropertyValue *value : fresh) {
    if (grouped_) {
      const QString group = value->propertyClass()->group().isEmpty() ? QStringLiteral("(Miscellaneous)")
                                                                       : value->propertyClass()->group();
      addRow(groupRow(group), value);
    } else {
      addRow(nullptr, value);
    }
  }
  viewport()->update();
}

void PropertyListView::selectPropertyNamed(const QString &displayName)
{
  if (currentItem() && currentItem()->text(0) == displayName)
    return;
  for (QTreeWidgetItem *row : allItems())
    if (dynamic_cast<PropertyGridItem *>(row) && row->text(0) == displayName) {
      setCurrentItem(row);
      scrollToItem(row);
      return;
    }
}

void PropertyListView::mousePressEvent(QMouseEvent *event)
{
  QTreeWidgetItem *row = itemAt(event->position().toPoint());
  const int column = columnAt(event->position().toPoint().x());
  TolmListView::mousePressEvent(event);
  if (row && event->button() == Qt::LeftButton)
    itemPressed(row, event->position().toPoint(), column);
}

void PropertyListView::itemPressed(QTreeWidgetItem *row, const QPoint &point, int column)
{
  if (!row)
    return;
  if (column == 0 && point.x() <= 19 && row->childCount() > 0) {
    row->setExpanded(!row->isExpanded());
  } else if (auto *property = dynamic_cast<PropertyGridItem *>(row)) {
    if (property->editor())
      property->editor()->setFocus();
  }
  emit propertySelectionChanged(row);
}

void PropertyListView::itemDoubleClicked(QTreeWidgetItem *row, const QPoint &, int column)
{
  auto *property = dynamic_cast<PropertyGridItem *>(row);
  if (!property || (column != 0 && column != 1) || !property->propertyValue() ||
      property->propertyValue()->isReadOnly())
    return;
  property->editPropertyUsingDialog();
}

void PropertyListView::contextMenuEvent(QContextMenuEvent *event)
{
  const QPoint local = viewport()->mapFrom(this, event->pos());
  QTreeWidgetItem *row = itemAt(local);
  if (row)
    setCurrentItem(row);
  const int column = columnAt(local.x());
  emit rightButtonPressed(row, event->globalPos(), column);
  contextMenuRequested(row, event->globalPos(), column);
}

TolmPopupMenu *PropertyListView::contextMenuFor(QTreeWidgetItem *row)
{
  auto *property = dynamic_cast<PropertyGridItem *>(row);
  PropertyValue *value = property ? property->propertyValue() : nullptr;
  if (!PropertyGridModel::projectValue(value) || !value->propertyClass())
    return nullptr;
  auto *menu = new TolmPopupMenu(this, QStringLiteral("property-context-menu"));
  if (!value->isInherited())
    menu->addAction(QStringLiteral("&Use Inherited Value"), this, &PropertyListView::useInheritedValue);
  const int type = value->propertyClass()->type();
  if (type == PropertyClass::FileName || type == PropertyClass::ProjFileName) {
    menu->addAction(QStringLiteral("&Open"), this, &PropertyListView::openFileFromProperty);
    const QString text = value->valueText();
    if (text.startsWith(QLatin1String("$(TargetsDir)")) || text.startsWith(QLatin1String("$(TolmDir)")))
      menu->addAction(QStringLiteral("I&mport"), this, &PropertyListView::importFileFromProperty);
  }
  if (PropertyGridModel::favoritesGrouped()) {
    const bool favourite = PropertyGridModel::isFavorite(value);
    menu->addAction(QIcon(PropertyIcons::favorite()), favourite ? QStringLiteral("Forget &Favorite") : QStringLiteral("Make &Favorite"),
                    this, &PropertyListView::toggleFavorite);
  }
  menu->addAction(QStringLiteral("&Copy Property Value"), this, &PropertyListView::copyPropertyValue);
  menu->addAction(QStringLiteral("Copy Property &Name"), this, &PropertyListView::copyPropertyName);
  menu->addAction(QStringLiteral("Copy Property &Save Name"), this, &PropertyListView::copyPropertySaveName);
  return menu;
}

void PropertyListView::contextMenuRequested(QTreeWidgetItem *row, const QPoint &point, int)
{
  TolmPopupMenu *menu = contextMenuFor(row);
  if (!menu)
    return;
  menu->exec(point);
  delete menu;
}

void PropertyListView::saveGroupSettings() {}

void PropertyListView::toggleFavorite()
{
  PropertyGridItem *row = currentPropertyRow();
  PropertyValue *value = row ? row->propertyValue() : nullptr;
  if (!PropertyGridModel::projectValue(value))
    return;
  PropertyGridModel::toggleFavorite(value->propertyClass()->name());
  if (observer_)
    observer_->favoritesChanged(value);
}

void PropertyListView::copyPropertyValue()
{
  if (PropertyGridItem *row = currentPropertyRow())
    if (PropertyGridModel::projectValue(row->propertyValue()))
      QApplication::clipboard()->setText(row->propertyValue()->valueText());
}

void PropertyListView::copyPropertyName()
{
  PropertyGridItem *row = currentPropertyRow();
  if (!row || !PropertyGridModel::projectValue(row->propertyValue()))
    return;
  const PropertyClass *c = row->propertyValue()->propertyClass();
  QString text;
  for (const QString &part : {c->page(), c->group(), c->shortDescription()}) {
    if (!text.isEmpty() && !part.isEmpty())
      text += QStringLiteral(" > ");
    text += part;
  }
  QApplication::clipboard()->setText(text);
}

void PropertyListView::copyPropertySaveName()
{
  if (PropertyGridItem *row = currentPropertyRow())
    if (PropertyGridModel::projectValue(row->propertyValue()))
      QApplication::clipboard()->setText(row->propertyValue()->propertyClass()->name());
}

void PropertyListView::rowChanged(PropertyGridItem *row)
{
  if (observer_)
    observer_->propertyChanged(row->propertyValue());
  row->removeAdornments();
  row->refresh();
  viewport()->update();
}

void PropertyListView::useInheritedValue()
{
  PropertyGridItem *row = currentPropertyRow();
  PropertyValue *value = row ? row->propertyValue() : nullptr;
  const ProjectPropertyValue *project = PropertyGridModel::projectValue(value);
  ProjectElement *node = PropertyGridModel::nodeOf(value);
  ProjectSystem *system = ProjectSystem::instance();
  if (!project || !node || !system)
    return;
  if (const auto *group = dynamic_cast<const PropertyValueGroupValue *>(value)) {
    const PropertyValueGroupClass *groupClass = group->groupClass();
    system->resetProperty(node, value->propertyClass(), project->configuration());
    if (groupClass)
      if (const XMLElement *entry = groupClass->findGroupEntry(groupClass->defaultValue()))
        for (const XMLElement *child : PropertyValueGroupClass::childElements(entry)) {
          if (qstrcmp(child->value(), "property") != 0)
            continue;
          const PropertyClass *c = system->propertyClass(PropertyValueGroupClass::attributeText(child, "name"));
          if (!c)
            continue;
          const QString configuration = PropertyValueGroupClass::attributeText(child, "configuration");
          system->resetProperty(node, c, configuration.isEmpty() ? project->configuration() : configuration);
        }
  } else {
    system->resetProperty(node, value->propertyClass(), project->configuration());
  }
  rowChanged(row);
}

void PropertyListView::openFileFromProperty()
{
  PropertyGridItem *row = currentPropertyRow();
  PropertyValue *value = row ? row->propertyValue() : nullptr;
  const ProjectPropertyValue *project = PropertyGridModel::projectValue(value);
  ProjectElement *node = PropertyGridModel::nodeOf(value);
  ProjectSystem *system = ProjectSystem::instance();
  if (!project || !node || !system)
    return;
  QString path = system->expandMacros(
      node, system->propertyValue(node, value->propertyClass(), project->configuration()), project->configuration());
  if (QDir::isRelativePath(path))
    path = system->projectDirectory(ProjectSystem::projectOf(node)) + QLatin1Char('/') + path;
  PropertyWindowServices::openFile(path);
}

void PropertyListView::importFileFromProperty()
{
  PropertyGridItem *row = currentPropertyRow();
  PropertyValue *value = row ? row->propertyValue() : nullptr;
  const ProjectPropertyValue *project = PropertyGridModel::projectValue(value);
  if (!project)
    return;
  PropertyWindowServices::importFileFromProperty(PropertyGridModel::nodeOf(value), value->propertyClass(),
                                                 project->configuration());
  rowChanged(row);
}
