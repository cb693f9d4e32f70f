#pragma once
// The standard colour table of the colour grid: 40 named colours, eight
// per row.

#include <QColor>
#include <QList>
#include <QString>

class QPainter;
class QRect;

QColor standardColor(int index);
const QList<QColor> &standardColors();
// The #rrggbb form of a colour (not its table name).
QString colorName(const QColor &colour);
// The table colour registered under exactly that name; invalid otherwise.
QColor colorForName(const QString &name);
// The table's name of an index 0..39.
QString standardColorName(int index);
// Same RGB value and same validity.
bool sameColour(const QColor &a, const QColor &b);
// Fills a swatch: an invalid colour (automatic) as white with black
// diagonal hatching.
void fillColourSwatch(QPainter *painter, const QRect &rect, const QColor &colour);
