#include "PropertiesChooserDialog.h"

#include "PropertyDescriptions.h"
#include "PropertyGridItem.h"
#include "PropertyListView.h"
#include "TolmLabel.h"

#include <QVBoxLayout>

PropertiesChooserDialog::PropertiesChooserDialog(QWidget *parent, const PropertyValueList *values) : QWidget(parent)
{
  auto *column = new QVBoxLayout(this);
  column->setSpacing(2);
  column->setContentsMargins(0, 0, 0, 0);
  auto *label = new TolmLabel(QStringLiteral("&Properties:"), this, QStringLiteral("properties-chooser-properties-label"));
  grid_ = new PropertyListView(this, QStringLiteral("properties-chooser-list-view"), 2);
  label->setBuddy(grid_);
  description_ = new TolmLabel(this, QStringLiteral("properties-chooser-description-label"));
  description_->setWordWrap(true);
  description_->setTextFormat(Qt::RichText);
  const QFontMetrics metrics(font());
  description_->setMinimumHeight(2 * (metrics.lineSpacing() + 8));
  column->addWidget(label);
  column->addWidget(grid_, 1);
  column->addWidget(description_);
  connect(grid_, &PropertyListView::propertySelectionChanged, this, &PropertiesChooserDialog::propertySelected);
  grid_->showProperties(values, nullptr, QString(), QString(), true, QString(), false);
  propertySelected(grid_->currentItem());
}

void PropertiesChooserDialog::propertySelected(QTreeWidgetItem *row)
{
  auto *property = dynamic_cast<PropertyGridItem *>(row);
  description_->setText(PropertyDescriptions::shortText(property ? property->propertyValue() : nullptr));
}
