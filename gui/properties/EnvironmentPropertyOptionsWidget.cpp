#include "EnvironmentPropertyOptionsWidget.h"
#include "PropertyGridModel.h"

#include "PropertyClass.h"
#include "PropertyDescriptions.h"
#include "PropertyGridItem.h"
#include "PropertyListView.h"
#include "PropertySheet.h"
#include "PropertyValue.h"
#include "PropertyValueList.h"
#include "TolmLabel.h"
#include "TolmPopupMenu.h"

#include <QHeaderView>
#include <QScrollArea>
#include <QVBoxLayout>

EnvironmentPropertyOptionsWidget::EnvironmentPropertyOptionsWidget(QWidget *parent, const QString &name,
                                                                   const PropertyValueList *values,
                                                                   const QString &page, bool useGrid, int spacing)
    : QWidget(parent), page_(page), values_(values)
{
  setObjectName(name);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  if (useGrid) {
    grid_ = new PropertyListView(this, name, 2);
    grid_->setGroupStyle(false);
    grid_->showProperties(values, nullptr, page, QString(), false, QString(), false);
    grid_->header()->setStretchLastSection(true);
    column->addWidget(grid_, 100);
  } else {
    auto *scroll = new QScrollArea(this);
    scroll->setFrameStyle(QFrame::Box | QFrame::Plain);
    scroll->setWidgetResizable(true);
    sheet_ = new PropertySheet(scroll);
    if (values)
      PropertySheet::populate(sheet_, *values, page);
    scroll->setWidget(sheet_);
    column->addWidget(scroll, 100);
  }
  description_ = new TolmLabel(this, QStringLiteral("DescriptionLabel"));
  description_->setWordWrap(true);
  description_->setTextFormat(Qt::RichText);
  description_->setFrameStyle(QFrame::Box | QFrame::Plain);
  description_->setMargin(6);
  description_->setFont(font());
  description_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  description_->setAutoFillBackground(true);
  QPalette palette = description_->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Base));
  palette.setColor(QPalette::WindowText, QColor(60, 60, 60));
  description_->setPalette(palette);
  const QFontMetrics metrics(font());
  description_->setMinimumHeight(2 * (metrics.lineSpacing() + 10));
  column->addWidget(description_);
  if (grid_) {
    connect(grid_, &PropertyListView::propertySelectionChanged, this,
            &EnvironmentPropertyOptionsWidget::propertySelected);
    connect(grid_, &PropertyListView::rightButtonPressed, this,
            &EnvironmentPropertyOptionsWidget::onRightButtonPressed);
    propertySelected(grid_->currentItem());
  } else {
    propertySelected(nullptr);
  }
}

void EnvironmentPropertyOptionsWidget::setPropertyFilter(const QString &text)
{
  if (grid_)
    grid_->showProperties(values_, nullptr, page_, text, false, QString(), false);
}

int EnvironmentPropertyOptionsWidget::matchCount(const QString &text) const
{
  if (!values_)
    return 0;
  return int(PropertyGridModel::groupedRows(*values_, page_, text, false, QString(), false).size());
}

void EnvironmentPropertyOptionsWidget::propertySelected(QTreeWidgetItem *)
{
  PropertyGridItem *row = grid_ ? grid_->currentPropertyRow() : nullptr;
  description_->setText(PropertyDescriptions::shortText(row ? row->propertyValue() : nullptr));
}

TolmPopupMenu *EnvironmentPropertyOptionsWidget::defaultValueMenu(QTreeWidgetItem *row)
{
  auto *property = dynamic_cast<PropertyGridItem *>(row);
  PropertyValue *value = property ? property->propertyValue() : nullptr;
  if (!value || !value->propertyClass() || value->valueText() == value->propertyClass()->defaultValue())
    return nullptr;
  auto *menu = new TolmPopupMenu(this, QStringLiteral("default-value-menu"));
  menu->addAction(QStringLiteral("Set to default value"), this, &EnvironmentPropertyOptionsWidget::setCurrentToDefault);
  return menu;
}

void EnvironmentPropertyOptionsWidget::setCurrentToDefault()
{
  PropertyGridItem *row = grid_ ? grid_->currentPropertyRow() : nullptr;
  PropertyValue *value = row ? row->propertyValue() : nullptr;
  if (!value || !value->propertyClass())
    return;
  value->setValue(value->propertyClass()->defaultValue());
  row->refresh();
  grid_->viewport()->update();
}

void EnvironmentPropertyOptionsWidget::onRightButtonPressed(QTreeWidgetItem *, const QPoint &position, int)
{
  TolmPopupMenu *menu = defaultValueMenu(grid_ ? grid_->currentItem() : nullptr);
  if (!menu)
    return;
  menu->exec(position);
  delete menu;
}
