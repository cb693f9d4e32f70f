#pragma once
// The GUI description (bin/tolm.xml) and the builder that fills menus, menu
// bars, tool bars and widget strips from it.  Code creates actions and
// special widgets and registers them by object name; the description places
// them by name, makes menus and separators, and gives the texts of actions,
// menus and messages (the string table) and the colour scheme the styles
// apply.  Problems in the description are Qt warnings; the element is
// skipped and building goes on.

#include "StringProvider.h"
#include "TolmPopupMenu.h"
#include "StyleCustomizer.h"
#include "XmlPP.h"

#include <QDomNode>
#include <QMenu>
#include <QHash>
#include <QMap>
#include <QMultiHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

#include <memory>
#include <vector>

class PropertyValue;
class QAction;
class QWidget;
class TolmSlider;

struct GUITemplate
{
  QString key;
  QString name;
  QString expansion;
};

class GUIBuilder : public QObject, public GuiStyleSource
{
  Q_OBJECT
public:
  GUIBuilder();
  ~GUIBuilder() override;

  // The process's builder (the last one made), or null.
  static GUIBuilder *instance();

  // Reads the description and its schemes; false when the file can't be
  // opened or isn't well-formed XML.
  bool load(const QString &path);
  // The same from a text (tests, descriptions made in memory).
  bool loadText(const QString &text, const QString &path = QString());
  QDomDocument document() const { return document_; }

  // The global name registry.  A name is the object name cut at its first
  // ":"; a later registration of a name hides an earlier one.
  static void registerObject(QObject *object);
  static void registerWidget(QWidget *widget, const QString &name);
  static QObject *findObject(const QString &name);
  // What findObject() asks for a name nothing registered has: an object
  // made on first use (a dock window made when it is first looked up), or
  // null.
  static void setObjectMaker(std::function<QObject *(const QString &name)> maker);

  bool populate(QWidget *target, const QString &definitionName);
  bool populateFromDefinition(QWidget *target, const QString &name);
  void iterateAndPopulate(QWidget *target, QDomNode node);
  QDomElement findDefinition(const QString &name) const;
  QStringList definitionNames(const QString &tag) const;
  QStringList toolBarNames() const { return definitionNames(QStringLiteral("definetoolbar")); }

  QString text(const QString &key) const { return strings_.value(key); }
  const QMap<QString, QString> &strings() const { return strings_; }
  const std::vector<GUITemplate> &templates() const { return templates_; }

  // An action's or popup menu's place in the main menu bar, "File > Open".
  static QString menuPath(QObject *object);

  void addPropertyToMenu(QMenu *popup, PropertyValue *value, const QString &title);
  void addMenuTitle(QMenu *popup, const QString &text);

  // The colour scheme, for the styles.
  QDomElement elementStyle(const QString &objectName) const override;
  QDomElement classStyle(const QString &className) const override;
  QColor color(const QString &text) const override;
  bool namedGradient(const QString &name, TolmLinearGradient &gradient) const override;
  const ColorSchemeStyles &colorScheme() const { return scheme_; }

  // The expansion of the template item an action stands for (menus made
  // from "template" elements).
  QString templateExpansion(QAction *item) const { return templateItems_.value(item); }

public slots:
  void booleanPropertyToggled(QAction *item);
  void menuStatusText(QAction *item);
  void menuDestroyed(QObject *menu);
  void sliderValueChanged(int value);
  void environmentSettingChanged(const QString &key);
  void templateSelected(QAction *item);

signals:
  // A template item was chosen: the expansion goes into the current editor.
  void templateChosen(const QString &expansion);
  // The long description of a Boolean property item under the mouse.
  void statusText(const QString &text);

private:
  void readSchemes();
  void populateMenu(QWidget *target, const QDomElement &e);
  void populateItem(QWidget *target, const QDomElement &e);
  void populateDropdown(QWidget *target, const QDomElement &e);
  void populateOption(QWidget *target, const QDomElement &e);
  void populateSeparator(QWidget *target);
  void populateSpace(QWidget *target, const QDomElement &e);
  void populateTemplate(QWidget *target, const QDomElement &e);
  void insertSubmenu(QWidget *target, QMenu *submenu, const QString &caption);
  void setSliderValue(TolmSlider *slider, int value);

  QDomDocument document_;
  ColorSchemeStyles scheme_;
  QMap<QString, QString> strings_;
  std::vector<GUITemplate> templates_;
  QHash<QAction *, QString> templateItems_;

  struct BooleanItem
  {
    PropertyValue *value = nullptr;
    QPointer<QObject> popup;
  };
  QHash<QAction *, BooleanItem> booleanItems_;
  struct SliderItem
  {
    PropertyValue *value = nullptr;
    QPointer<MenuTitle> title;
  };
  QHash<TolmSlider *, SliderItem> sliders_;
  std::unique_ptr<StringProvider> stringProvider_;
  // The environment options' shipped texts behind the string table.
  std::unique_ptr<StringProvider> optionTexts_;
};

// The documentation generator's own copy of the description's message and
// key schemes (without macro expansion).
void loadDocumentationSchemes(const QString &path);
// "Menu > Submenu > Text" of an action for the documentation, or empty.
QString documentationMenuPath(const QString &actionName);
