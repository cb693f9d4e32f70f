#include "StyleCustomizer.h"

#include <QDomDocument>
#include <QEvent>
#include <QPainter>
#include <QPalette>
#include <QWidget>

GuiStyleSource::~GuiStyleSource() = default;

QColor GuiStyleSource::color(const QString &text) const { return QColor::fromString(text); }

bool GuiStyleSource::namedGradient(const QString &, TolmLinearGradient &) const { return false; }

ColorSchemeStyles::ColorSchemeStyles(const QDomDocument &document) { read(document); }

void ColorSchemeStyles::read(const QDomDocument &document) {
  const QDomNodeList schemes = document.elementsByTagName(QStringLiteral("colorscheme"));
  for (int i = 0; i < schemes.size(); ++i) {
    const QDomElement scheme = schemes.at(i).toElement();
    if (scheme.attribute(QStringLiteral("name")) != QLatin1String("Office 2007"))
      continue;
    for (QDomNode node = scheme.firstChild(); !node.isNull(); node = node.nextSibling()) {
      // Comments and text between the entries are skipped: a comment must
      // not drop the entries after it.
      if (!node.isElement())
        continue;
      const QDomElement child = node.toElement();
      const QString name = child.attribute(QStringLiteral("name"));
      if (child.tagName() == QLatin1String("color"))
        colours_.insert(name, QColor::fromString(child.attribute(QStringLiteral("value"))));
      else if (child.tagName() == QLatin1String("class") && !classes_.contains(name))
        classes_.insert(name, child);
      else if (child.tagName() == QLatin1String("element") && !elements_.contains(name))
        elements_.insert(name, child);
    }
  }
}

void ColorSchemeStyles::addGradient(const QString &name, const TolmLinearGradient &gradient) {
  gradients_.insert(name, gradient);
}

QDomElement ColorSchemeStyles::elementStyle(const QString &objectName) const { return elements_.value(objectName); }

QDomElement ColorSchemeStyles::classStyle(const QString &className) const { return classes_.value(className); }

QColor ColorSchemeStyles::color(const QString &text) const {
  const auto it = colours_.constFind(text);
  return it != colours_.constEnd() ? *it : QColor::fromString(text);
}

bool ColorSchemeStyles::namedGradient(const QString &name, TolmLinearGradient &gradient) const {
  const auto it = gradients_.constFind(name);
  if (it == gradients_.constEnd())
    return false;
  gradient = *it;
  return true;
}

TolmLinearGradient gradientFromSpec(const GuiStyleSource *source, const QString &spec) {
  TolmLinearGradient gradient;
  if (source && source->namedGradient(spec, gradient))
    return gradient;
  const auto colour = [source](const QString &text) {
    return source ? source->color(text) : QColor::fromString(text);
  };
  for (const QString &item : spec.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    const int eq = item.indexOf(QLatin1Char('='));
    if (eq < 0)
      continue;
    const QString key = item.left(eq).trimmed();
    const QColor c = colour(item.mid(eq + 1).trimmed());
    bool number = false;
    const float position = key.toFloat(&number);
    if (number) {
      if (c.isValid())
        gradient.addStop(c, position);
    } else if (key == QLatin1String("a")) {
      gradient.setEdgeColors(TolmLinearGradient::AllEdges, c);
    } else if (key == QLatin1String("t")) {
      gradient.setEdgeColors(TolmLinearGradient::TopEdge, c);
    } else if (key == QLatin1String("b")) {
      gradient.setEdgeColors(TolmLinearGradient::BottomEdge, c);
    } else if (key == QLatin1String("l")) {
      gradient.setEdgeColors(TolmLinearGradient::LeftEdge, c);
    } else if (key == QLatin1String("r")) {
      gradient.setEdgeColors(TolmLinearGradient::RightEdge, c);
    }
  }
  return gradient;
}

namespace {
const GuiStyleSource *processSource = nullptr;
}

void StyleCustomizer::setDefaultSource(const GuiStyleSource *source) { processSource = source; }

const GuiStyleSource *StyleCustomizer::defaultSource() { return processSource; }

StyleCustomizer::StyleCustomizer(QObject *parent) : QObject(parent) {}

QColor guiColor(const QString &name) {
  if (processSource)
    return processSource->color(name);
  return QColor::fromString(name);
}

void applyGuiColorAttribute(QPalette &palette, QPalette::ColorGroup group, const QDomElement &element,
                            const QString &attribute, QPalette::ColorRole role, bool &changed) {
  if (!element.hasAttribute(attribute))
    return;
  const QColor colour = guiColor(element.attribute(attribute));
  if (!colour.isValid())
    return;
  palette.setColor(group, role, colour);
  changed = true;
}

const GuiStyleSource *StyleCustomizer::activeSource() const { return source_ ? source_ : processSource; }

bool StyleCustomizer::applyByName(QWidget *widget) {
  const GuiStyleSource *source = activeSource();
  if (!source || !widget || widget->objectName().isEmpty())
    return false;
  const QDomElement element = source->elementStyle(widget->objectName());
  if (element.isNull())
    return false;
  apply(widget, element);
  return true;
}

bool StyleCustomizer::applyByClass(QWidget *widget) {
  const GuiStyleSource *source = activeSource();
  if (!source || !widget)
    return false;
  for (const QMetaObject *meta = widget->metaObject(); meta; meta = meta->superClass()) {
    const QDomElement element = source->classStyle(QString::fromLatin1(meta->className()));
    if (!element.isNull()) {
      apply(widget, element);
      return true;
    }
  }
  return false;
}

void StyleCustomizer::store(Map &map, QWidget *widget, const TolmLinearGradient &gradient) {
  map.insert(widget, Entry{QPointer<QWidget>(widget), gradient});
  if (!tracked_.contains(widget)) {
    // A destroyed widget's entries go with it, so that a new widget at the
    // same address does not inherit them.
    tracked_.insert(widget, connect(widget, &QObject::destroyed, this, [this](QObject *o) { forget(o); }));
  }
}

void StyleCustomizer::forget(const QObject *object) {
  const QWidget *key = static_cast<const QWidget *>(object);
  background_.remove(key);
  active_.remove(key);
  pressed_.remove(key);
  on_.remove(key);
  tracked_.remove(object);
}

bool StyleCustomizer::find(const Map &map, const QWidget *widget, TolmLinearGradient &gradient) const {
  const auto it = map.constFind(widget);
  if (it == map.constEnd() || it->widget.data() != widget)
    return false;
  gradient = it->gradient;
  return true;
}

bool StyleCustomizer::backgroundGradient(const QWidget *w, TolmLinearGradient &g) const { return find(background_, w, g); }
bool StyleCustomizer::activeGradient(const QWidget *w, TolmLinearGradient &g) const { return find(active_, w, g); }
bool StyleCustomizer::pressedGradient(const QWidget *w, TolmLinearGradient &g) const { return find(pressed_, w, g); }
bool StyleCustomizer::onGradient(const QWidget *w, TolmLinearGradient &g) const { return find(on_, w, g); }

void StyleCustomizer::apply(QWidget *widget, const QDomElement &element) {
  if (!widget || element.isNull())
    return;
  const GuiStyleSource *source = activeSource();
  const auto text = [&](const char *name) { return element.attribute(QLatin1String(name)); };
  const auto has = [&](const char *name) { return element.hasAttribute(QLatin1String(name)); };
  const auto colour = [&](const QString &value) { return source ? source->color(value) : QColor::fromString(value); };

  if (has("gradient")) {
    store(background_, widget, gradientFromSpec(source, text("gradient")));
    widget->installEventFilter(this);
    TolmLinearGradient g;
    find(background_, widget, g);
    paintBackground(widget, g, true);
  }
  if (has("active"))
    store(active_, widget, gradientFromSpec(source, text("active")));
  if (has("pressed"))
    store(pressed_, widget, gradientFromSpec(source, text("pressed")));
  if (has("on"))
    store(on_, widget, gradientFromSpec(source, text("on")));

  static const struct {
    const char *name;
    QPalette::ColorRole role;
  } roles[] = {{"foreground", QPalette::WindowText}, {"button", QPalette::Button},
               {"light", QPalette::Light},           {"midlight", QPalette::Midlight},
               {"dark", QPalette::Dark},             {"mid", QPalette::Mid},
               {"text", QPalette::Text},             {"brighttext", QPalette::BrightText},
               {"buttontext", QPalette::ButtonText}, {"base", QPalette::Base},
               {"background", QPalette::Window},     {"shadow", QPalette::Shadow},
               {"highlight", QPalette::Highlight},   {"highlightedtext", QPalette::HighlightedText},
               {"link", QPalette::Link},             {"linkvisited", QPalette::LinkVisited}};
  QPalette palette = widget->palette();
  bool anyColour = false;
  for (const auto &r : roles) {
    if (!has(r.name))
      continue;
    const QColor c = colour(text(r.name));
    if (!c.isValid())
      continue;
    palette.setColor(r.role, c);
    anyColour = true;
  }
  if (anyColour) {
    // Keep a background pixmap the gradient gave.
    TolmLinearGradient g;
    const bool hasGradient = find(background_, widget, g);
    const QBrush background = widget->palette().brush(widget->backgroundRole());
    if (has("background"))
      palette.setColor(widget->backgroundRole(), palette.color(QPalette::Active, QPalette::Window));
    if (hasGradient && !background.texture().isNull())
      palette.setBrush(widget->backgroundRole(), background);
    widget->setPalette(palette);
  }

  QFont font = widget->font();
  if (has("fontfamily"))
    font.setFamily(text("fontfamily"));
  if (has("fontbold"))
    font.setWeight(text("fontbold").toInt() ? QFont::Bold : QFont::Normal);
  if (has("fontitalic"))
    font.setItalic(text("fontitalic").toInt() != 0);
  if (has("fontsize")) {
    const int size = text("fontsize").toInt();
    if (size > 0)
      font.setPointSize(size);
  }
  widget->setFont(font);

  if (has("frame")) {
    const QColor frame = colour(text("frame"));
    if (frame.isValid())
      widget->setProperty("frameColor", frame);
  }
  if (has("opacity")) {
    bool ok = false;
    const double opacity = text("opacity").toDouble(&ok);
    if (ok && opacity >= 0.0 && opacity <= 1.0)
      widget->setProperty("styleOpacity", opacity);
  }
}

void StyleCustomizer::paintBackground(QWidget *widget, const TolmLinearGradient &gradient, bool force) {
  const int height = widget->height();
  if (height <= 0)
    return;
  const QBrush current = widget->palette().brush(widget->backgroundRole());
  if (!force && !current.texture().isNull() && current.texture().height() == height)
    return;
  QPixmap pixmap(1, height);
  pixmap.fill(Qt::black);
  {
    QPainter painter(&pixmap);
    gradient.draw(painter, QRect(0, 0, 1, height));
  }
  QPalette palette = widget->palette();
  palette.setBrush(widget->backgroundRole(), QBrush(pixmap));
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

bool StyleCustomizer::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::Resize && watched->isWidgetType()) {
    QWidget *widget = static_cast<QWidget *>(watched);
    TolmLinearGradient gradient;
    if (find(background_, widget, gradient))
      paintBackground(widget, gradient, false);
  }
  return QObject::eventFilter(watched, event);
}
