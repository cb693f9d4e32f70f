#include "GUIBuilder.h"

#include "EnvironmentOptionTexts.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "ProductIdentity.h"
#include "PropertyClass.h"
#include "PropertyValue.h"
#include "PropertyValueAction.h"
#include "SystemMacros.h"
#include "TolmAction.h"
#include "FluentRibbon.h"
#include "TolmLabel.h"
#include "TolmMacStyle.h"
#include "TolmPopupMenu.h"
#include "TolmToolButton.h"
#include "WidgetStrip.h"

#include <QActionGroup>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace {

GUIBuilder *theBuilder = nullptr;

// The registry: a later entry of a name hides the earlier ones.
QMultiHash<QString, QPointer<QObject>> &registry()
{
  static QMultiHash<QString, QPointer<QObject>> objects;
  return objects;
}

// Where each action or popup of the main menu bar went.
QHash<QObject *, QPointer<QObject>> &menuParents()
{
  static QHash<QObject *, QPointer<QObject>> parents;
  return parents;
}
bool menuBarFlag = false;

QString cutAtColon(const QString &name)
{
  const int colon = name.indexOf(QLatin1Char(':'));
  return colon < 0 ? name : name.left(colon);
}

const QString kIterate = QStringLiteral("GUIBuilder::iterateAndPopulate(): ");

void warn(const QString &text)
{
  qWarning("%s", qPrintable(text));
}

bool isPopup(QObject *object) { return qobject_cast<QMenu *>(object) != nullptr; }

class GUIStringProvider : public StringProvider
{
public:
  QString text(const QString &key) const override
  {
    GUIBuilder *builder = GUIBuilder::instance();
    return builder ? builder->text(key) : QString();
  }
};

// The texts of one scheme section: item name "." child tag.
void readTextScheme(const QDomElement &scheme, QMap<QString, QString> &table, const SystemMacros::MacroMap *macros)
{
  for (QDomNode node = scheme.firstChild(); !node.isNull(); node = node.nextSibling()) {
    const QDomElement item = node.toElement();
    if (item.isNull() || item.tagName() != QLatin1String("item"))
      continue;
    const QString name = item.attribute(QStringLiteral("name"));
    for (QDomNode c = item.firstChild(); !c.isNull(); c = c.nextSibling()) {
      const QDomElement child = c.toElement();
      if (child.isNull())
        continue;
      const QDomNode first = child.firstChild();
      QString text = first.isText() ? first.toText().data() : QString();
      if (macros && SystemMacros::instance())
        text = SystemMacros::instance()->expandMacros(*macros, text, false, false);
      else if (macros) {
        for (auto it = macros->constBegin(); it != macros->constEnd(); ++it)
          text.replace(QStringLiteral("$(") + it.key() + QLatin1Char(')'), it.value());
      }
      // A present but empty entry stays apart from a missing one (an empty
      // ".key" clears a shortcut, a missing one keeps it).
      if (text.isNull())
        text = QString::fromLatin1("", 0);
      table.insert(name + QLatin1Char('.') + child.tagName(), text);
    }
  }
}

// Texts of "tools" and "searchproviders" items: item "." child, and
// item "." child "." grandchild.
void readProviderTexts(const QDomDocument &doc, const QString &tag, QMap<QString, QString> &table)
{
  const QDomNodeList sections = doc.elementsByTagName(tag);
  for (int i = 0; i < sections.size(); ++i) {
    for (QDomNode node = sections.at(i).firstChild(); !node.isNull(); node = node.nextSibling()) {
      const QDomElement item = node.toElement();
      if (item.isNull() || item.tagName() != QLatin1String("item"))
        continue;
      const QString name = item.attribute(QStringLiteral("name"));
      for (QDomElement child = item.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString key = name + QLatin1Char('.') + child.tagName();
        table.insert(key, child.text());
        for (QDomElement g = child.firstChildElement(); !g.isNull(); g = g.nextSiblingElement())
          table.insert(key + QLatin1Char('.') + g.tagName(), g.text());
      }
    }
  }
}

QDomElement findDefinitionIn(const QDomNode &start, const QString &name)
{
  // Depth first in document order, without recursion.
  QDomNode node = start;
  while (!node.isNull()) {
    const QDomElement e = node.toElement();
    if (!e.isNull() && e.tagName().startsWith(QLatin1String("define")) &&
        e.attribute(QStringLiteral("name")) == name && e.hasAttribute(QStringLiteral("name")))
      return e;
    if (node.hasChildNodes()) {
      node = node.firstChild();
      continue;
    }
    while (!node.isNull() && node.nextSibling().isNull())
      node = node.parentNode();
    if (node.isNull())
      break;
    node = node.nextSibling();
  }
  return QDomElement();
}

bool loadInto(XmlPP &pp, const QString &path, const QString *text)
{
  QString content;
  if (text) {
    content = *text;
  } else {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
      return false;
    content = QString::fromUtf8(file.readAll());
  }
  pp.setVariable(QStringLiteral("TOLM_NAME"), QString::fromUtf8(tolmNameShort()));
  QString message;
  int line = 0, column = 0;
  return pp.setContent(content, true, &message, &line, &column, path);
}

SystemMacros::MacroMap messageMacros()
{
  SystemMacros::MacroMap map;
  map.insert(QStringLiteral("TOLM_NAME"), QString::fromUtf8(tolmNameShort()));
  map.insert(QStringLiteral("OWNER"), QString::fromUtf8(companyName()));
  return map;
}

// A small information sign for "tip" rows.
QPixmap informationIcon()
{
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0x2f, 0x6f, 0xc8));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
  p.setPen(QPen(Qt::white, 2));
  p.drawLine(QPointF(8, 7), QPointF(8, 12));
  p.drawPoint(QPointF(8, 4.5));
  return pixmap;
}

// The "Options" drop-down arrow.
QIcon optionsArrow()
{
  QPixmap pixmap(8, 5);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setBrush(Qt::black);
  p.setPen(Qt::NoPen);
  const QPointF points[3] = {QPointF(0, 0), QPointF(8, 0), QPointF(4, 5)};
  p.drawPolygon(points, 3);
  return QIcon(pixmap);
}

void insertWidgetItem(QMenu *menu, QWidget *widget)
{
  auto *action = new QWidgetAction(menu);
  action->setDefaultWidget(widget);
  menu->addAction(action);
}

} // namespace

GUIBuilder::GUIBuilder()
  : stringProvider_(new GUIStringProvider), optionTexts_(new EnvironmentOptionTexts(stringProvider_.get()))
{
  theBuilder = this;
  StringProvider::install(optionTexts_.get());
}

GUIBuilder::~GUIBuilder()
{
  if (StringProvider::instance() == optionTexts_.get())
    StringProvider::install(nullptr);
  if (theBuilder == this)
    theBuilder = nullptr;
}

GUIBuilder *GUIBuilder::instance() { return theBuilder; }

bool GUIBuilder::load(const QString &path)
{
  XmlPP pp;
  if (!loadInto(pp, path, nullptr))
    return false;
  document_ = pp.document();
  readSchemes();
  return true;
}

bool GUIBuilder::loadText(const QString &text, const QString &path)
{
  XmlPP pp;
  if (!loadInto(pp, path, &text))
    return false;
  document_ = pp.document();
  readSchemes();
  return true;
}

void GUIBuilder::readSchemes()
{
  scheme_ = ColorSchemeStyles(document_);
  const SystemMacros::MacroMap macros = messageMacros();
  const QDomNodeList messages = document_.elementsByTagName(QStringLiteral("messagescheme"));
  if (!messages.isEmpty())
    readTextScheme(messages.at(0).toElement(), strings_, &macros);
  const QDomNodeList keys = document_.elementsByTagName(QStringLiteral("keyscheme"));
  if (!keys.isEmpty())
    readTextScheme(keys.at(0).toElement(), strings_, nullptr);
  readProviderTexts(document_, QStringLiteral("searchproviders"), strings_);
  readProviderTexts(document_, QStringLiteral("tools"), strings_);
}

void GUIBuilder::registerObject(QObject *object)
{
  if (object)
    registry().insert(cutAtColon(object->objectName()), object);
}

void GUIBuilder::registerWidget(QWidget *widget, const QString &name)
{
  if (widget)
    registry().insert(name, widget);
}

namespace {
std::function<QObject *(const QString &)> &objectMaker()
{
  static std::function<QObject *(const QString &)> maker;
  return maker;
}
} // namespace

void GUIBuilder::setObjectMaker(std::function<QObject *(const QString &name)> maker)
{
  objectMaker() = std::move(maker);
}

QObject *GUIBuilder::findObject(const QString &name)
{
  // values() lists the latest insertion first.
  const auto objects = registry().values(name);
  for (const auto &object : objects)
    if (object)
      return object;
  if (objectMaker())
    return objectMaker()(name);
  return nullptr;
}

QDomElement GUIBuilder::findDefinition(const QString &name) const
{
  return findDefinitionIn(document_.documentElement(), name);
}

QStringList GUIBuilder::definitionNames(const QString &tag) const
{
  QStringList names;
  const QDomNodeList list = document_.elementsByTagName(tag);
  for (int i = 0; i < list.size(); ++i) {
    const QString name = list.at(i).toElement().attribute(QStringLiteral("name"));
    if (!name.isEmpty())
      names.append(name);
  }
  return names;
}

bool GUIBuilder::populate(QWidget *target, const QString &definitionName)
{
  menuBarFlag = qobject_cast<QMenuBar *>(target) != nullptr;
  return populateFromDefinition(target, definitionName);
}

bool GUIBuilder::populateFromDefinition(QWidget *target, const QString &name)
{
  const QDomElement definition = findDefinition(name);
  if (!definition.isNull()) {
    if (definition.hasAttribute(QStringLiteral("caption")))
      target->setWindowTitle(definition.attribute(QStringLiteral("caption")));
    auto *bar = qobject_cast<TolmToolBar *>(target);
    if (bar && definition.hasAttribute(QStringLiteral("perspectives"))) {
      bar->setLabel(bar->windowTitle());
      bar->setPerspectives(definition.attribute(QStringLiteral("perspectives")));
    }
    iterateAndPopulate(target, definition.firstChild());
  }
  if (auto *bar = qobject_cast<TolmToolBar *>(target))
    bar->addDecoration();
  return !definition.isNull();
}

void GUIBuilder::iterateAndPopulate(QWidget *target, QDomNode node)
{
  for (; !node.isNull(); node = node.nextSibling()) {
    const QDomElement e = node.toElement();
    if (e.isNull())
      continue;
    const QString tag = e.tagName();
    if (tag == QLatin1String("menu")) {
      populateMenu(target, e);
    } else if (tag == QLatin1String("item")) {
      populateItem(target, e);
    } else if (tag == QLatin1String("dropdown")) {
      populateDropdown(target, e);
    } else if (tag == QLatin1String("option")) {
      populateOption(target, e);
    } else if (tag == QLatin1String("property")) {
      auto *popup = qobject_cast<QMenu *>(target);
      EnvironmentSettings *settings = EnvironmentSettings::instance();
      const QString key = e.attribute(QStringLiteral("key"));
      PropertyValue *value = nullptr;
      if (settings) {
        value = settings->findPropertyValue(key);
        if (!value)
          value = settings->option(key);
      }
      if (popup && value)
        addPropertyToMenu(popup, value, e.attribute(QStringLiteral("title")));
    } else if (tag == QLatin1String("panel")) {
      // Ribbon panels go into a ribbon only; elsewhere they place nothing.
      if (auto *ribbon = qobject_cast<FluentRibbon *>(target)) {
        auto *panel = new FluentPanel(e.attribute(QStringLiteral("caption")), ribbon);
        iterateAndPopulate(panel, e.firstChild());
      }
    } else if (tag == QLatin1String("stack") || tag == QLatin1String("group")) {
      if (auto *panel = qobject_cast<FluentPanel *>(target)) {
        if (tag == QLatin1String("stack"))
          panel->newColumn();
        else
          panel->newRow();
        iterateAndPopulate(panel, e.firstChild());
      }
    } else if (tag == QLatin1String("separator") && qobject_cast<FluentPanel *>(target)) {
      qobject_cast<FluentPanel *>(target)->newRow();
    } else if (tag == QLatin1String("separator")) {
      populateSeparator(target);
    } else if (tag == QLatin1String("stretch")) {
      if (auto *strip = qobject_cast<WidgetStrip *>(target))
        strip->addStretch(100);
      else
        warn(kIterate + QStringLiteral("bad widget for stretch"));
    } else if (tag == QLatin1String("space")) {
      populateSpace(target, e);
    } else if (tag == QLatin1String("split")) {
      if (auto *strip = qobject_cast<WidgetStrip *>(target))
        strip->newRow();
    } else if (tag == QLatin1String("strip")) {
      if (auto *popup = qobject_cast<QMenu *>(target)) {
        auto *strip = new WidgetStrip(popup);
        iterateAndPopulate(strip, e.firstChild());
        insertWidgetItem(popup, strip);
      }
    } else if (tag == QLatin1String("tip")) {
      if (auto *popup = qobject_cast<TolmPopupMenu *>(target)) {
        auto *label = new TextIconLabel(popup);
        label->setText(0, e.attribute(QStringLiteral("text")));
        label->setPixmap(0, informationIcon());
        label->setBackgroundRole(QPalette::Base);
        label->setAutoFillBackground(true);
        insertWidgetItem(popup, label);
      }
    } else if (tag == QLatin1String("title")) {
      if (auto *popup = qobject_cast<TolmPopupMenu *>(target))
        popup->setTitle(e.attribute(QStringLiteral("text")));
    } else if (tag == QLatin1String("placeholder")) {
      if (auto *popup = qobject_cast<TolmPopupMenu *>(target))
        popup->addAction(e.attribute(QStringLiteral("caption")));
    } else if (tag == QLatin1String("template")) {
      populateTemplate(target, e);
    } else if (tag.startsWith(QLatin1Char('x'))) {
      // Reserved for other readers.
    } else {
      warn(kIterate + QStringLiteral("bad tag name <") + tag + QStringLiteral(">"));
    }
  }
}

void GUIBuilder::insertSubmenu(QWidget *target, QMenu *submenu, const QString &caption)
{
  if (auto *popup = qobject_cast<QMenu *>(target)) {
    submenu->setTitle(caption);
    popup->addMenu(submenu);
  } else if (auto *bar = qobject_cast<QMenuBar *>(target)) {
    submenu->setTitle(QLatin1Char(' ') + caption + QLatin1Char(' '));
    bar->addMenu(submenu);
  } else {
    warn(kIterate + QStringLiteral("adding a menu to widget '%1' which isn't a popup menu nor menu bar ")
                      .arg(target->objectName()));
    return;
  }
  if (menuBarFlag)
    menuParents().insert(submenu, target);
}

void GUIBuilder::populateMenu(QWidget *target, const QDomElement &e)
{
  QMenu *submenu = nullptr;
  bool created = false;
  QString ownCaption;
  if (e.hasAttribute(QStringLiteral("name"))) {
    const QString name = e.attribute(QStringLiteral("name"));
    QObject *found = findObject(name);
    if (found && isPopup(found)) {
      submenu = qobject_cast<QMenu *>(found);
      ownCaption = submenu->title();
      iterateAndPopulate(submenu, e.firstChild());
    } else if (found) {
      warn(kIterate + name + QStringLiteral(" used in <menu>, but isn't a menu."));
      return;
    } else {
      auto *popup = new TolmPopupMenu(target, name);
      created = true;
      submenu = popup;
      ownCaption = text(cutAtColon(name) + QStringLiteral(".caption"));
      const QDomElement definition = findDefinition(name);
      if (definition.hasAttribute(QStringLiteral("caption")))
        ownCaption = definition.attribute(QStringLiteral("caption"));
      // Filled from the definition of that name; the element's own
      // children are not read.
      const bool flag = menuBarFlag;
      if (!definition.isNull())
        iterateAndPopulate(popup, definition.firstChild());
      menuBarFlag = flag;
    }
  } else {
    submenu = new TolmPopupMenu(target);
    created = true;
    iterateAndPopulate(submenu, e.firstChild());
  }
  if (created && submenu->actions().isEmpty()) {
    delete submenu;
    return;
  }
  const QString caption = e.hasAttribute(QStringLiteral("caption")) ? e.attribute(QStringLiteral("caption")) : ownCaption;
  if (caption.isEmpty()) {
    warn(QStringLiteral("Empty menu caption"));
    if (created)
      delete submenu;
    return;
  }
  if (created)
    submenu->setWindowTitle(caption);
  insertSubmenu(target, submenu, caption);
}

void GUIBuilder::populateItem(QWidget *target, const QDomElement &e)
{
  if (!e.hasAttribute(QStringLiteral("name")))
    warn(kIterate + QStringLiteral("object without attribute name."));
  const QString name = e.attribute(QStringLiteral("name"));
  const QStringList parts = name.split(QLatin1Char(','), Qt::SkipEmptyParts);
  QObject *object = nullptr;
  if (parts.size() < 2) {
    object = findObject(name);
  } else {
    QObject *owner = target->window();
    auto *multi = new MultiAction(owner, QString());
    for (QString part : parts) {
      const QString written = part;
      const bool starred = part.startsWith(QLatin1Char('*'));
      if (starred)
        part.remove(0, 1);
      auto *action = qobject_cast<TolmAction *>(findObject(part));
      if (!action) {
        warn(kIterate + QStringLiteral("tolm action ") + written + QStringLiteral(" isn't in the dictionary."));
        if (starred)
          multi->setDefaultAction(nullptr);
        continue;
      }
      multi->addAction(action);
      if (starred)
        multi->setDefaultAction(action);
    }
    object = multi;
  }
  if (!object) {
    warn(kIterate + QStringLiteral("object ") + name + QStringLiteral(" isn't in the dictionary."));
    return;
  }
  if (auto *action = qobject_cast<QAction *>(object)) {
    auto *tolmAction = qobject_cast<TolmAction *>(action);
    if (tolmAction && e.attribute(QStringLiteral("label")).toLower() == QLatin1String("yes")) {
      TolmToolButton *button =
        tolmAction->createToolButton(target, e.attribute(QStringLiteral("big")).toLower() == QLatin1String("yes"));
      if (button && e.hasChildNodes()) {
        QMenu *popup = button->menu();
        if (!popup) {
          popup = new TolmPopupMenu(button);
          button->setMenu(popup);
          button->setPopupMode(QToolButton::DelayedPopup);
        }
        iterateAndPopulate(popup, e.firstChild());
        if (auto *tolmPopup = qobject_cast<TolmPopupMenu *>(popup)) {
          tolmPopup->setKeepAccels(false);
          QObject::connect(tolmPopup, &QMenu::aboutToShow, tolmPopup, &TolmPopupMenu::removeAccels);
        }
      }
    } else if (tolmAction) {
      tolmAction->addTo(target);
    } else if (auto *dropdown = qobject_cast<DropdownAction *>(action)) {
      dropdown->addTo(target);
    } else {
      target->addAction(action);
    }
    if (menuBarFlag && (qobject_cast<QMenu *>(target) || qobject_cast<QMenuBar *>(target)))
      menuParents().insert(action, target);
    return;
  }
  if (auto *widget = qobject_cast<QWidget *>(object)) {
    if (auto *popup = qobject_cast<QMenu *>(target)) {
      insertWidgetItem(popup, widget);
    } else if (auto *bar = qobject_cast<QMenuBar *>(target)) {
      auto *holder = new QWidgetAction(bar);
      holder->setDefaultWidget(widget);
      bar->addAction(holder);
      widget->show();
    } else if (auto *bar = qobject_cast<QToolBar *>(target)) {
      widget->setParent(bar);
      QAction *placed = bar->addWidget(widget);
      const QString stretchable = e.attribute(QStringLiteral("stretchable"));
      if (stretchable == QLatin1String("true") || stretchable == QLatin1String("yes"))
        widget->setSizePolicy(QSizePolicy::Expanding, widget->sizePolicy().verticalPolicy());
      placed->setVisible(true);
      widget->show();
    } else if (auto *strip = qobject_cast<WidgetStrip *>(target)) {
      widget->setParent(strip);
      strip->addWidget(widget, e.attribute(QStringLiteral("stretch")).toInt());
      widget->show();
    } else {
      warn(kIterate + QStringLiteral("adding a widget to an object which isn't a popup menu, menu bar, nor toolbar."));
    }
  }
}

void GUIBuilder::populateDropdown(QWidget *target, const QDomElement &e)
{
  if (!e.hasAttribute(QStringLiteral("action"))) {
    warn(kIterate + QStringLiteral("dropdown without action name."));
    return;
  }
  if (!e.hasAttribute(QStringLiteral("menu"))) {
    warn(kIterate + QStringLiteral("dropdown without menu name."));
    return;
  }
  if (!qobject_cast<QToolBar *>(target) && !qobject_cast<WidgetStrip *>(target)) {
    warn(kIterate + QStringLiteral("dropdown not on toolbar or widget strip."));
    return;
  }
  const QString actionName = e.attribute(QStringLiteral("action"));
  auto *action = qobject_cast<QAction *>(findObject(actionName));
  if (!action)
    warn(kIterate + QStringLiteral("dropdown action ") + actionName + QStringLiteral(" isn't an action or doesn't exist."));
  const QString menuName = e.attribute(QStringLiteral("menu"));
  QMenu *menu = nullptr;
  QObject *found = findObject(menuName);
  if (found && isPopup(found)) {
    menu = qobject_cast<QMenu *>(found);
  } else if (found) {
    warn(kIterate + QStringLiteral("dropdown menu ") + menuName + QStringLiteral(" isn't a menu."));
    return;
  } else {
    auto *popup = new TolmPopupMenu(target, menuName);
    populateFromDefinition(popup, menuName);
    menu = popup;
  }
  auto *dropdown = new DropdownAction(e.attribute(QStringLiteral("text")), action ? action->icon() : QIcon(),
                                      e.attribute(QStringLiteral("menutext")), target, menu,
                                      e.attribute(QStringLiteral("name")));
  if (e.hasAttribute(QStringLiteral("statustip")))
    dropdown->setStatusTip(e.attribute(QStringLiteral("statustip")));
  if (e.hasAttribute(QStringLiteral("whatsthis")))
    dropdown->setWhatsThis(e.attribute(QStringLiteral("whatsthis")));
  dropdown->addTo(target);
  if (action)
    QObject::connect(dropdown, &QAction::triggered, action, &QAction::trigger);
}

void GUIBuilder::populateOption(QWidget *target, const QDomElement &e)
{
  auto *popup = new TolmPopupMenu(target);
  iterateAndPopulate(popup, e.firstChild());
  auto *dropdown = new DropdownAction(QStringLiteral("Options"), optionsArrow(), QString(), nullptr, popup, QString());
  dropdown->setParent(popup);
  dropdown->setClickOpensPopup(true);
  dropdown->addTo(target);
}

void GUIBuilder::populateSeparator(QWidget *target)
{
  if (auto *popup = qobject_cast<TolmPopupMenu *>(target))
    popup->appendSeparator();
  else if (auto *menu = qobject_cast<QMenu *>(target))
    menu->addSeparator();
  else if (auto *bar = qobject_cast<QToolBar *>(target))
    bar->addSeparator();
  else if (auto *strip = qobject_cast<WidgetStrip *>(target))
    strip->addSeparator();
  else if (auto *bar = qobject_cast<QMenuBar *>(target)) {
    if (qobject_cast<TolmMacStyle *>(QApplication::style()))
      return;
    auto *holder = new QWidgetAction(bar);
    holder->setDefaultWidget(new WidgetSeparator(1, nullptr, true));
    bar->addAction(holder);
  } else
    warn(kIterate + QStringLiteral("bad widget for separator"));
}

void GUIBuilder::populateSpace(QWidget *target, const QDomElement &e)
{
  bool ok = false;
  const int width = e.attribute(QStringLiteral("width")).toInt(&ok, 10);
  auto *strip = qobject_cast<WidgetStrip *>(target);
  auto *bar = qobject_cast<QMenuBar *>(target);
  if (!strip && !bar) {
    warn(kIterate + QStringLiteral("bad widget for space"));
    return;
  }
  if (!ok || width < 1 || width > 100)
    return;
  if (strip) {
    strip->addSpacing(width);
  } else {
    auto *label = new QLabel;
    label->setFixedWidth(width);
    auto *holder = new QWidgetAction(bar);
    holder->setDefaultWidget(label);
    bar->addAction(holder);
    label->show();
  }
}

void GUIBuilder::populateTemplate(QWidget *target, const QDomElement &e)
{
  QString name = e.attribute(QStringLiteral("name"));
  QString expansion, key;
  for (QDomElement child = e.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
    if (child.tagName() == QLatin1String("expansion"))
      expansion = child.text();
    else if (child.tagName() == QLatin1String("key"))
      key = child.text().simplified();
  }
  if (name.isEmpty()) {
    name = expansion;
    name.replace(QStringLiteral("\\n"), QStringLiteral(" "));
    name.replace(QLatin1Char('|'), QChar(0x2026));
    name = name.simplified();
  }
  QString real = expansion;
  real.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
  if (auto *popup = qobject_cast<TolmPopupMenu *>(target)) {
    QString itemText = name;
    itemText.replace(QLatin1Char('&'), QStringLiteral("&&"));
    if (!key.isEmpty())
      itemText += QChar(0x21E5) + key;
    QAction *item = popup->addAction(itemText);
    templateItems_.insert(item, real);
    QObject::connect(item, &QAction::triggered, this, [this, item] { templateSelected(item); });
  }
  templates_.push_back(GUITemplate{key, name, real});
}

QString GUIBuilder::menuPath(QObject *object)
{
  const auto it = menuParents().constFind(object);
  if (it == menuParents().constEnd())
    return QString();
  QString path = menuPath(it.value());
  QString own;
  if (auto *action = qobject_cast<QAction *>(object))
    own = action->text();
  else if (auto *menu = qobject_cast<QMenu *>(object))
    own = menu->title().trimmed();
  own.remove(QLatin1Char('&'));
  own.remove(QStringLiteral("..."));
  if (!path.isEmpty())
    path += QStringLiteral(" > ");
  return path + own;
}

void GUIBuilder::addMenuTitle(QMenu *popup, const QString &text)
{
  auto *title = new MenuTitle(text, popup);
  title->setBackgroundRole(QPalette::Base);
  title->setAutoFillBackground(true);
  insertWidgetItem(popup, title);
}

void GUIBuilder::addPropertyToMenu(QMenu *popup, PropertyValue *value, const QString &title)
{
  const PropertyClass *cls = value ? value->propertyClass() : nullptr;
  if (!popup || !cls)
    return;
  if (cls->type() == PropertyClass::Boolean && title.isEmpty()) {
    QAction *item = popup->addAction(cls->shortDescription());
    item->setCheckable(true);
    item->setChecked(value->toBool());
    booleanItems_.insert(item, BooleanItem{value, static_cast<QObject *>(popup)});
    connect(popup, &QObject::destroyed, this, &GUIBuilder::menuDestroyed, Qt::UniqueConnection);
    connect(item, &QAction::triggered, this, [this, item] { booleanPropertyToggled(item); });
    connect(popup, &QMenu::hovered, this, &GUIBuilder::menuStatusText, Qt::UniqueConnection);
    return;
  }
  if (cls->type() == PropertyClass::IntegerRange) {
    MenuTitle *menuTitle = nullptr;
    if (!title.isEmpty()) {
      menuTitle = new MenuTitle(title, popup);
      menuTitle->setBackgroundRole(QPalette::Base);
      menuTitle->setAutoFillBackground(true);
      insertWidgetItem(popup, menuTitle);
    }
    auto *slider = new TolmSlider(popup);
    slider->setContentsMargins(2, 2, 2, 2);
    QSlider *s = slider->slider();
    s->setOrientation(Qt::Horizontal);
    s->setMinimumSize(100, 20);
    s->setRange(cls->minimum(), cls->maximum());
    s->setPageStep(5);
    s->setValue(value->intValue());
    slider->incrementButton()->setToolTip(QStringLiteral("More threads (better performance)"));
    slider->decrementButton()->setToolTip(QStringLiteral("Fewer threads (better response)"));
    connect(s, &QSlider::valueChanged, this, &GUIBuilder::sliderValueChanged);
    insertWidgetItem(popup, slider);
    sliders_.insert(slider, SliderItem{value, menuTitle});
    return;
  }
  if (cls->type() == PropertyClass::Enumeration || cls->type() == PropertyClass::Boolean) {
    if (!title.isEmpty())
      addMenuTitle(popup, title);
    // One group per value, kept by the value and shared by every menu that
    // shows it; an environment value's items follow changes made elsewhere.
    auto *group = qobject_cast<QActionGroup *>(value->actionGroup());
    if (!group) {
      group = new QActionGroup(nullptr);
      group->setExclusive(true);
      const QString current = value->valueText().isEmpty() ? cls->defaultValue() : value->valueText();
      auto *environment = dynamic_cast<EnvironmentPropertyValue *>(value);
      for (const QString &choice : cls->enumerates()) {
        QAction *item = nullptr;
        if (environment)
          item = new PropertyValueAction(environment, choice, choice, QKeySequence(), group, QString());
        else {
          item = new QAction(choice, group);
          connect(item, &QAction::toggled, group, [value, choice](bool on) {
            if (on)
              value->setValue(choice);
          });
        }
        item->setCheckable(true);
        const bool blocked = item->blockSignals(true);
        item->setChecked(current == choice);
        item->blockSignals(blocked);
        group->addAction(item);
      }
      value->setActionGroup(group);
    }
    popup->addActions(group->actions());
  }
}

void GUIBuilder::booleanPropertyToggled(QAction *item)
{
  const auto it = booleanItems_.constFind(item);
  if (it == booleanItems_.constEnd())
    return;
  it->value->setValue(!it->value->toBool());
}

void GUIBuilder::menuStatusText(QAction *item)
{
  const auto it = booleanItems_.constFind(item);
  if (it == booleanItems_.constEnd() || !it->value->propertyClass())
    return;
  emit statusText(it->value->propertyClass()->longDescription());
}

void GUIBuilder::menuDestroyed(QObject *menu)
{
  for (auto it = booleanItems_.begin(); it != booleanItems_.end();) {
    if (it->popup.isNull() || it->popup.data() == menu)
      it = booleanItems_.erase(it);
    else
      ++it;
  }
}

void GUIBuilder::setSliderValue(TolmSlider *slider, int value)
{
  const auto it = sliders_.constFind(slider);
  if (it == sliders_.constEnd())
    return;
  {
    QSignalBlocker block(slider->slider());
    slider->slider()->setValue(value);
  }
  it->value->setValue(value);
  if (it->title)
    it->title->setBadgeText(QString::number(value));
}

void GUIBuilder::sliderValueChanged(int value)
{
  auto *s = qobject_cast<QSlider *>(sender());
  for (auto it = sliders_.constBegin(); it != sliders_.constEnd(); ++it)
    if (it.key()->slider() == s) {
      setSliderValue(it.key(), value);
      return;
    }
}

void GUIBuilder::environmentSettingChanged(const QString &key)
{
  for (auto it = booleanItems_.constBegin(); it != booleanItems_.constEnd(); ++it) {
    const PropertyClass *cls = it->value->propertyClass();
    if (cls && cls->name() == key && it->popup)
      it.key()->setChecked(it->value->toBool());
  }
  for (auto it = sliders_.constBegin(); it != sliders_.constEnd(); ++it)
    setSliderValue(it.key(), it->value->intValue());
}

void GUIBuilder::templateSelected(QAction *item)
{
  emit templateChosen(templateItems_.value(item));
}

QDomElement GUIBuilder::elementStyle(const QString &objectName) const { return scheme_.elementStyle(objectName); }
QDomElement GUIBuilder::classStyle(const QString &className) const { return scheme_.classStyle(className); }
QColor GUIBuilder::color(const QString &text) const { return scheme_.color(text); }
bool GUIBuilder::namedGradient(const QString &name, TolmLinearGradient &gradient) const
{
  return scheme_.namedGradient(name, gradient);
}

namespace {

QDomDocument &documentationDocument()
{
  static QDomDocument doc;
  return doc;
}
QMap<QString, QString> &documentationStrings()
{
  static QMap<QString, QString> table;
  return table;
}

// The file named last, read when a menu path is first asked for: the
// start-up names it, and only the documentation generator needs it.
QString &pendingDocumentationFile()
{
  static QString path;
  return path;
}

void readPendingDocumentationSchemes()
{
  const QString path = pendingDocumentationFile();
  if (path.isEmpty())
    return;
  pendingDocumentationFile().clear();
  XmlPP pp;
  if (!loadInto(pp, path, nullptr))
    return;
  documentationDocument() = pp.document();
  const QDomNodeList messages = documentationDocument().elementsByTagName(QStringLiteral("messagescheme"));
  if (!messages.isEmpty())
    readTextScheme(messages.at(0).toElement(), documentationStrings(), nullptr);
  const QDomNodeList keys = documentationDocument().elementsByTagName(QStringLiteral("keyscheme"));
  if (!keys.isEmpty())
    readTextScheme(keys.at(0).toElement(), documentationStrings(), nullptr);
}

} // namespace

void loadDocumentationSchemes(const QString &path)
{
  pendingDocumentationFile() = path;
}

QString documentationMenuPath(const QString &actionName)
{
  readPendingDocumentationSchemes();
  const QString text = documentationStrings().value(actionName + QStringLiteral(".text"));
  if (text.isEmpty()) {
    qDebug("%s", qPrintable(QStringLiteral("Can't find ") + actionName + QStringLiteral(" in message scheme")));
    return QString();
  }
  QDomElement found;
  const QDomNodeList items = documentationDocument().elementsByTagName(QStringLiteral("item"));
  for (int i = 0; i < items.size() && found.isNull(); ++i) {
    const QDomElement item = items.at(i).toElement();
    const QString parent = item.parentNode().toElement().tagName();
    if (item.attribute(QStringLiteral("name")) == actionName &&
        (parent == QLatin1String("definemenu") || parent == QLatin1String("menu") ||
         parent == QLatin1String("definemenubar")))
      found = item;
  }
  if (found.isNull()) {
    qDebug("%s", qPrintable(QStringLiteral("Can't find ") + actionName + QStringLiteral(" in any menu")));
    return QString();
  }
  QString path = text;
  for (QDomElement parent = found.parentNode().toElement(); !parent.isNull();
       parent = parent.parentNode().toElement()) {
    if (parent.tagName() == QLatin1String("menu")) {
      path = QString(parent.attribute(QStringLiteral("caption"))).remove(QLatin1Char('&')) + QStringLiteral(" > ") + path;
      continue;
    }
    if (parent.tagName() == QLatin1String("definemenu")) {
      path = QString(parent.attribute(QStringLiteral("caption"))).remove(QLatin1Char('&')) + QStringLiteral(" > ") + path;
      break;
    }
    qDebug("%s", qPrintable(QStringLiteral("Unprocessed tag") + parent.tagName()));
    break;
  }
  return path;
}
