#include "PaletteStrip.h"

#include <QHash>
#include <QLayout>
#include <QPixmap>
#include <QToolButton>

namespace {
struct Registry {
  QStringList names;
  QHash<QString, int> fills;
};
Registry &registry() {
  static Registry r;
  return r;
}
void registerName(const QString &name, int fill) {
  registry().names.append(name);
  registry().fills.insert(name, fill);
}
} // namespace

QStringList paletteNames() {
  Registry &r = registry();
  if (r.names.isEmpty()) {
    const char *const names[] = {"Red",         "Orange",      "Peach",      "Yellow",     "Green",
                                 "Teal",        "Olive",       "Blue",       "Purple",     "Maroon",
                                 "Steel",       "Dark Steel",  "Gray",       "Dark Gray",  "Charcoal",
                                 "Dark Red",    "Dark Orange", "Dark Peach", "Dark Yellow", "Dark Green",
                                 "Dark Teal",   "Dark Olive",  "Dark Blue",  "Dark Purple", "Dark Maroon"};
    for (int i = 0; i < 25; ++i)
      registerName(QString::fromLatin1(names[i]), i + 1);
  }
  return r.names;
}

QStringList paletteNamesWithoutGrays() {
  QStringList names = paletteNames();
  for (const char *gray : {"Steel", "Dark Steel", "Gray", "Dark Gray", "Charcoal"})
    names.removeAll(QString::fromLatin1(gray));
  return names;
}

int fillForPaletteName(const QString &name) { return registry().fills.value(name, 0); }

const QPixmap *paletteSwatchPixmap(int fill) {
  static QPixmap *cache[52] = {};
  if (fill < 0 || fill > 51)
    return nullptr;
  if (!cache[fill])
    cache[fill] = new QPixmap(roundedGradientPixmap(TolmLinearGradient(fill | TolmLinearGradient::AllEdges), 16, 16));
  return cache[fill];
}

PaletteStrip::PaletteStrip(QWidget *parent, const QString &name, int layout, bool clearButton)
    : WidgetStrip(parent, name) {
  setMargin(2);
  setFrameStyle(0);
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  const QStringList names = layout == 1 ? paletteNamesWithoutGrays() : paletteNames();
  const int perRow = layout == 1 ? 10 : 5;
  for (int i = 0; i < names.size(); ++i) {
    auto *b = new QToolButton(this);
    b->setIcon(QIcon(*paletteSwatchPixmap(fillForPaletteName(names.at(i)))));
    b->setText(names.at(i));
    b->setToolTip(names.at(i));
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(b, &QToolButton::clicked, this, &PaletteStrip::clicked);
    addWidget(b, 0);
    if ((i + 1) % perRow == 0 && i + 1 < names.size())
      newRow();
  }
  if (clearButton) {
    newRow();
    auto *b = new QToolButton(this);
    b->setText(QStringLiteral("Clear"));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    connect(b, &QToolButton::clicked, this, &PaletteStrip::clicked);
    addWidget(b, 100);
  }
}

void PaletteStrip::clicked() {
  auto *b = qobject_cast<QToolButton *>(sender());
  if (!b)
    return;
  if (b->text() == QLatin1String("Clear")) {
    emit selected(TolmLinearGradient::NoFill);
    emit selected(QStringLiteral("Clear"));
  } else {
    emit selected(TolmLinearGradient::Fill(fillForPaletteName(b->text())));
    emit selected(b->text());
  }
  if (QWidget *top = b->window(); top && top != b)
    top->close();
}
