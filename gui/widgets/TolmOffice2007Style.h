#pragma once
// The default look: warm orange and yellow hover and pressed faces, pale
// blue panels, glassy scroll bars and rounded push buttons, with per-widget
// styling from the GUI description.

#include "StyleCustomizer.h"
#include "TolmStyle.h"

class QStyleOptionButton;
class QStyleOptionToolButton;

// Hover face: flat yellow with an orange frame, or the yellow glass.
void paintHotButtonFace(QPainter *painter, const QRect &rect, bool frame, bool flat);
// Pressed face: orange glass, framed when asked.
void paintPressedButtonFace(QPainter *painter, const QRect &rect, bool frame);
// Blue glass of scroll buttons; top to bottom when horizontal.
void paintScrollButtonFace(QPainter *painter, const QRect &rect, bool horizontal);
// The pale blue panel of idle buttons and disabled push buttons.
void paintOfficeButtonPanel(const QWidget *widget, QPainter *painter, const QRect &rect, bool flat);
// A gradient from (position, colour) pairs.
TolmLinearGradient stopsGradient(std::initializer_list<std::pair<float, QRgb>> stops);

class TolmOffice2007Style : public TolmStyle {
  Q_OBJECT
public:
  TolmOffice2007Style();

  StyleCustomizer &customizer() { return customizer_; }
  const StyleCustomizer &customizer() const { return customizer_; }

  void polish(QWidget *widget) override;
  void polish(QPalette &palette) override { TolmStyle::polish(palette); }
  void polish(QApplication *app) override { TolmStyle::polish(app); }
  void unpolish(QWidget *widget) override;
  using TolmStyle::unpolish;

  void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                   const QWidget *widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                          const QWidget *widget = nullptr) const override;
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                       const QWidget *widget = nullptr) const override;
  int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                         const QWidget *widget = nullptr) const override;
  int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                QStyleHintReturn *returnData = nullptr) const override;

  void drawMenuItemBackground(QPainter *painter, const QPalette &palette, bool draw, bool disabled, int x, int y,
                              int w, int h) const override;
  void drawMenuCheckBackground(QPainter *painter, int x, int y, int w, int h, bool active,
                               bool disabled) const override;

  // The palette given to popup menus that the customizer does not style.
  static QPalette officeMenuPalette(const QPalette &base);

protected:
  void drawOfficeToolButton(const QStyleOptionToolButton *option, QPainter *painter, const QWidget *widget) const;
  void drawRadioButtonLabel(const QStyleOptionButton *button, QPainter *painter, const QWidget *widget) const;
  void drawPushButton(const QStyleOption *option, QPainter *painter, const QWidget *widget) const;
  StyleCustomizer customizer_;
};
