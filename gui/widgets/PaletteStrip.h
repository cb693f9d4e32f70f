#pragma once
// The toolkit's palette colours (the named fills 1 to 25) by name, their
// swatch pixmaps, and a strip of swatch buttons for flag menus.

#include "TolmLinearGradient.h"
#include "WidgetStrip.h"

#include <QStringList>

QStringList paletteNames();
// The names less the five grays: 20 names in fill order.
QStringList paletteNamesWithoutGrays();
// The fill registered under exactly that name; 0 for any other (and for
// every name before paletteNames first built the registry).
int fillForPaletteName(const QString &name);
// The cached 16 x 16 swatch of a fill 0..51 (null for any other).
const QPixmap *paletteSwatchPixmap(int fill);

class PaletteStrip : public WidgetStrip {
  Q_OBJECT
public:
  // layout 1: the names without grays, ten a row; otherwise all names, five
  // a row; clearButton adds a "Clear" row.
  PaletteStrip(QWidget *parent, const QString &name, int layout, bool clearButton);

public slots:
  void clicked();

signals:
  void selected(TolmLinearGradient::Fill fill);
  void selected(const QString &name);
};
