#include "ConfigurationComboBox.h"

#include "ProjectSystem.h"
#include "PropertyIcons.h"
#include "PropertyWindowServices.h"

#include <QStandardItemModel>

ConfigurationComboBox::ConfigurationComboBox(QWidget *parent, const QString &name) : TolmComboBox(parent, name)
{
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  setMinimumContentsLength(12);
}

void ConfigurationComboBox::addTitle(const QString &text)
{
  addItem(text);
  auto *model = qobject_cast<QStandardItemModel *>(this->model());
  if (!model)
    return;
  QStandardItem *item = model->item(count() - 1);
  item->setFlags(item->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
  QFont font = item->font();
  font.setBold(true);
  item->setFont(font);
  item->setData(QColor(232, 238, 247), Qt::BackgroundRole);
  item->setData(true, Qt::UserRole + 1);
}

bool ConfigurationComboBox::isTitle(int index) const
{
  return itemData(index, Qt::UserRole + 1).toBool();
}

void ConfigurationComboBox::fill(ProjectElement *node, const QString &configuration)
{
  node_ = node;
  const int previousIndex = currentIndex();
  const QString previousText = currentText();
  const bool blocked = blockSignals(true);
  clear();
  addItem(QIcon(PropertyIcons::publicConfiguration()),
          QStringLiteral("Active: %1").arg(PropertyWindowServices::buildConfiguration()));
  ProjectSystem *system = ProjectSystem::instance();
  addTitle(QStringLiteral("Public Configurations"));
  if (system)
    for (const QString &name : system->configurationNames(node, ProjectSystem::WithVisible))
      addItem(QIcon(PropertyIcons::publicConfiguration()), name);
  addTitle(QStringLiteral("Private Configurations"));
  if (system)
    for (const QString &name :
         system->configurationNames(node, ProjectSystem::WithCommon | ProjectSystem::WithHidden))
      addItem(QIcon(PropertyIcons::privateConfiguration()), name);
  auto select = [this](const QString &text) {
    for (int i = 1; i < count(); ++i)
      if (!isTitle(i) && itemText(i) == text) {
        setCurrentIndex(i);
        return true;
      }
    return false;
  };
  if (previousIndex > 0) {
    if (!select(configuration.isEmpty() ? previousText : configuration))
      setCurrentIndex(0);
  } else if (configuration.isEmpty() || !select(configuration)) {
    setCurrentIndex(0);
  }
  blockSignals(blocked);
}

QString chosenConfiguration(const ConfigurationComboBox *box)
{
  // An empty chooser stands for the active entry, as its first entry does.
  if (box && box->currentIndex() > 0)
    return box->currentText();
  return PropertyWindowServices::buildConfiguration();
}
