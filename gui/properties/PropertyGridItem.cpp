#include "PropertyGridItem.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "PropertyEditor.h"
#include "ProjectElement.h"
#include "ProjectPropertyValue.h"
#include "ProjectSystem.h"
#include "PropertyClass.h"
#include "PropertyEditing.h"
#include "PropertyGridModel.h"
#include "PropertyListView.h"
#include "PropertyOperations.h"
#include "PropertyValue.h"
#include "PropertyWindowServices.h"
#include "TolmLineEdit.h"
#include "TolmMessageBox.h"
#include "ProductIdentity.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <memory>

namespace {
// A badge: the text on a small rounded gradient, in 0.9 of the list's font.
QPixmap badgeImage(const QString &text, const QFont &listFont, bool selected)
{
  QFont font = listFont;
  font.setPointSizeF(font.pointSizeF() * 0.9);
  const QFontMetrics metrics(font);
  const int margin = 5;
  const QSize size(metrics.horizontalAdvance(text) + 2 * margin, metrics.height() + 2);
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient fill(0, 0, 0, size.height());
  if (selected) {
    fill.setColorAt(0, QColor(255, 255, 255));
    fill.setColorAt(1, QColor(226, 234, 246));
  } else {
    fill.setColorAt(0, QColor(236, 242, 250));
    fill.setColorAt(1, QColor(205, 219, 238));
  }
  QPainterPath path;
  path.addRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 4, 4);
  p.fillPath(path, fill);
  p.setPen(QColor(141, 165, 200));
  p.drawPath(path);
  p.setFont(font);
  p.setPen(QColor(52, 72, 110));
  p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, text);
  p.end();
  return QPixmap::fromImage(image);
}
bool hasDedicatedEditor(const PropertyClass *c)
{
  if (c->name() == QLatin1String("Environment/Debugger/Floating Point Format Display"))
    return true;
  std::unique_ptr<PropertyEditor> dedicated{PropertyWindowServices::propertyEditorFor(c, nullptr)};
  return dedicated != nullptr;
}
} // namespace

PropertyGridItem::PropertyGridItem(QTreeWidget *list, QTreeWidgetItem *after, PropertyValue *value)
    : PropertyListViewItem(list, after, value)
{
}

PropertyGridItem::PropertyGridItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, PropertyValue *value)
    : PropertyListViewItem(parent, after, value)
{
}

PropertyListView *PropertyGridItem::grid() const
{
  return dynamic_cast<PropertyListView *>(treeWidget());
}

void PropertyGridItem::setPropertyValue(PropertyValue *value)
{
  PropertyValue *old = propertyValue();
  const bool differs = !old || !value || old->valueText() != value->valueText();
  replacePropertyValue(value);
  if (differs)
    repaint();
}

QString PropertyGridItem::badgeText() const
{
  return PropertyGridModel::badgeText(propertyValue());
}

QPixmap PropertyGridItem::badgePixmap(int column, int index) const
{
  if (column != 1 || index != 0)
    return PropertyListViewItem::badgePixmap(column, index);
  const QString text = badgeText();
  if (text.isEmpty() || !treeWidget())
    return QPixmap();
  return badgeImage(text, treeWidget()->font(), isCurrent());
}

int PropertyGridItem::width(const QFontMetrics &metrics, int column) const
{
  int w = PropertyListViewItem::width(metrics, column);
  if (column == 0 && QTreeWidgetItem::parent())
    w += 20;
  return w;
}

int PropertyGridItem::compare(const QTreeWidgetItem *other, int column) const
{
  const auto *o = dynamic_cast<const PropertyGridItem *>(other);
  if (column == 1 && o) {
    const bool mine = PropertyGridModel::projectValue(propertyValue()) != nullptr;
    const bool theirs = PropertyGridModel::projectValue(o->propertyValue()) != nullptr;
    if (!mine && !theirs)
      return QString::localeAwareCompare(text(0), o->text(0));
    if (mine != theirs)
      return mine ? 1 : -1;
    const bool set = PropertyGridModel::isSetSomewhere(propertyValue());
    const bool otherSet = PropertyGridModel::isSetSomewhere(o->propertyValue());
    if (set != otherSet)
      return set ? -1 : 1;
    return QString::localeAwareCompare(text(0), o->text(0));
  }
  return PropertyListViewItem::compare(other, column);
}

void PropertyGridItem::createAdornments()
{
  PropertyValue *value = propertyValue();
  const PropertyClass *c = value ? value->propertyClass() : nullptr;
  if (!c || value->isReadOnly())
    return;
  if (hasDedicatedEditor(c)) {
    createEllipsisButton();
    return;
  }
  switch (c->type()) {
  case PropertyClass::IntegerHex:
  case PropertyClass::String:
  case PropertyClass::FileName:
  case PropertyClass::ProjFileName:
  case PropertyClass::DirPath:
    createLineEditWithButton();
    if (auto *edit = qobject_cast<QLineEdit *>(editor())) {
      const bool blocked = edit->blockSignals(true);
      edit->setText(value->valueText());
      edit->blockSignals(blocked);
    }
    break;
  case PropertyClass::Boolean:
  case PropertyClass::Enumeration:
    if (c->enumerationLabels().isEmpty())
      createDropDownButton();
    else
      createEllipsisButton();
    break;
  default:
    createEllipsisButton();
    break;
  }
}

void PropertyGridItem::removeAdornments()
{
  // They go at once from the screen; the widgets themselves later.
  if (editButton())
    editButton()->hide();
  if (editor())
    editor()->hide();
  PropertyListViewItem::removeAdornments();
}

void PropertyGridItem::editProperty()
{
  PropertyValue *value = propertyValue();
  const PropertyClass *c = value ? value->propertyClass() : nullptr;
  if (!c)
    return;
  if (hasDedicatedEditor(c)) {
    editPropertyUsingDialog();
    return;
  }
  if ((c->type() == PropertyClass::Boolean || c->type() == PropertyClass::Enumeration) &&
      c->enumerationLabels().isEmpty()) {
    showChoiceList(c->enumerates(), value->intValue());
    return;
  }
  editPropertyUsingDialog();
}

void PropertyGridItem::editPropertyUsingDialog()
{
  PropertyValue *value = propertyValue();
  if (!value)
    return;
  std::unique_ptr<PropertyValue> clone(value->clone());
  PropertyValue *edited = clone ? clone.get() : value;
  QString text;
  bool accepted = false;
  PropertyEditing::editPropertyValue(edited, text, accepted);
  if (!accepted)
    return;
  setValue(edited, text);
  if (auto *edit = qobject_cast<QLineEdit *>(editor())) {
    const bool blocked = edit->blockSignals(true);
    edit->setText(value->valueText());
    edit->blockSignals(blocked);
  }
}

void PropertyGridItem::setValue()
{
  if (TolmListBox *list = choiceList()) {
    if (QListWidgetItem *item = list->currentItem())
      setValue(item->text());
    removeEditor();
  } else if (TargetSelectionWidget *chooser = targetChooser()) {
    const QString text = chooser->chosenName();
    if (!text.isEmpty())
      setValue(text);
    removeTargetChooser();
  }
}

void PropertyGridItem::setValue(const QString &text)
{
  setValue(propertyValue(), text);
}

bool PropertyGridItem::setValue(PropertyValue *value, const QString &text)
{
  if (!value)
    return false;
  const PropertyClass *c = value->propertyClass();
  // A fixed choice takes only one of its values.
  if (c && (c->type() == PropertyClass::Enumeration || c->type() == PropertyClass::Boolean) &&
      !c->isEditable() && !c->enumerates().contains(text))
    return false;
  const ProjectPropertyValue *project = PropertyGridModel::projectValue(value);
  ProjectElement *node = PropertyGridModel::nodeOf(value);
  if (project && node && !node->configurationNode(project->configuration())) {
    const QString configuration = project->configuration();
    ProjectSystem *system = ProjectSystem::instance();
    const bool isPublic = configuration != QLatin1String("Common") && system &&
                          system->configurationNames(node, ProjectSystem::WithVisible).contains(configuration);
    if (isPublic && configuration != remembered_) {
      EnvironmentSettings *settings = EnvironmentSettings::instance();
      PropertyValue *showAgain =
          settings ? settings->option(QStringLiteral("Environment/Properties Windows/Public Setting Check")) : nullptr;
      const QString name = c ? c->shortDescription().toHtmlEscaped() : QString();
      const QString config = configuration.toHtmlEscaped();
      const int answer = TolmMessageBox::run(
          TolmMessageBox::Warning, treeWidget(), QString::fromUtf8(tolmName()), QStringLiteral("Setting property in public configuration"),
          QStringLiteral("<p>You are setting the property <b>%1</b> in the configuration <b>%2</b> which is a "
                         "public configuration.</p><p>We strongly recommend that you only set properties in "
                         "private configurations so they are correctly inherited by other public "
                         "configurations.</p><p>Are you sure you wish to set this property in the <b>%3</b> "
                         "configuration?</p>")
              .arg(name, config, config),
          TolmDialog::Yes, TolmDialog::No | TolmDialog::EscapeButton, 0, showAgain);
      if ((answer & 0xff) != TolmDialog::Yes) {
        if (auto *edit = qobject_cast<QLineEdit *>(editor())) {
          const bool blocked = edit->blockSignals(true);
          edit->setText(propertyValue() ? propertyValue()->valueText() : QString());
          edit->blockSignals(blocked);
        }
        return false;
      }
      remembered_ = configuration;
    }
  }
  value->setValue(text);
  refresh();
  if (PropertyListView *view = grid())
    if (PropertyOperations *observer = view->observer())
      observer->propertyChanged(propertyValue());
  return true;
}
