#pragma once
// The system's own widget style: the Windows look made flatter and lighter,
// with auto-raising tool buttons in a blue hover box, popup menus with an
// icon column and badges, flat combo boxes in tool bars.  The base of the
// Office 2007 and Mac styles.

#include <QHash>
#include <QIcon>
#include <QProxyStyle>

class QPainter;
class QStyleOptionMenuItem;
class QStyleOptionToolButton;

class QTreeView;

class TolmStyle : public QProxyStyle {
  Q_OBJECT
public:
  TolmStyle();

  // Width of the menu bar item last painted pressed; the popup frame reads
  // it to leave its top border open under that item and resets it.
  static int pressedMenuBarItemWidth;

  void polish(QWidget *widget) override;
  static void fitFileDialogColumns(QTreeView *view);
  void unpolish(QWidget *widget) override;
  using QProxyStyle::polish;
  using QProxyStyle::unpolish;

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
  // The disabled look of icons: a flat one-colour silhouette.
  QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap &pixmap, const QStyleOption *option) const override;
  QIcon standardIcon(StandardPixmap pixmap, const QStyleOption *option = nullptr,
                     const QWidget *widget = nullptr) const override;

  // Background of the highlighted popup menu item.
  virtual void drawMenuItemBackground(QPainter *painter, const QPalette &palette, bool draw, bool disabled,
                                      int x, int y, int w, int h) const;
  // The box behind the check mark or icon of a checked menu item.
  virtual void drawMenuCheckBackground(QPainter *painter, int x, int y, int w, int h, bool active,
                                       bool disabled) const;

  // Width of the icon column of popup menus.
  static int menuIconColumn(const QStyleOptionMenuItem *item);

protected:
  // The tool button's menu part and focus, shared by the derived styles.
  void drawToolButtonMenuPart(const QStyleOptionToolButton *option, QPainter *painter,
                              const QWidget *widget) const;
  void drawToolButtonLabel(const QStyleOptionToolButton *option, QPainter *painter,
                           const QWidget *widget) const;
  void drawSmallDownArrow(QPainter *painter, const QPoint &centre, const QColor &colour) const;
  // Is this combo box drawn flat (in a tool bar, without a parent, or named "<...")?
  static bool isFlatCombo(const QWidget *widget);
  static int comboArrowWidth(const QWidget *widget);
  void drawMenuItem(const QStyleOptionMenuItem *item, QPainter *painter, const QWidget *widget) const;

private:
  // The base style's standard icons already made (see standardIcon).
  mutable QHash<QString, QIcon> standardIcons_;
};

// One-pixel rectangle on the outline of r, no fill.
void frameRect(QPainter *painter, const QRect &r, const QColor &colour);
