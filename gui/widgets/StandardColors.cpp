#include "StandardColors.h"

#include <QHash>
#include <QPainter>

namespace {
struct Entry {
  const char *name;
  int r, g, b;
};
const Entry kTable[40] = {
    {"Black", 0, 0, 0},           {"Brown", 153, 51, 0},          {"Olive Green", 51, 51, 0},
    {"Dark Green", 0, 51, 0},     {"Dark Teal", 0, 51, 102},      {"Dark Blue", 0, 0, 128},
    {"Indigo", 51, 51, 153},      {"Gray-80%", 51, 51, 51},       {"Dark Red", 128, 0, 0},
    {"Orange", 255, 102, 0},      {"Dark Yellow", 128, 128, 0},   {"Green", 0, 128, 0},
    {"Teal", 0, 128, 128},        {"Blue", 0, 0, 255},            {"Blue-Gray", 102, 102, 153},
    {"Grey-50%", 128, 128, 128},  {"Red", 255, 0, 0},             {"Light Orange", 255, 153, 0},
    {"Lime", 153, 204, 0},        {"Sea Green", 51, 153, 102},    {"Aqua", 51, 204, 204},
    {"Light Blue", 51, 102, 255}, {"Violet", 128, 0, 128},        {"Gray-40%", 153, 153, 153},
    {"Pink", 255, 0, 255},        {"Gold", 255, 204, 0},          {"Yellow", 255, 255, 0},
    {"Bright Green", 0, 255, 0},  {"Turquoise", 0, 255, 255},     {"Sky Blue", 0, 204, 255},
    {"Plum", 153, 51, 102},       {"Grey-25%", 192, 192, 192},    {"Rose", 255, 153, 204},
    {"Tan", 255, 204, 153},       {"Light Yellow", 255, 255, 153}, {"Light Green", 204, 255, 204},
    {"Light Turquoise", 204, 255, 255}, {"Pale Blue", 153, 204, 255}, {"Lavender", 204, 153, 255},
    {"White", 255, 255, 255}};

struct Table {
  QList<QColor> colours;
  QHash<QString, QColor> byName;
  Table() {
    for (const Entry &e : kTable) {
      colours.append(QColor(e.r, e.g, e.b));
      byName.insert(QString::fromLatin1(e.name), QColor(e.r, e.g, e.b));
    }
  }
};
const Table &table() {
  static const Table t;
  return t;
}
} // namespace

QColor standardColor(int index) {
  return index >= 0 && index < 40 ? table().colours.at(index) : QColor();
}
const QList<QColor> &standardColors() { return table().colours; }
QString standardColorName(int index) {
  return index >= 0 && index < 40 ? QString::fromLatin1(kTable[index].name) : QString();
}
QString colorName(const QColor &colour) {
  table();
  return colour.name(QColor::HexRgb);
}
QColor colorForName(const QString &name) { return table().byName.value(name, QColor()); }

bool sameColour(const QColor &a, const QColor &b) {
  return a.isValid() == b.isValid() && (!a.isValid() || a.rgb() == b.rgb());
}

void fillColourSwatch(QPainter *painter, const QRect &rect, const QColor &colour) {
  if (colour.isValid()) {
    painter->fillRect(rect, colour);
  } else {
    painter->fillRect(rect, Qt::white);
    painter->fillRect(rect, QBrush(Qt::black, Qt::BDiagPattern));
  }
}
