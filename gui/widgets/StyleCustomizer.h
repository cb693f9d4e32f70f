#pragma once
// Per-widget styling from the GUI description: colours, fonts, frames and
// background, hover, pressed and on gradients of the widgets and popup
// menus that the Office and Mac styles prepare.

#include "TolmLinearGradient.h"

#include <QDomElement>
#include <QHash>
#include <QObject>
#include <QPalette>
#include <QPointer>

class QDomDocument;
class QWidget;

// Where the customizer finds its style entries: the GUI description's
// colour scheme.  The GUI builder is the program's source.
class GuiStyleSource {
public:
  virtual ~GuiStyleSource();
  // The entry for a widget's object name, or a null element.
  virtual QDomElement elementStyle(const QString &objectName) const = 0;
  // The entry for a class name, or a null element.
  virtual QDomElement classStyle(const QString &className) const = 0;
  // A colour text: a colour name of the scheme, else a QColor name.
  virtual QColor color(const QString &text) const;
  // A gradient name of the description; false when there is none.
  virtual bool namedGradient(const QString &name, TolmLinearGradient &gradient) const;
};

// The scheme entries read from a GUI description document: every
// "colorscheme" named "Office 2007", its "color", "class" and "element"
// children in order, up to the first child that is not an element.
class ColorSchemeStyles : public GuiStyleSource {
public:
  ColorSchemeStyles() = default;
  explicit ColorSchemeStyles(const QDomDocument &document);
  void read(const QDomDocument &document);
  void addGradient(const QString &name, const TolmLinearGradient &gradient);

  QDomElement elementStyle(const QString &objectName) const override;
  QDomElement classStyle(const QString &className) const override;
  QColor color(const QString &text) const override;
  bool namedGradient(const QString &name, TolmLinearGradient &gradient) const override;

private:
  QHash<QString, QColor> colours_;
  QHash<QString, QDomElement> classes_;
  QHash<QString, QDomElement> elements_;
  QHash<QString, TolmLinearGradient> gradients_;
};

// A gradient specification: a gradient name of the source, or items
// "key=colour" separated by "/": a number is a stop position, "a" all
// edges, "t", "b", "l", "r" one edge.  Unknown keys are skipped.
TolmLinearGradient gradientFromSpec(const GuiStyleSource *source, const QString &spec);

class StyleCustomizer : public QObject {
  Q_OBJECT
public:
  explicit StyleCustomizer(QObject *parent = nullptr);

  // The style entries in use; null: no per-widget styling.  Not owned.
  void setSource(const GuiStyleSource *source) { source_ = source; }
  const GuiStyleSource *source() const { return source_; }
  // The process-wide default source used by customizers without their own.
  static void setDefaultSource(const GuiStyleSource *source);
  static const GuiStyleSource *defaultSource();

  bool applyByName(QWidget *widget);
  bool applyByClass(QWidget *widget);
  // The name style, else the class style nearest in the class chain.
  bool applyStyle(QWidget *widget) { return applyByName(widget) || applyByClass(widget); }
  void apply(QWidget *widget, const QDomElement &element);

  // The gradients given to a live widget; false when it has none.
  bool backgroundGradient(const QWidget *widget, TolmLinearGradient &gradient) const;
  bool activeGradient(const QWidget *widget, TolmLinearGradient &gradient) const;
  bool pressedGradient(const QWidget *widget, TolmLinearGradient &gradient) const;
  bool onGradient(const QWidget *widget, TolmLinearGradient &gradient) const;
  // Number of widgets with an entry in any of the maps.
  int trackedWidgetCount() const { return int(tracked_.size()); }

  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  struct Entry {
    QPointer<QWidget> widget;
    TolmLinearGradient gradient;
  };
  using Map = QHash<const QWidget *, Entry>;
  void store(Map &map, QWidget *widget, const TolmLinearGradient &gradient);
  bool find(const Map &map, const QWidget *widget, TolmLinearGradient &gradient) const;
  void forget(const QObject *object);
  void paintBackground(QWidget *widget, const TolmLinearGradient &gradient, bool force);
  const GuiStyleSource *activeSource() const;

  const GuiStyleSource *source_ = nullptr;
  Map background_, active_, pressed_, on_;
  QHash<const QObject *, QMetaObject::Connection> tracked_;
};

// The colour the GUI description defines under a name (the process's default
// source, which start-up sets to the GUI builder), else the name read as a
// Qt colour name: #rrggbb or a named colour; anything else is invalid.
QColor guiColor(const QString &name);
// When the element has the attribute and its value gives a valid colour
// (guiColor), sets it for the role in the palette's group and sets changed;
// otherwise leaves both alone.
void applyGuiColorAttribute(QPalette &palette, QPalette::ColorGroup group, const QDomElement &element,
                            const QString &attribute, QPalette::ColorRole role, bool &changed);
