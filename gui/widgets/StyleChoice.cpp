#include "StyleChoice.h"

#include "TolmMacStyle.h"
#include "TolmOffice2007Style.h"

#include <QApplication>
#include <QStringList>

QStyle *createStyle(int skin) {
  switch (skin) {
  case 0:
    return new TolmStyle;
  case 2:
    return new TolmMacStyle;
  default:
    return new TolmOffice2007Style;
  }
}

StyleCustomizer *styleCustomizer(QStyle *style) {
  if (auto *office = qobject_cast<TolmOffice2007Style *>(style))
    return &office->customizer();
  if (auto *mac = qobject_cast<TolmMacStyle *>(style))
    return &mac->customizer();
  return nullptr;
}

int skinOfStyle(const QStyle *style) {
  if (qobject_cast<const TolmOffice2007Style *>(style))
    return 1;
  if (qobject_cast<const TolmMacStyle *>(style))
    return 2;
  if (qobject_cast<const TolmStyle *>(style))
    return 0;
  return -1;
}

bool noStyleRequested(const QStringList &arguments) { return arguments.contains(QStringLiteral("-nostyle")); }

bool applySkin(int skin, const QStringList &arguments) {
  if (noStyleRequested(arguments))
    return false;
  QApplication::setStyle(createStyle(skin));
  return true;
}
