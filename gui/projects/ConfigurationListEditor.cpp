#include "ConfigurationListEditor.h"

#include "ProjectElement.h"
#include "ProjectIcons.h"
#include "ProjectPropertyValue.h"
#include "TolmListView.h"
#include "TolmListViewItem.h"

#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>

namespace {

class ConfigurationRow : public TolmListViewItem
{
public:
  using TolmListViewItem::TolmListViewItem;
  QColor textColor(int column) const override
  {
    return isDisabled() ? QColor(140, 140, 140) : TolmListViewItem::textColor(column);
  }
};

} // namespace

ConfigurationListEditor::ConfigurationListEditor(QWidget *parent, const QString &name, const QString &caption,
                                                 const QString &listHeading)
  : PropertyEditor(nullptr, parent, name), caption_(caption), listHeading_(listHeading)
{
}

ConfigurationListEditor::~ConfigurationListEditor()
{
  if (list_) {
    list_->removeEventFilter(this);
    disconnect(list_, nullptr, this, nullptr);
  }
}

void ConfigurationListEditor::load(PropertyValue *value)
{
  PropertyEditor::load(value);
  auto *projectValue = dynamic_cast<ProjectPropertyValue *>(value);
  node_ = projectValue ? dynamic_cast<ProjectElement *>(projectValue->node()) : nullptr;
  configuration_ = projectValue ? projectValue->configuration() : QString();
  if (!built_) {
    built_ = true;
    setUp(false);
    setCaption(caption_);
  }
  refreshList();
}

void ConfigurationListEditor::addWidgets(QGridLayout *grid, int row)
{
  grid->addWidget(new QLabel(listHeading_, mainFrame()), row, 0, 1, 2);
  list_ = new TolmListView(mainFrame(), QStringLiteral("ConfigurationList"));
  list_->setHeaderLabels({QStringLiteral("Configuration")});
  list_->header()->hide();
  list_->setMinimumSize(450, 200);
  list_->setRootIsDecorated(false);
  grid->addWidget(list_, row + 1, 0, 1, 2);
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { doubleClicked(item); });
  list_->installEventFilter(this);
}

bool ConfigurationListEditor::eventFilter(QObject *watched, QEvent *event)
{
  if (watched == list_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space && !static_cast<QKeyEvent *>(event)->isAutoRepeat()) {
    doubleClicked(list_->currentItem());
    return true;
  }
  return PropertyEditor::eventFilter(watched, event);
}

void ConfigurationListEditor::doubleClicked(QTreeWidgetItem *item)
{
  if (auto *row = dynamic_cast<TolmListViewItem *>(item); row && row->isCheckable() && !row->isDisabled())
    row->setChecked(!row->isChecked());
}

void ConfigurationListEditor::addRow(const QString &text, bool checked)
{
  auto *row = new ConfigurationRow(list_, QStringList{text});
  row->setPixmap(0, ProjectIcons::pixmap(ProjectIcons::Configuration));
  row->setSortGroup(list_->topLevelItemCount());
  row->setCheckable(true);
  row->setChecked(checked);
}

void ConfigurationListEditor::refreshList()
{
  if (!list_)
    return;
  list_->clear();
  if (node_)
    fillList();
  if (!list_->topLevelItemCount())
    (new ConfigurationRow(list_, QStringList{QStringLiteral("(None)")}))->setDisabled(true);
  list_->setCurrentItem(list_->topLevelItem(0));
}

QStringList ConfigurationListEditor::rowTexts() const
{
  QStringList texts;
  for (int i = 0; list_ && i < list_->topLevelItemCount(); ++i)
    texts << list_->topLevelItem(i)->text(0);
  return texts;
}

QStringList ConfigurationListEditor::checkedRows() const
{
  QStringList names;
  for (int i = 0; list_ && i < list_->topLevelItemCount(); ++i)
    if (auto *row = dynamic_cast<TolmListViewItem *>(list_->topLevelItem(i)); row && row->isCheckable() &&
                                                                                row->isChecked() && !row->isDisabled())
      names << row->text(0);
  return names;
}

QString ConfigurationListEditor::result(bool accepted)
{
  if (!accepted || !list_)
    return value() ? value()->propertyValue() : QString();
  return checkedRows().join(QLatin1Char(';'));
}
