#include "ColorGrid.h"

#include "StandardColors.h"
#include "StaticColorToolButton.h"

#include <QGridLayout>
#include <QMenu>

ColorGrid::ColorGrid(QWidget *parent) : QFrame(parent) {
  auto *grid = new QGridLayout(this);
  grid->setSpacing(1);
  grid->setContentsMargins(0, 0, 0, 0);
  const QList<QColor> &colours = standardColors();
  for (int i = 0; i < colours.size(); ++i) {
    auto *b = new StaticColorToolButton(this, colours.at(i));
    b->setText(colorName(colours.at(i)));
    b->setToolTip(b->text());
    connect(b, &StaticColorToolButton::colorChanged, this, &ColorGrid::setColor);
    grid->addWidget(b, i / 8, i % 8);
    buttons_.append(b);
  }
}

void ColorGrid::setMargin(int margin) { layout()->setContentsMargins(margin, margin, margin, margin); }

void ColorGrid::setColor(const QColor &colour) {
  if (isVisible())
    if (auto *menu = qobject_cast<QMenu *>(parentWidget()))
      menu->close();
  for (StaticColorToolButton *b : buttons_)
    b->setChecked(sameColour(b->color(), colour));
  emit colorChanged(colour);
}
