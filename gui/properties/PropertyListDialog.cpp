#include "PropertyListDialog.h"

#include "ConfigurationComboBox.h"
#include "NodePropertyValues.h"
#include "ProjectSystem.h"
#include "PropertyClass.h"
#include "PropertyDescriptions.h"
#include "PropertyGridItem.h"
#include "PropertyIcons.h"
#include "PropertyListView.h"
#include "PropertyValue.h"
#include "PropertyValueList.h"
#include "SearchBox.h"
#include "MessageBoxTitleLabel.h"
#include "TolmLineEdit.h"
#include "TolmListViewItem.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

PropertyListDialog::PropertyListDialog(QWidget *parent, ProjectElement *node, const QString &configuration)
    : TolmDialog(parent, QStringLiteral("ProjectPropertiesDialog"), true, QStringLiteral("Project Properties Dialog"),
                 QSize(800, 600)),
      node_(node)
{
  setCaption(QStringLiteral("Properties"));
  setHeading(ProjectSystem::kindName(node) + QStringLiteral(" '") + ProjectSystem::nodeName(node) +
             QStringLiteral("' ") + QStringLiteral("Properties"));

  QFrame *frame = mainFrame();
  auto *column = new QVBoxLayout(frame);
  column->setContentsMargins(11, 8, 11, 4);
  column->setSpacing(6);
  auto *top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Configuration:"), frame));
  configurations_ = new ConfigurationComboBox(frame, QStringLiteral("properties-dialog-configuration-combo:flat"));
  configurations_->setMinimumWidth(180);
  top->addWidget(configurations_);
  top->addSpacing(12);
  modifiedOnly_ = new QCheckBox(QStringLiteral("Show Modified Properties Only"), frame);
  top->addWidget(modifiedOnly_);
  top->addStretch(1);
  search_ = new SearchBox(frame, QStringLiteral("properties-dialog-filter:flat"));
  search_->setPlaceholderText(QStringLiteral("Search Properties"));
  search_->setMinimumWidth(50);
  search_->setMaximumWidth(260);
  search_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  top->addWidget(search_, 1);
  column->addLayout(top);

  auto *split = new QSplitter(Qt::Horizontal, frame);
  pages_ = new TolmListView(split, QStringLiteral("page"), 0);
  pages_->setColumnCount(1);
  pages_->setHeaderLabels({QStringLiteral("page")});
  pages_->header()->hide();
  pages_->setDisplayFlags(512);
  pages_->setSorting(0, true);
  auto *right = new QSplitter(Qt::Vertical, split);
  grid_ = new PropertyListView(right, QStringLiteral("properties-dialog-list-view"), 1);
  grid_->setGroupStyle(false);
  description_ = new QTextBrowser(right);
  description_->setOpenLinks(false);
  const QFontMetrics metrics(description_->font());
  description_->setMinimumHeight(2 * (metrics.lineSpacing() + 8));
  right->addWidget(grid_);
  right->addWidget(description_);
  right->setSizes({420, 110});
  split->addWidget(pages_);
  split->addWidget(right);
  split->setSizes({210, 590});
  split->setStretchFactor(1, 1);
  column->addWidget(split, 1);
  setButtons(Ok | DefaultButton, Cancel | EscapeButton);

  connect(configurations_, QOverload<int>::of(&QComboBox::activated), this,
          &PropertyListDialog::configurationChanged);
  connect(search_->lineEdit(), &QLineEdit::textChanged, this, &PropertyListDialog::searchTextChanged);
  connect(modifiedOnly_, &QCheckBox::stateChanged, this, &PropertyListDialog::showModifiedStateChanged);
  connect(pages_, &QTreeWidget::itemSelectionChanged, this, &PropertyListDialog::groupSelected);
  connect(grid_, &PropertyListView::propertySelectionChanged, this, &PropertyListDialog::propertySelected);
  configurations_->fill(node, configuration);
  configurationChanged();
}

PropertyListDialog::~PropertyListDialog()
{
  disconnect(grid_, nullptr, this, nullptr);
  disconnect(pages_, nullptr, this, nullptr);
  grid_->clear();
  delete values_;
}

void PropertyListDialog::propertyChanged(PropertyValue *) {}

void PropertyListDialog::favoritesChanged(PropertyValue *)
{
  QTimer::singleShot(0, this, &PropertyListDialog::configurationChanged);
}

void PropertyListDialog::configurationChanged()
{
  QString remembered;
  if (!pages_->selectedItems().isEmpty())
    remembered = pages_->selectedItems().first()->text(0);
  const bool blocked = pages_->blockSignals(true);
  pages_->clear();
  PropertyValueList *old = values_;
  values_ = NodePropertyValues::nodePropertyValues(node_, chosenConfiguration(configurations_));
  grid_->showProperties(values_, this, QString(), QString(), true, QString(), false);
  delete old;

  QTreeWidgetItem *toSelect = nullptr;
  for (PropertyValue *value : *values_) {
    const PropertyClass *c = value->propertyClass();
    if (!c || c->page().isEmpty())
      continue;
    QTreeWidgetItem *pageRow = nullptr;
    for (int i = 0; i < pages_->topLevelItemCount() && !pageRow; ++i)
      if (pages_->topLevelItem(i)->text(0) == c->page())
        pageRow = pages_->topLevelItem(i);
    if (!pageRow) {
      if (c->page() == QLatin1String("Properties"))
        continue;
      auto *row = new TolmListViewItem(pages_, QStringList{c->page()});
      row->setBold(true);
      row->setPixmap(0, PropertyIcons::group());
      if (c->page() == QLatin1String("General"))
        row->setSortGroup(-1);
      row->setExpanded(true);
      pageRow = row;
    }
    const QString group = c->group().isEmpty() ? QStringLiteral("(Miscellaneous)") : c->group();
    QTreeWidgetItem *groupRow = nullptr;
    for (int i = 0; i < pageRow->childCount() && !groupRow; ++i)
      if (pageRow->child(i)->text(0) == group)
        groupRow = pageRow->child(i);
    if (!groupRow)
      groupRow = new TolmListViewItem(pageRow, QStringList{group});
    if (!remembered.isEmpty() && groupRow->text(0) == remembered)
      toSelect = groupRow;
  }
  if (!toSelect && !remembered.isEmpty())
    for (int i = 0; i < pages_->topLevelItemCount() && !toSelect; ++i)
      if (pages_->topLevelItem(i)->text(0) == remembered)
        toSelect = pages_->topLevelItem(i);
  if (toSelect) {
    pages_->setCurrentItem(toSelect);
    toSelect->setSelected(true);
  }
  pages_->blockSignals(blocked);
  groupSelected();
}

void PropertyListDialog::groupSelected()
{
  QTreeWidgetItem *selected = pages_->selectedItems().isEmpty() ? nullptr : pages_->selectedItems().first();
  QString page, group;
  if (selected && selected->parent()) {
    group = selected->text(0);
    page = selected->parent()->text(0);
  } else if (selected) {
    page = selected->text(0);
  }
  grid_->showProperties(values_, this, page, search_->text(), true,
                        group == QLatin1String("(Miscellaneous)") ? QString() : group, modifiedOnly_->isChecked());
  if (selected && selected->parent())
    for (int i = 0; i < grid_->topLevelItemCount(); ++i)
      if (grid_->topLevelItem(i)->text(0) == group && grid_->topLevelItem(i)->childCount() > 0) {
        grid_->setCurrentItem(grid_->topLevelItem(i)->child(0));
        grid_->scrollToItem(grid_->topLevelItem(i)->child(0));
      }
  propertySelected(grid_->currentItem());
}

void PropertyListDialog::propertySelected(QTreeWidgetItem *row)
{
  auto *property = dynamic_cast<PropertyGridItem *>(row);
  description_->setHtml(PropertyDescriptions::listDialogText(property ? property->propertyValue() : nullptr));
}

void PropertyListDialog::searchTextChanged()
{
  groupSelected();
  search_->lineEdit()->setFocus();
}

void PropertyListDialog::showModifiedStateChanged(int)
{
  QTimer::singleShot(0, this, &PropertyListDialog::configurationChanged);
}
