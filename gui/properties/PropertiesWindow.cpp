#include "PropertiesWindow.h"

#include "ConfigurationComboBox.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "NodePropertyValues.h"
#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "PropertyClass.h"
#include "PropertyDescriptions.h"
#include "PropertyGridItem.h"
#include "PropertyIcons.h"
#include "PropertyListView.h"
#include "PropertyValue.h"
#include "PropertyValueList.h"
#include "SearchBox.h"
#include "TolmLineEdit.h"
#include "WidgetStrip.h"

#include <QHeaderView>
#include <QSplitter>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
PropertiesWindow *theWindow = nullptr;

const char showDetailsKey[] = "Environment/Properties Windows/Show Details";
const char displayFormatKey[] = "Environment/Properties Windows/Property Display Format";
const char favoritesGroupedKey[] = "Environment/Properties Windows/Favorites Grouped";

EnvironmentPropertyValue *option(const char *key)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  return settings ? settings->option(QString::fromLatin1(key)) : nullptr;
}

bool ownsItsValues(const PropertyValueList *values)
{
  if (!values)
    return false;
  if (values->isEmpty())
    return true;
  for (const PropertyValue *value : *values)
    if (value && value->isListOwned())
      return true;
  return false;
}
} // namespace

PropertiesWindow::PropertiesWindow(const QString &caption, const QPixmap &icon, const QString &name,
                                   QWidget *parent, const QString &dockKey)
    : TolmDockWindow(caption, dockKey, parent, name, icon)
{
  build();
}

PropertiesWindow::PropertiesWindow(QWidget *parent)
    : TolmDockWindow(QStringLiteral("Properties &Window"), QStringLiteral("PropertiesWindow"), parent,
                     QStringLiteral("$ide_properties_window"), PropertyIcons::propertiesWindow())
{
  build();
}

PropertiesWindow::~PropertiesWindow()
{
  if (settingConnection_ >= 0)
    if (EnvironmentSettings *settings = EnvironmentSettings::instance())
      settings->disconnectSettingChanged(settingConnection_);
  if (theWindow == this)
    theWindow = nullptr;
  if (grid_) {
    disconnect(grid_, nullptr, this, nullptr);
    grid_->clear();
  }
  dropValues();
}

PropertiesWindow *PropertiesWindow::instance()
{
  return theWindow;
}

QToolButton *PropertiesWindow::toolButton(const QPixmap &icon, const QString &name, const QString &whatsThis)
{
  auto *button = new QToolButton(toolStrip());
  button->setObjectName(name);
  button->setIcon(QIcon(icon));
  button->setCheckable(true);
  button->setAutoRaise(true);
  button->setToolTip(name);
  button->setStatusTip(whatsThis);
  button->setWhatsThis(whatsThis);
  toolStrip()->addWidget(button);
  return button;
}

void PropertiesWindow::build()
{
  theWindow = this;
  WidgetStrip *strip = toolStrip();
  categorized_ = toolButton(PropertyIcons::categorized(), QStringLiteral("Categorized View"),
                            QStringLiteral("Displays properties organized by category."));
  alphabetic_ = toolButton(PropertyIcons::alphabetic(), QStringLiteral("Alphabetic View"),
                           QStringLiteral("Displays properties alphabetically."));
  strip->addSeparator();
  favorites_ = toolButton(PropertyIcons::favoritesGroup(), QStringLiteral("Favorites Group"),
                          QStringLiteral("Toggles the display of Favorite properties in their own group."));
  details_ = toolButton(PropertyIcons::description(), QStringLiteral("Property Description"),
                        QStringLiteral("Toggles the display of property descriptions on or off."));
  details_->setText(QStringLiteral("Property Description"));
  strip->addStretch(1);
  search_ = new SearchBox(strip, QStringLiteral("symbol-browser-filter:flat"));
  search_->setMinimumWidth(150);
  search_->setPlaceholderText(QStringLiteral("Search Properties"));
  strip->addWidget(search_);

  QWidget *body = new QWidget(this);
  auto *column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  configurations_ = new ConfigurationComboBox(body, QStringLiteral("properties-window-configuration-combo:flat"));
  column->addWidget(configurations_);
  splitter_ = new QSplitter(Qt::Vertical, body);
  grid_ = new PropertyListView(splitter_, QStringLiteral("properties-window-property-view"), 1);
  grid_->setGroupStyle(false);
  description_ = new QTextBrowser(splitter_);
  description_->setObjectName(QStringLiteral("properties-window-description"));
  description_->setOpenLinks(false);
  description_->setOpenExternalLinks(false);
  description_->setFrameShape(QFrame::NoFrame);
  const QFontMetrics metrics(description_->font());
  description_->setMinimumHeight(2 * (metrics.lineSpacing() + 8));
  splitter_->addWidget(grid_);
  splitter_->addWidget(description_);
  splitter_->setSizes({1000, 1});
  splitter_->setStretchFactor(0, 1);
  column->addWidget(splitter_, 1);
  mainLayout()->addWidget(body, 1);
  configurations_->hide();
  setListView(grid_);

  connect(categorized_, &QToolButton::clicked, this, &PropertiesWindow::sortGrouped);
  connect(alphabetic_, &QToolButton::clicked, this, &PropertiesWindow::sortAlphabetic);
  EnvironmentPropertyValue *grouped = option(favoritesGroupedKey);
  favorites_->setChecked(grouped && grouped->toBool());
  connect(favorites_, &QToolButton::toggled, this, &PropertiesWindow::enableFavoritesGroup);
  connect(details_, &QToolButton::toggled, this, &PropertiesWindow::showDetails);
  connect(search_->lineEdit(), &QLineEdit::textChanged, this, &PropertiesWindow::searchTextChanged);
  connect(configurations_, QOverload<int>::of(&QComboBox::activated), this, &PropertiesWindow::configurationChanged);
  connect(grid_->header(), &QHeaderView::sectionClicked, this, &PropertiesWindow::headerClicked);
  connect(grid_, &PropertyListView::propertySelectionChanged, this, &PropertiesWindow::propertySelected);
  if (EnvironmentSettings *settings = EnvironmentSettings::instance())
    settingConnection_ = settings->connectSettingChanged([this](const QString &key) { environmentSettingChanged(key); });
  EnvironmentPropertyValue *details = option(showDetailsKey);
  showDetails(!details || details->toBool());
  propertySelected(nullptr);
  applyDisplayFormat();
}

QString PropertiesWindow::defaultDockSite(const QString &perspective) const
{
  if (perspective == QLatin1String("Standard"))
    return QStringLiteral("*DockRightBottom");
  if (perspective == QLatin1String("Properties"))
    return QStringLiteral("*DockEditLeft");
  return QStringLiteral("DockRightBottom");
}

void PropertiesWindow::dropValues()
{
  if (ownsItsValues(values_))
    delete values_;
  values_ = nullptr;
}

void PropertiesWindow::fill()
{
  const bool categorized = categorized_->isChecked();
  if (categorized)
    grid_->showProperties(values_, observer_, QString(), search_->text(), false, QString(), false);
  else
    grid_->showPropertiesByState(values_, observer_, search_->text());
}

void PropertiesWindow::showProperties(const QString &mode, QObject *source, const QString &title,
                                      PropertyValueList *values, bool focus, PropertyOperations *observer)
{
  if (mode == QLatin1String("project-settings")) {
    configurations_->show();
  } else {
    configurations_->hide();
    node_ = nullptr;
    configuration_.clear();
    nodeLabel_.clear();
  }
  QString remembered;
  if (PropertyGridItem *row = grid_->currentPropertyRow())
    if (row->propertyValue() && row->propertyValue()->propertyClass())
      remembered = row->propertyValue()->propertyClass()->name();
  if (mode != mode_) {
    const bool blocked = search_->lineEdit()->blockSignals(true);
    search_->lineEdit()->clear();
    search_->lineEdit()->blockSignals(blocked);
  }
  clearProperties(mode_);
  mode_ = mode;
  source_ = source;
  values_ = values;
  observer_ = observer;
  if (focus)
    grid_->setFocus();
  grid_->headerItem()->setText(0, title);
  fill();
  if (!remembered.isEmpty())
    selectPropertyByName(remembered);
}

void PropertiesWindow::showProjectNode(ProjectElement *node, const QString &configuration,
                                       const QString &nameToSelect, PropertyOperations *observer, bool force,
                                       const QString &rowLabel)
{
  const QString label = rowLabel.isEmpty() && node ? ProjectSystem::nodeName(node) : rowLabel;
  QString c = configuration;
  // Asked for no configuration while the chooser stands on its active
  // entry (or is still empty): the values follow the build configuration,
  // and the chooser stays on that entry.
  const bool followActive = configuration.isEmpty() && configurations_->currentIndex() <= 0;
  ProjectSystem *system = ProjectSystem::instance();
  if (c.isEmpty() && system) {
    const QString chosen = chosenConfiguration(configurations_);
    const QStringList names = system->configurationNames(
        node, ProjectSystem::WithCommon | ProjectSystem::WithHidden | ProjectSystem::WithVisible);
    if (names.contains(chosen))
      c = chosen;
  }
  if (c.isEmpty())
    c = QStringLiteral("Common");
  if (force || node != node_ || c != configuration_ || label != nodeLabel_) {
    PropertyValueList *values = node ? NodePropertyValues::nodePropertyValues(node, c) : nullptr;
    if (values) {
      configurations_->fill(node, followActive ? QString() : c);
      showProperties(QStringLiteral("project-settings"), nullptr,
                     label + QStringLiteral(" Properties"), values, false, observer);
    } else {
      clearProperties(mode_);
      configurations_->hide();
    }
    node_ = node;
    configuration_ = c;
    nodeLabel_ = label;
  }
  selectPropertyByName(nameToSelect);
}

void PropertiesWindow::clearProperties(const QString &mode)
{
  if (mode != mode_)
    return;
  grid_->setCurrentItem(nullptr);
  if (categorized_->isChecked())
    grid_->showProperties(nullptr, nullptr, QString(), QString(), false, QString(), false);
  else
    grid_->showPropertiesByState(nullptr, nullptr, QString());
  dropValues();
  source_ = nullptr;
  observer_ = nullptr;
  mode_.clear();
}

void PropertiesWindow::clearProjectSettings()
{
  clearProperties(QStringLiteral("project-settings"));
  node_ = nullptr;
  configuration_.clear();
  nodeLabel_.clear();
}

void PropertiesWindow::updateProperties(const QString &mode, PropertyValueList *values,
                                        PropertyOperations *observer)
{
  if (mode != mode_)
    return;
  grid_->updatePropertyValues(values, observer);
  if (values != values_) {
    dropValues();
    values_ = values;
  }
  observer_ = observer;
}

void PropertiesWindow::projectItemChanged(ProjectElement *node)
{
  if (!node || node != node_ || mode_ != QLatin1String("project-settings"))
    return;
  PropertyValueList *values = NodePropertyValues::nodePropertyValues(node, configuration_);
  grid_->updatePropertyValues(values, observer_);
  dropValues();
  values_ = values;
}

void PropertiesWindow::activeConfigurationChanged()
{
  if (!node_ || mode_ != QLatin1String("project-settings"))
    return;
  if (configurations_->currentIndex() <= 0)
    showProjectNode(node_, QString(), QString(), observer_, false, nodeLabel_);
  else
    configurations_->fill(node_, configurations_->currentText());
}

void PropertiesWindow::selectPropertyByName(const QString &name)
{
  if (name.isEmpty())
    return;
  for (QTreeWidgetItem *item : grid_->allItems())
    if (auto *row = dynamic_cast<PropertyGridItem *>(item))
      if (row->propertyValue() && row->propertyValue()->propertyClass() &&
          row->propertyValue()->propertyClass()->name() == name) {
        grid_->setCurrentItem(row);
        grid_->scrollToItem(row);
        return;
      }
}

void PropertiesWindow::applyDisplayFormat()
{
  EnvironmentPropertyValue *format = option(displayFormatKey);
  const bool categorized = !format || format->intValue() != 0;
  categorized_->setChecked(categorized);
  alphabetic_->setChecked(!categorized);
  grid_->setSorting(categorized ? 0 : 1, true);
  fill();
}

void PropertiesWindow::find()
{
  search_->lineEdit()->setFocus();
}

void PropertiesWindow::redrawProperties()
{
  grid_->viewport()->update();
}

void PropertiesWindow::redrawPropertyListProperties(PropertyValueList *values)
{
  if (values && values == values_)
    redrawProperties();
}

void PropertiesWindow::propertySelected(QTreeWidgetItem *row)
{
  auto *property = dynamic_cast<PropertyGridItem *>(row);
  description_->setHtml(PropertyDescriptions::propertiesWindowText(property ? property->propertyValue() : nullptr));
}

void PropertiesWindow::headerClicked(int section)
{
  if (section == 0)
    sortGrouped();
  else if (section == 1)
    sortAlphabetic();
}

void PropertiesWindow::searchTextChanged()
{
  applyDisplayFormat();
  search_->lineEdit()->setFocus();
}

void PropertiesWindow::environmentSettingChanged(const QString &key)
{
  if (key == QLatin1String(displayFormatKey)) {
    applyDisplayFormat();
  } else if (key == QLatin1String(favoritesGroupedKey)) {
    EnvironmentPropertyValue *grouped = option(favoritesGroupedKey);
    const bool blocked = favorites_->blockSignals(true);
    favorites_->setChecked(grouped && grouped->toBool());
    favorites_->blockSignals(blocked);
    applyDisplayFormat();
  }
}

void PropertiesWindow::sortAlphabetic()
{
  if (EnvironmentPropertyValue *format = option(displayFormatKey))
    format->setValue(0);
  applyDisplayFormat();
}

void PropertiesWindow::sortGrouped()
{
  if (EnvironmentPropertyValue *format = option(displayFormatKey))
    format->setValue(1);
  applyDisplayFormat();
}

void PropertiesWindow::enableFavoritesGroup(bool on)
{
  if (EnvironmentPropertyValue *grouped = option(favoritesGroupedKey))
    grouped->setValue(on ? QStringLiteral("Yes") : QStringLiteral("No"));
}

void PropertiesWindow::showDetails(bool on)
{
  if (EnvironmentPropertyValue *details = option(showDetailsKey))
    if (details->toBool() != on)
      details->setValue(on);
  const bool blocked = details_->blockSignals(true);
  details_->setChecked(on);
  details_->blockSignals(blocked);
  description_->setVisible(on);
}

void PropertiesWindow::configurationChanged()
{
  // The active entry stands for whichever configuration is built.
  showProjectNode(node_, configurations_->currentIndex() <= 0 ? QString() : chosenConfiguration(configurations_),
                  QString(), observer_, false, nodeLabel_);
}
