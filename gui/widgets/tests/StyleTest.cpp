#include "StyleChoice.h"
#include "StyleCustomizer.h"
#include "TestApplication.h"
#include "TolmMacStyle.h"
#include "TolmOffice2007Style.h"
#include "TolmStyle.h"
#include "TolmToolButton.h"

#include <QDomDocument>
#include <QComboBox>
#include <QCheckBox>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QToolBar>
#include "TolmPopupMenu.h"
#include "TolmLineEdit.h"
#include "TolmLinearGradient.h"
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <QPushButton>
#include <QRadioButton>
#include <QSizeGrip>
#include <QSpinBox>
#include <QStyleOptionToolButton>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <new>

namespace {

enum class Look { Idle, Hover, Pressed, On, HoverOn };

const char *lookName(Look look) {
  switch (look) {
  case Look::Idle: return "idle";
  case Look::Hover: return "hover";
  case Look::Pressed: return "pressed";
  case Look::On: return "on";
  case Look::HoverOn: return "hover+on";
  }
  return "";
}

// A 24 x 24 auto-raising tool button on a panel of a colour no face uses.
struct ButtonOnPanel {
  QWidget panel;
  QToolButton *button = nullptr;
  explicit ButtonOnPanel(QStyle *style, const QString &name = QString()) {
    panel.setStyle(style);
    panel.setAutoFillBackground(true);
    QPalette p = panel.palette();
    p.setColor(QPalette::Window, QColor(0x123456));
    panel.setPalette(p);
    panel.resize(40, 40);
    button = new TolmToolButton(&panel, name);
    button->setStyle(style);
    button->setAutoRaise(true);
    button->setGeometry(8, 8, 24, 24);
    panel.show();
  }
  QImage grab(Look look) {
    button->setCheckable(look == Look::On || look == Look::HoverOn);
    button->setChecked(look == Look::On || look == Look::HoverOn);
    button->setDown(look == Look::Pressed);
    button->setAttribute(Qt::WA_UnderMouse, look == Look::Hover || look == Look::HoverOn || look == Look::Pressed);
    return panel.grab(QRect(8, 8, 24, 24)).toImage();
  }
};

QRgb px(const QImage &image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

}  // namespace

TEST(ToolButtonFaces, OfficeStyleFacePixels) {
  testApplication();
  TolmOffice2007Style style;
  ButtonOnPanel b(&style);
  struct Case {
    Look look;
    QRgb frame;   // the outline; the panel colour for no face
    QRgb centre;  // (12, 12): t = 0.5 of a 24-row gradient
  } cases[] = {
      {Look::Idle, 0x123456, 0x123456},
      {Look::Hover, 0xFFBD69, 0xFFD459},    // the yellow hover glass
      {Look::Pressed, 0xFB8C3C, 0xFF9713},  // the orange pressed glass
      {Look::On, 0xFB8C3C, 0xFDBE63},       // the peach on face
      {Look::HoverOn, 0xFB8C3C, 0xFF9713},  // pressed face again
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(lookName(c.look));
    const QImage image = b.grab(c.look);
    ASSERT_EQ(image.size(), QSize(24, 24));
    for (int i = 0; i < 24; ++i) {
      EXPECT_EQ(px(image, i, 0), c.frame) << "top " << i;
      EXPECT_EQ(px(image, i, 23), c.frame) << "bottom " << i;
      EXPECT_EQ(px(image, 0, i), c.frame) << "left " << i;
      EXPECT_EQ(px(image, 23, i), c.frame) << "right " << i;
    }
    EXPECT_EQ(px(image, 12, 12), c.centre);
  }
  // Row 1: t = 1/24 between the stops at 0 and 0.380952.
  EXPECT_EQ(px(b.grab(Look::Hover), 5, 1), 0xFEF5D1u);
}

TEST(ToolButtonFaces, BaseStyleUsesTheBlueBoxes) {
  testApplication();
  TolmStyle style;
  ButtonOnPanel b(&style);
  struct Case {
    Look look;
    QRgb frame, centre;
  } cases[] = {{Look::Idle, 0x123456, 0x123456},
               {Look::Hover, 0x0A246A, 0xB6BDD2},
               {Look::Pressed, 0x0A246A, 0x8592B5},
               {Look::On, 0x0A246A, 0xD4D5D8},
               {Look::HoverOn, 0x0A246A, 0x8592B5}};
  for (const Case &c : cases) {
    SCOPED_TRACE(lookName(c.look));
    const QImage image = b.grab(c.look);
    EXPECT_EQ(px(image, 12, 0), c.frame);
    EXPECT_EQ(px(image, 0, 12), c.frame);
    EXPECT_EQ(px(image, 12, 12), c.centre);
  }
}

TEST(ToolButtonFaces, FlatAndNoBorderNames) {
  testApplication();
  TolmOffice2007Style style;
  {
    ButtonOnPanel b(&style, "find:flat");
    const QImage idle = b.grab(Look::Idle);
    EXPECT_EQ(px(idle, 12, 0), 0x7F9DB9u);   // flat office panel
    EXPECT_EQ(px(idle, 12, 12), 0xA9C7F0u);
    const QImage hover = b.grab(Look::Hover);
    EXPECT_EQ(px(hover, 12, 0), 0xFFBD69u);  // flat hover face
    EXPECT_EQ(px(hover, 12, 12), 0xFFE7A2u);
  }
  {
    ButtonOnPanel b(&style, "close-no-border");
    const QImage pressed = b.grab(Look::Pressed);
    EXPECT_NE(px(pressed, 12, 0), 0xFB8C3Cu);
    EXPECT_EQ(px(pressed, 12, 12), 0xFF9713u);
  }
  {
    ButtonOnPanel b(&style, "tool-no-background");
    EXPECT_EQ(px(b.grab(Look::Hover), 12, 12), 0x123456u);
  }
}

TEST(StyleCustomizer, GradientSpecifications) {
  struct Case {
    QString spec;
    int stops;
    QColor stop0, stop1, left, top;
  } cases[] = {
      {"0=white/1=grey/a=black", 2, Qt::white, QColor("grey"), Qt::black, Qt::black},
      {"0=#FF0000/x=#00FF00/1=#0000FF", 2, Qt::red, Qt::blue, QColor(), QColor()},
      {"0=#FF0000/0.5=nocolour/1=#0000FF/t=#010203", 2, Qt::red, Qt::blue, QColor(), QColor(0x010203)},
      {"", 0, QColor(), QColor(), QColor(), QColor()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.spec.toStdString());
    const TolmLinearGradient g = gradientFromSpec(nullptr, c.spec);
    EXPECT_EQ(g.stops().size(), c.stops);
    if (c.stops) {
      EXPECT_EQ(g.stops().value(0.0f), c.stop0);
      EXPECT_EQ(g.stops().value(1.0f), c.stop1);
    }
    EXPECT_EQ(g.leftEdge(), c.left);
    EXPECT_EQ(g.topEdge(), c.top);
    EXPECT_EQ(g.fill(), 0);
    EXPECT_FALSE(g.textColor().isValid());
  }
  ColorSchemeStyles source;
  source.addGradient("heading", TolmLinearGradient(44));
  EXPECT_EQ(gradientFromSpec(&source, "heading"), TolmLinearGradient(44));
}

namespace {
const char *description = R"(<tolm>
  <colorscheme name="Other"><element name="panel" background="#FF0000"/></colorscheme>
  <colorscheme name="Office 2007">
    <color name="paper" value="#FAFAF0"/>
    <element name="panel" background="paper" fontbold="1" opacity="1.5"/>
    <element name="styled-button" active="0=#00FF00/1=#00FF00"/>
    <element name="banner" gradient="0=#000000/1=#FFFFFF"/>
    <class name="QWidget" base="#0000FF"/>
    <class name="QLabel" base="#00FF00"/>
  </colorscheme>
</tolm>)";

// The colour schemes of the description above, read as the IDE reads them.
struct TestScheme {
  TestScheme() {
    if (!document.setContent(QString::fromLatin1(description)))
      ADD_FAILURE() << "the test description does not parse";
    source.read(document);
  }
  QDomDocument document;
  ColorSchemeStyles source;
};
}

TEST(StyleCustomizer, NameBeforeClassAndNearestClass) {
  testApplication();
  TestScheme scheme;
  ColorSchemeStyles &source = scheme.source;
  StyleCustomizer customizer;
  customizer.setSource(&source);

  QWidget panel;
  panel.setObjectName("panel");
  EXPECT_TRUE(customizer.applyStyle(&panel));
  EXPECT_EQ(panel.palette().color(QPalette::Window), QColor(0xFAFAF0));  // only the Office 2007 scheme counts
  EXPECT_EQ(panel.palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));  // no class style
  EXPECT_EQ(panel.font().weight(), QFont::Bold);
  EXPECT_FALSE(panel.property("styleOpacity").isValid());  // 1.5 is ignored

  QLabel label;
  EXPECT_TRUE(customizer.applyStyle(&label));
  EXPECT_EQ(label.palette().color(QPalette::Base), QColor(0x00FF00));  // QLabel's, not QWidget's
  QWidget plain;
  EXPECT_TRUE(customizer.applyStyle(&plain));
  EXPECT_EQ(plain.palette().color(QPalette::Base), QColor(0x0000FF));
}

TEST(StyleCustomizer, OwnPaletteIsLeftAloneAndBackgroundFollowsHeight) {
  testApplication();
  TestScheme scheme;
  ColorSchemeStyles &source = scheme.source;
  TolmOffice2007Style style;
  style.customizer().setSource(&source);

  QWidget own;
  own.setObjectName("panel");
  QPalette p = own.palette();
  p.setColor(QPalette::Window, QColor(0x102030));
  own.setPalette(p);
  own.setStyle(&style);
  own.ensurePolished();
  EXPECT_EQ(own.palette().color(QPalette::Window), QColor(0x102030));

  QWidget banner;
  banner.setObjectName("banner");
  banner.resize(50, 20);
  banner.setStyle(&style);
  banner.ensurePolished();
  banner.show();
  const QPixmap first = banner.palette().brush(QPalette::Window).texture();
  ASSERT_EQ(first.height(), 20);
  banner.resize(80, 20);
  QApplication::sendPostedEvents();
  EXPECT_EQ(banner.palette().brush(QPalette::Window).texture().cacheKey(), first.cacheKey());
  banner.resize(80, 40);
  QApplication::sendPostedEvents();
  const QPixmap second = banner.palette().brush(QPalette::Window).texture();
  EXPECT_EQ(second.height(), 40);
  EXPECT_EQ(second.toImage().pixel(0, 0) & 0xFFFFFF, 0u);
}

// A widget that reuses the address of a destroyed, styled widget must not
// get that widget's gradients.
TEST(StyleCustomizer, DestroyedWidgetsLeaveNoEntries) {
  testApplication();
  TestScheme scheme;
  ColorSchemeStyles &source = scheme.source;
  TolmOffice2007Style style;
  style.customizer().setSource(&source);

  QWidget panel;
  panel.setStyle(&style);
  panel.resize(40, 40);
  panel.show();
  alignas(TolmToolButton) unsigned char storage[sizeof(TolmToolButton)];
  auto *styled = new (storage) TolmToolButton(nullptr, "styled-button");
  styled->setParent(&panel);
  styled->setStyle(&style);
  styled->ensurePolished();
  TolmLinearGradient gradient;
  ASSERT_TRUE(style.customizer().activeGradient(styled, gradient));
  EXPECT_EQ(style.customizer().trackedWidgetCount(), 1);
  styled->~TolmToolButton();
  EXPECT_EQ(style.customizer().trackedWidgetCount(), 0);

  auto *fresh = new (storage) TolmToolButton(nullptr, "plain-button");
  ASSERT_EQ(static_cast<void *>(fresh), static_cast<void *>(storage));
  fresh->setParent(&panel);
  fresh->setStyle(&style);
  fresh->ensurePolished();
  fresh->setAutoRaise(true);
  fresh->setGeometry(8, 8, 24, 24);
  fresh->show();
  EXPECT_FALSE(style.customizer().activeGradient(fresh, gradient));
  fresh->setAttribute(Qt::WA_UnderMouse, true);
  const QImage image = panel.grab(QRect(8, 8, 24, 24)).toImage();
  EXPECT_EQ(image.pixel(12, 12) & 0xFFFFFF, 0xFFD459u);  // the ordinary hover face, not green
  fresh->~TolmToolButton();
}

TEST(StyleCustomizer, ActiveGradientOfTheGuiDescriptionPaintsTheHoverFace) {
  testApplication();
  TestScheme scheme;
  ColorSchemeStyles &source = scheme.source;
  TolmOffice2007Style style;
  style.customizer().setSource(&source);
  ButtonOnPanel b(&style, "styled-button");
  EXPECT_EQ(px(b.grab(Look::Hover), 12, 12), 0x00FF00u);
  EXPECT_EQ(px(b.grab(Look::Idle), 12, 12), 0x123456u);
}

TEST(StyleChoice, SettingValuesChooseTheStyles) {
  testApplication();
  struct Case {
    int skin, look;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {7, 1}, {-1, 1}};
  for (const Case &c : cases) {
    std::unique_ptr<QStyle> style(createStyle(c.skin));
    EXPECT_EQ(skinOfStyle(style.get()), c.look) << c.skin;
    EXPECT_EQ(styleCustomizer(style.get()) != nullptr, c.look != 0) << c.skin;
  }
  EXPECT_EQ(skinOfStyle(nullptr), -1);
  EXPECT_TRUE(noStyleRequested({"sarnel", "-nostyle"}));
  EXPECT_FALSE(noStyleRequested({"sarnel", "-nostyles"}));
}

TEST(StyleChoice, SwitchingAtRunTimeKeepsAWidgetsOwnStyle) {
  testApplication();
  QStyle *before = QApplication::style();
  const QString beforeName = before->name();
  EXPECT_FALSE(applySkin(0, {"sarnel", "-nostyle"}));
  EXPECT_EQ(QApplication::style(), before);

  ASSERT_TRUE(applySkin(0, {"sarnel"}));
  QWidget panel;
  panel.resize(80, 40);
  auto *button = new TolmToolButton(&panel);
  button->setAutoRaise(true);
  button->setGeometry(4, 4, 24, 24);
  auto *own = new TolmToolButton(&panel);
  own->setAutoRaise(true);
  own->setGeometry(40, 4, 24, 24);
  TolmMacStyle mac;
  own->setStyle(&mac);
  panel.show();
  button->setAttribute(Qt::WA_UnderMouse, true);
  EXPECT_EQ(panel.grab(QRect(4, 4, 24, 24)).toImage().pixel(12, 12) & 0xFFFFFF, 0xB6BDD2u);

  ASSERT_TRUE(applySkin(1, {"sarnel"}));
  EXPECT_EQ(skinOfStyle(QApplication::style()), 1);
  EXPECT_EQ(skinOfStyle(button->style()), 1);
  EXPECT_EQ(own->style(), &mac);
  EXPECT_EQ(panel.grab(QRect(4, 4, 24, 24)).toImage().pixel(12, 12) & 0xFFFFFF, 0xFFD459u);
  delete own;
  QApplication::setStyle(beforeName);
}

TEST(PopupMenus, SeparatorsAreThreePixelsAndItemsAtLeast22) {
  testApplication();
  TolmOffice2007Style style;
  QMenu menu;
  menu.setStyle(&style);
  QAction *open = menu.addAction("Open");
  QAction *separator = menu.addSeparator();
  QAction *value = menu.addAction("Target: Cortex-M3\tCtrl+T");
  menu.ensurePolished();
  menu.adjustSize();
  EXPECT_EQ(menu.actionGeometry(separator).height(), 3);
  EXPECT_GE(menu.actionGeometry(open).height(), 22);
  EXPECT_GE(menu.actionGeometry(value).height(), 22);
  EXPECT_EQ(style.pixelMetric(QStyle::PM_MenuButtonIndicator), 10);
}

TEST(StyleIcons, MessageBoxIconsAreTheSystemsOwn) {
  testApplication();
  TolmStyle style;
  const struct {
    QStyle::StandardPixmap which;
    QSize size;
  } icons[] = {{QStyle::SP_MessageBoxInformation, QSize(31, 32)},
               {QStyle::SP_MessageBoxWarning, QSize(32, 32)},
               {QStyle::SP_MessageBoxCritical, QSize(32, 32)}};
  for (const auto &i : icons) {
    const QIcon icon = style.standardIcon(i.which);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes().value(0), i.size);
    const QImage image = icon.pixmap(i.size).toImage();
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);  // transparent background
  }
  EXPECT_FALSE(QPixmap(":/icons/clipboard-item.png").isNull());
}

TEST(OfficeStyle, FlatNamesFluentMenusAndDisabledPushButtons) {
  testApplication();
  TolmOffice2007Style style;
  QToolButton flat;
  flat.setObjectName("x:flat");
  flat.setStyle(&style);
  flat.ensurePolished();
  EXPECT_TRUE(flat.autoRaise());

  FluentToolButton fluent;
  fluent.setStyle(&style);
  fluent.resize(40, 60);
  fluent.setMenu(new QMenu(&fluent));
  fluent.setPopupMode(QToolButton::MenuButtonPopup);
  QStyleOptionToolButton option;
  option.initFrom(&fluent);
  option.rect = fluent.rect();
  EXPECT_EQ(style.subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, &fluent),
            QRect(0, 40, 40, 20));
  EXPECT_EQ(style.subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, &fluent), QRect(0, 0, 40, 40));
  fluent.setPopupMode(QToolButton::DelayedPopup);
  EXPECT_EQ(style.subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, &fluent), fluent.rect());

  QWidget panel;
  panel.setStyle(&style);
  auto *button = new QPushButton("Disabled", &panel);
  button->setStyle(&style);
  button->setEnabled(false);
  button->setGeometry(0, 0, 80, 24);
  panel.resize(80, 24);
  panel.show();
  const QImage image = panel.grab().toImage();
  EXPECT_EQ(image.pixel(40, 0) & 0xFFFFFF, 0xA4BFE5u);  // the pale blue panel's top line
  button->setEnabled(true);
  const QImage enabled = panel.grab().toImage();
  EXPECT_EQ(enabled.pixel(40, 0) & 0xFFFFFF, 0x707070u);  // the rounded button's outline
  EXPECT_EQ(enabled.pixel(0, 0) & 0xFFFFFF, panel.palette().color(QPalette::Window).rgb() & 0xFFFFFF);
  EXPECT_EQ(enabled.pixel(1, 0) & 0xFFFFFF, 0x939393u);  // a cut corner pixel
}

TEST(ToolBars, DecorationIsThreePixels) {
  testApplication();
  TolmToolBar bar(nullptr, "build-toolbar");
  bar.addAction("Build");
  bar.addDecoration();
  const auto decorations = bar.findChildren<ToolBarDecoration *>();
  ASSERT_EQ(decorations.size(), 1);
  EXPECT_EQ(decorations.first()->minimumWidth(), 3);
  EXPECT_EQ(decorations.first()->maximumWidth(), 3);
}

TEST(BaseStyle, FlatComboBoxArrowAreas) {
  testApplication();
  TolmStyle style;
  QToolBar bar;
  auto *inBar = new QComboBox(&bar);
  QComboBox orphan;
  orphan.setObjectName("target:flat");
  QComboBox plain;
  QWidget dialog;
  auto *angled = new QComboBox(&dialog);
  angled->setObjectName("<cores");
  auto *normal = new QComboBox(&dialog);
  const struct {
    QComboBox *combo;
    int arrow;  // 0: not drawn flat, the Windows metrics
  } cases[] = {{inBar, 14}, {&orphan, 14}, {&plain, 16}, {angled, 16}, {normal, 0}};
  for (const auto &c : cases) {
    c.combo->resize(100, 22);
    QStyleOptionComboBox option;
    option.initFrom(c.combo);
    option.rect = c.combo->rect();
    const QRect arrow = style.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, c.combo);
    if (c.arrow) {
      EXPECT_EQ(100 - arrow.left(), c.arrow) << c.combo->objectName().toStdString();
    } else {
      QStyleOptionComboBox o = option;
      EXPECT_EQ(arrow, style.baseStyle()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxArrow, c.combo));
    }
  }
}

TEST(BaseStyle, PressedMenuBarItemOpensThePopupsTopBorder) {
  testApplication();
  TolmStyle style;
  QImage image(60, 20, QImage::Format_RGB32);
  QPainter painter(&image);
  QStyleOptionMenuItem item;
  item.rect = QRect(0, 0, 48, 20);
  item.state = QStyle::State_Enabled | QStyle::State_Selected | QStyle::State_Sunken;
  item.text = "File";
  item.palette = QApplication::palette();
  TolmStyle::pressedMenuBarItemWidth = 0;
  style.drawControl(QStyle::CE_MenuBarItem, &item, &painter);
  EXPECT_EQ(TolmStyle::pressedMenuBarItemWidth, 48);
  painter.end();
  QMenuBar menuBar;
  TolmPopupMenu popup(&menuBar);
  popup.addAction("Open");
  popup.resize(100, 40);
  const QImage frame = popup.grab().toImage();
  EXPECT_EQ(TolmStyle::pressedMenuBarItemWidth, 0);  // the frame used it up
  EXPECT_EQ(frame.pixel(10, 0) & 0xFFFFFF, popup.palette().color(QPalette::Midlight).rgb() & 0xFFFFFF);
  const QImage closed = popup.grab().toImage();
  EXPECT_EQ(closed.pixel(10, 0) & 0xFFFFFF, popup.palette().color(QPalette::Dark).rgb() & 0xFFFFFF);
}

TEST(OfficeStyle, SpinBoxFrame) {
  testApplication();
  TolmOffice2007Style style;
  QWidget panel;
  panel.setStyle(&style);
  auto *spin = new QSpinBox(&panel);
  spin->setStyle(&style);
  spin->setGeometry(0, 0, 60, 22);
  panel.resize(60, 22);
  panel.show();
  const QImage image = panel.grab().toImage();
  EXPECT_EQ(image.pixel(30, 0) & 0xFFFFFF, 0x7F9DB9u);
  EXPECT_EQ(image.pixel(0, 11) & 0xFFFFFF, 0x7F9DB9u);
  EXPECT_EQ(image.pixel(59, 11) & 0xFFFFFF, 0x7F9DB9u);
}

TEST(OfficeStyle, ControlsOnABasePanelTakeTheBaseBackground) {
  testApplication();
  TolmOffice2007Style style;
  QWidget panel;
  panel.setBackgroundRole(QPalette::Base);
  auto *check = new QCheckBox("Verify", &panel);
  auto *label = new QLabel("Cores", &panel);
  QWidget window;
  auto *other = new QCheckBox("Erase", &window);
  for (QWidget *w : std::initializer_list<QWidget *>{check, label, other}) {
    w->setStyle(&style);
    w->ensurePolished();
  }
  EXPECT_EQ(check->backgroundRole(), QPalette::Base);
  EXPECT_EQ(label->backgroundRole(), QPalette::Base);
  EXPECT_NE(other->backgroundRole(), QPalette::Base);
}

TEST(MacStyle, PalettesGivenByTheSchemeAreGivenBackOnLeaving) {
  testApplication();
  TestScheme scheme;
  ColorSchemeStyles &source = scheme.source;
  TolmMacStyle mac;
  mac.customizer().setSource(&source);

  QWidget window;
  QPalette windowPalette = window.palette();
  windowPalette.setColor(QPalette::Window, QColor(0x336699));
  window.setPalette(windowPalette);
  auto *panel = new QWidget(&window);
  panel->setObjectName("panel");
  auto *own = new QWidget(&window);
  own->setObjectName("panel");
  QPalette ownPalette = own->palette();
  ownPalette.setColor(QPalette::Window, QColor(0x102030));
  own->setPalette(ownPalette);

  panel->setStyle(&mac);
  own->setStyle(&mac);
  panel->ensurePolished();
  own->ensurePolished();
  EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(0xFAFAF0));
  EXPECT_TRUE(mac.hasSavedPalette(panel));
  EXPECT_FALSE(mac.hasSavedPalette(own));  // its own palette: not styled, nothing to give back
  EXPECT_EQ(own->palette().color(QPalette::Window), QColor(0x102030));

  // Leaving the style: the scheme's colours go, the parent's show again,
  // and the widget follows its parent's palette as before.
  mac.unpolish(panel);
  EXPECT_FALSE(mac.hasSavedPalette(panel));
  EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(0x336699));
  EXPECT_FALSE(panel->testAttribute(Qt::WA_SetPalette));
  windowPalette.setColor(QPalette::Window, QColor(0x445566));
  window.setPalette(windowPalette);
  EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(0x445566));
  mac.unpolish(own);
  EXPECT_EQ(own->palette().color(QPalette::Window), QColor(0x102030));

  // An explicitly saved palette is set back as it was.
  auto *label = new QLabel(&window);
  label->setStyle(&mac);
  label->ensurePolished();
  ASSERT_EQ(label->palette().color(QPalette::Base), QColor(0x00FF00));  // the QLabel class style
  mac.savePalette(label);
  QPalette changed = label->palette();
  changed.setColor(QPalette::WindowText, QColor(0xABCDEF));
  label->setPalette(changed);
  mac.unpolish(label);
  EXPECT_NE(label->palette().color(QPalette::WindowText), QColor(0xABCDEF));
  EXPECT_EQ(label->palette().color(QPalette::Base), QColor(0x00FF00));

  // A switch to another style gives the palette back through the same path.
  auto *banner = new QWidget(&window);
  banner->setObjectName("panel");
  banner->setStyle(&mac);
  banner->ensurePolished();
  ASSERT_TRUE(mac.hasSavedPalette(banner));
  TolmStyle plain;
  banner->setStyle(&plain);
  EXPECT_EQ(banner->palette().color(QPalette::Window), QColor(0x445566));
  EXPECT_FALSE(mac.hasSavedPalette(banner));
}

TEST(OfficeStyle, RadioButtonLabelsTakeTheTextColourOnBasePanels) {
  testApplication();
  TolmOffice2007Style style;
  QWidget basePanel;
  basePanel.setBackgroundRole(QPalette::Base);
  auto *onBase = new QRadioButton(&basePanel);
  QWidget window;
  auto *plain = new QRadioButton(&window);
  for (QRadioButton *b : {onBase, plain}) {
    b->setStyle(&style);
    b->ensurePolished();
  }
  ASSERT_EQ(onBase->backgroundRole(), QPalette::Base);

  const QRgb windowText = 0xC00000, text = 0x0000C0;
  // The columns of the image that carry ink of the colour.
  auto inked = [](const QImage &image, QRgb colour) {
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x)
      for (int y = 0; y < image.height(); ++y)
        if ((image.pixel(x, y) & 0xFFFFFF) == colour) {
          columns << x;
          break;
        }
    return columns;
  };
  auto draw = [&](QRadioButton *widget, Qt::LayoutDirection direction, QStyle::State extra) {
    QStyleOptionButton option;
    option.initFrom(widget);
    option.rect = QRect(0, 0, 120, 24);
    option.direction = direction;
    option.state = QStyle::State_Enabled | extra;
    option.text = "H&HH";
    option.palette.setColor(QPalette::WindowText, QColor::fromRgb(windowText));
    option.palette.setColor(QPalette::Text, QColor::fromRgb(text));
    QFont font("DejaVu Sans");
    font.setPixelSize(16);
    option.fontMetrics = QFontMetrics(font);
    QImage image(120, 24, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    style.drawControl(QStyle::CE_RadioButtonLabel, &option, &p, widget);
    return image;
  };

  const QImage base = draw(onBase, Qt::LeftToRight, {});
  EXPECT_FALSE(inked(base, text).isEmpty());
  EXPECT_TRUE(inked(base, windowText).isEmpty());
  const QImage normal = draw(plain, Qt::LeftToRight, {});
  EXPECT_FALSE(inked(normal, windowText).isEmpty());
  EXPECT_TRUE(inked(normal, text).isEmpty());
  // Left-aligned, or right-aligned in a right-to-left layout.
  EXPECT_LT(inked(normal, windowText).first(), 10);
  const QList<int> rtl = inked(draw(plain, Qt::RightToLeft, {}), windowText);
  ASSERT_FALSE(rtl.isEmpty());
  EXPECT_GT(rtl.first(), 60);
  EXPECT_GT(rtl.last(), 110);
  // Focus draws no focus rectangle in this style.
  EXPECT_EQ(draw(plain, Qt::LeftToRight, QStyle::State_HasFocus), normal);
}

TEST(OfficeStyle, SizeGripDotsAndNoSpaceBelowTheMenuBar) {
  testApplication();
  TolmOffice2007Style style;
  EXPECT_EQ(style.styleHint(QStyle::SH_MainWindow_SpaceBelowMenuBar), 0);
  QWidget window;
  window.setStyle(&style);
  auto *grip = new QSizeGrip(&window);
  grip->setStyle(&style);
  grip->setGeometry(0, 0, 13, 13);
  window.resize(13, 13);
  window.show();
  const QImage image = grip->grab().toImage();
  // For column i and row j <= i: white at (1 + 4i, 9 - 4j), blue at (4i, 8 - 4j).
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j <= i; ++j) {
      SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j));
      EXPECT_EQ(image.pixel(4 * i, 8 - 4 * j) & 0xFFFFFF, 0x6F9DD9u);
      EXPECT_EQ(image.pixel(4 * i + 1, 9 - 4 * j) & 0xFFFFFF, 0x6F9DD9u);
      EXPECT_EQ(image.pixel(4 * i + 2, 10 - 4 * j) & 0xFFFFFF, 0xFFFFFFu);
    }
  // Above the diagonal: no dots.
  EXPECT_NE(image.pixel(0, 0) & 0xFFFFFF, 0x6F9DD9u);
  EXPECT_NE(image.pixel(0, 4) & 0xFFFFFF, 0x6F9DD9u);
}

TEST(MacStyle, SwitchingTheSkinAwayGivesTheSchemesPalettesBack) {
  testApplication();
  const QString beforeName = QApplication::style()->name();
  TestScheme scheme;
  ColorSchemeStyles &source = scheme.source;
  StyleCustomizer::setDefaultSource(&source);
  ASSERT_TRUE(applySkin(2, {"sarnel"}));
  {
    QWidget window;
    auto *panel = new QWidget(&window);
    panel->setObjectName("panel");
    window.show();
    EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(0xFAFAF0));
    ASSERT_TRUE(applySkin(0, {"sarnel"}));  // the base style does no per-widget styling
    EXPECT_EQ(panel->palette().color(QPalette::Window), window.palette().color(QPalette::Window));
    EXPECT_FALSE(panel->testAttribute(Qt::WA_SetPalette));
  }
  StyleCustomizer::setDefaultSource(nullptr);
  QApplication::setStyle(beforeName);
}

TEST(GuiColor, NamesOfTheDescriptionThenQtColourNames) {
  testApplication();
  TestScheme scheme;
  struct Case {
    const char *name;
    QColor withDescription, without;
  } cases[] = {
      {"paper", QColor(0xFA, 0xFA, 0xF0), QColor()}, // defined by the "Office 2007" scheme only
      {"Paper", QColor(), QColor()},                 // names are case-sensitive; Qt knows no "Paper"
      {"#102030", QColor(0x10, 0x20, 0x30), QColor(0x10, 0x20, 0x30)},
      {"red", QColor(255, 0, 0), QColor(255, 0, 0)},
      {"not a colour", QColor(), QColor()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(guiColor(c.name), c.without);
    StyleCustomizer::setDefaultSource(&scheme.source);
    EXPECT_EQ(guiColor(c.name), c.withDescription);
    StyleCustomizer::setDefaultSource(nullptr);
  }
}

TEST(GuiColor, AnAttributeSetsItsRoleOnlyWithAValidColour) {
  testApplication();
  TestScheme scheme;
  StyleCustomizer::setDefaultSource(&scheme.source);
  QDomDocument document;
  ASSERT_TRUE(document.setContent(QStringLiteral("<e text=\"paper\" base=\"nonsense\"/>")));
  const QDomElement element = document.documentElement();
  QPalette palette;
  const QPalette before = palette;
  bool changed = false;
  applyGuiColorAttribute(palette, QPalette::Active, element, "highlight", QPalette::Highlight, changed);
  EXPECT_FALSE(changed) << "a missing attribute";
  applyGuiColorAttribute(palette, QPalette::Active, element, "base", QPalette::Base, changed);
  EXPECT_FALSE(changed) << "an invalid colour";
  EXPECT_EQ(palette, before);
  applyGuiColorAttribute(palette, QPalette::Inactive, element, "text", QPalette::Text, changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(palette.color(QPalette::Inactive, QPalette::Text), QColor(0xFA, 0xFA, 0xF0));
  EXPECT_EQ(palette.color(QPalette::Active, QPalette::Text), before.color(QPalette::Active, QPalette::Text))
      << "only the group asked for";
  StyleCustomizer::setDefaultSource(nullptr);
}

namespace {
// A menu item of the text painted by the base style, inactive and enabled,
// in a large bold font (its strokes have pixels of the full pen colour).
QImage menuItemImage(const TolmStyle &style, const QString &text, bool enabled = true) {
  QStyleOptionMenuItem item;
  item.rect = QRect(0, 0, 420, 44);
  item.state = enabled ? QStyle::State_Enabled : QStyle::State_None;
  item.menuItemType = QStyleOptionMenuItem::Normal;
  item.checkType = QStyleOptionMenuItem::NotCheckable;
  item.maxIconWidth = 22;
  item.reservedShortcutWidth = 90;
  item.text = text;
  item.font = QApplication::font();
  item.font.setPixelSize(28);
  item.font.setBold(true);
  item.palette = QApplication::palette();
  item.palette.setColor(QPalette::Dark, QColor(40, 110, 40));
  item.palette.setColor(QPalette::ButtonText, Qt::black);
  item.palette.setColor(QPalette::Base, Qt::white);
  QImage image(item.rect.size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  style.drawControl(QStyle::CE_MenuItem, &item, &painter);
  return image;
}

// Where two pictures differ: the bounding box and the darkest pixel (by
// the sum of its channels) of the first among the differing pixels.
struct Difference {
  QRect box;
  QRgb darkest = qRgb(255, 255, 255);
};
Difference differenceOf(const QImage &a, const QImage &b) {
  Difference d;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) {
        d.box |= QRect(x, y, 1, 1);
        const QRgb c = a.pixel(x, y);
        if (qRed(c) + qGreen(c) + qBlue(c) < qRed(d.darkest) + qGreen(d.darkest) + qBlue(d.darkest))
          d.darkest = c;
      }
  return d;
}
}  // namespace

// The parts of a menu item's text: after ": " the value in the dark
// colour, after a tab the accelerator right-aligned 27 pixels from the
// right, after U+21E5 a badge ("+++" and "---" as signs) whose right edge
// is 9 pixels left of the text's right edge, never as text.
TEST(BaseStyle, MenuItemValuesAcceleratorsAndBadges) {
  testApplication();
  TolmStyle style;
  const int width = 420, shortcut = 90;
  const int textRight = width - shortcut - 1;
  QFont font = QApplication::font();
  font.setPixelSize(28);
  font.setBold(true);
  const QFontMetrics fm(font);

  // The value: only its pixels differ from the label alone, in the dark
  // colour; the label is in the text colour.
  const QImage label = menuItemImage(style, "Speed: ");
  const Difference value = differenceOf(menuItemImage(style, "Speed: fast"), label);
  ASSERT_TRUE(value.box.isValid());
  EXPECT_EQ(value.darkest, qRgb(40, 110, 40));
  const Difference labelInk = differenceOf(label, menuItemImage(style, ""));
  ASSERT_TRUE(labelInk.box.isValid());
  EXPECT_EQ(labelInk.darkest, qRgb(0, 0, 0));
  EXPECT_GT(value.box.left(), labelInk.box.right());
  EXPECT_LE(value.box.left() - labelInk.box.left(), fm.horizontalAdvance("Speed: ") + 2);

  // The accelerator: right-aligned against x + w - 27.
  const QImage open = menuItemImage(style, "Open");
  const Difference accel = differenceOf(menuItemImage(style, "Open\tCtrl+O"), open);
  ASSERT_TRUE(accel.box.isValid());
  EXPECT_LE(accel.box.right(), width - 27);
  EXPECT_GE(accel.box.right(), width - 27 - 4);
  EXPECT_EQ(accel.darkest, qRgb(0, 0, 0));
  // A value before the accelerator keeps both.
  const Difference both = differenceOf(menuItemImage(style, "Open: all\tCtrl+O"), menuItemImage(style, "Open: "));
  EXPECT_LE(both.box.right(), width - 27);
  EXPECT_GE(both.box.right(), width - 27 - 4);

  // Badges: the text before U+21E5 is drawn as it is alone, the badge at
  // the right.
  const QImage files = menuItemImage(style, "Files");
  const Difference filesInk = differenceOf(files, menuItemImage(style, ""));
  QList<QImage> badges;
  for (const char *badge : {"new", "+++", "---"}) {
    SCOPED_TRACE(badge);
    const QImage withBadge = menuItemImage(style, QString("Files") + QChar(0x21E5) + QLatin1String(badge));
    const Difference d = differenceOf(withBadge, files);
    ASSERT_TRUE(d.box.isValid());
    EXPECT_EQ(d.box.right(), textRight - 9);
    // Nothing of the badge's text follows the label.
    EXPECT_GT(d.box.left(), filesInk.box.right() + fm.horizontalAdvance(QLatin1String(badge)) / 2);
    badges << withBadge.copy(QRect(d.box.left(), 0, textRight - d.box.left(), 44));
  }
  EXPECT_NE(badges[1], badges[2]);
  EXPECT_NE(badges[0].size(), QSize());
}

// Check boxes, radio buttons and arrows look the same disabled as enabled.
TEST(BaseStyle, DisabledIndicatorsLookEnabled) {
  testApplication();
  TolmStyle style;
  QPalette palette = QApplication::palette();
  palette.setColor(QPalette::Disabled, QPalette::Text, QColor(200, 0, 200));
  palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(200, 0, 200));
  palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(200, 0, 200));
  palette.setColor(QPalette::Disabled, QPalette::Base, QColor(0, 200, 200));
  palette.setColor(QPalette::Disabled, QPalette::Button, QColor(0, 200, 200));
  const struct {
    QStyle::PrimitiveElement element;
    QStyle::State extra;
    const char *name;
  } cases[] = {{QStyle::PE_IndicatorCheckBox, QStyle::State_On, "check box on"},
               {QStyle::PE_IndicatorCheckBox, QStyle::State_Off, "check box off"},
               {QStyle::PE_IndicatorRadioButton, QStyle::State_On, "radio button on"},
               {QStyle::PE_IndicatorArrowRight, QStyle::State_None, "arrow right"},
               {QStyle::PE_IndicatorArrowDown, QStyle::State_None, "arrow down"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    QImage images[2];
    for (int enabled = 0; enabled < 2; ++enabled) {
      QStyleOptionButton option;
      option.rect = QRect(2, 2, 16, 16);
      option.palette = palette;
      option.state = c.extra | (enabled ? QStyle::State_Enabled : QStyle::State_None);
      option.palette.setCurrentColorGroup(enabled ? QPalette::Active : QPalette::Disabled);
      images[enabled] = QImage(20, 20, QImage::Format_RGB32);
      images[enabled].fill(Qt::white);
      QPainter painter(&images[enabled]);
      style.drawPrimitive(c.element, &option, &painter);
    }
    EXPECT_EQ(images[0], images[1]);
    bool drawn = false;
    for (int y = 0; y < 20 && !drawn; ++y)
      for (int x = 0; x < 20 && !drawn; ++x)
        drawn = images[1].pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_TRUE(drawn);
  }
}

namespace {
QRgb rgbAt(const QImage &image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }
}  // namespace

// The glass highlight of an active menu item: yellow lines for an enabled
// item, grey for a disabled one.
TEST(OfficeStyle, GlassMenuHighlightLines) {
  testApplication();
  TolmOffice2007Style style;
  const struct {
    bool enabled;
    QRgb top, second, belowFace, bottom;
  } cases[] = {{true, 0xDDCF9B, 0xFFFFF7, 0xFFFBB5, 0xFFD8BD}, {false, 0xD4D4D4, 0xFAFAFA, 0xE6E6E6, 0xDEDEDE}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.enabled ? "enabled" : "disabled");
    QStyleOptionMenuItem item;
    item.rect = QRect(0, 0, 200, 24);
    item.state = QStyle::State_Selected | (c.enabled ? QStyle::State_Enabled : QStyle::State_None);
    item.menuItemType = QStyleOptionMenuItem::Normal;
    item.maxIconWidth = 22;
    item.palette = QApplication::palette();
    QImage image(200, 24, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    style.drawControl(QStyle::CE_MenuItem, &item, &painter);
    painter.end();
    // Columns 1 and w - 2 are drawn over the top and bottom lines.
    for (int x : {2, 100, 197}) {
      SCOPED_TRACE(x);
      EXPECT_EQ(rgbAt(image, x, 0), c.top);
      EXPECT_EQ(rgbAt(image, x, 23), c.bottom);
    }
    EXPECT_EQ(rgbAt(image, 1, 0), c.enabled ? 0xFFFFF7u : 0xD3D3D3u);
    EXPECT_EQ(rgbAt(image, 198, 0), c.enabled ? 0xFFFFF7u : 0xD3D3D3u);
    for (int x : {2, 100, 196}) {
      SCOPED_TRACE(x);
      EXPECT_EQ(rgbAt(image, x, 1), c.second);
    }
    for (int x : {2, 100, 195})
      EXPECT_EQ(rgbAt(image, x, 22), c.belowFace) << x;
    // The corners stay outside the highlight.
    EXPECT_EQ(rgbAt(image, 0, 0), 0u);
    EXPECT_EQ(rgbAt(image, 199, 23), 0u);
  }
}

// Push buttons: the default button with the focus, the default button
// without it and any other, each with its outline, frames and corners.
TEST(OfficeStyle, DefaultPushButtonsHaveTheirOwnFrames) {
  testApplication();
  TolmOffice2007Style style;
  QWidget window;
  window.setStyle(&style);
  auto *focused = new QPushButton("OK", &window);
  auto *unfocused = new QPushButton("Apply", &window);
  auto *other = new QPushButton("Cancel", &window);
  for (QPushButton *b : {focused, unfocused, other})
    b->setStyle(&style);
  focused->setGeometry(10, 10, 90, 26);
  unfocused->setGeometry(10, 50, 90, 26);
  other->setGeometry(10, 90, 90, 26);
  focused->setDefault(true);
  unfocused->setDefault(true);
  window.resize(120, 130);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  focused->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return focused->hasFocus(); }));
  const struct {
    QPushButton *button;
    const char *name;
    QRgb outline, frame, corner, innerCorner;
    QRgb second, third;  // 0: none
  } cases[] = {{focused, "default with focus", 0x3C7FB1, 0x39D6FD, 0xA0BED4, 0x3592C3, 0xB8EBF9, 0x6BDFFC},
               {unfocused, "default", 0x3C7FB1, 0x39D6FD, 0xA0BED4, 0x3592C3, 0, 0},
               {other, "other", 0x707070, 0xFCFCFC, 0x939393, 0x939393, 0, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const QImage image = c.button->grab().toImage();
    const int x2 = image.width() - 1, y2 = image.height() - 1;
    EXPECT_EQ(rgbAt(image, 45, 0), c.outline);
    EXPECT_EQ(rgbAt(image, 0, 13), c.outline);
    EXPECT_EQ(rgbAt(image, 45, y2), c.outline);
    EXPECT_EQ(rgbAt(image, 45, 1), c.frame);
    EXPECT_EQ(rgbAt(image, 1, 0), c.corner);
    EXPECT_EQ(rgbAt(image, x2, y2 - 1), c.corner);
    EXPECT_EQ(rgbAt(image, 1, 1), c.innerCorner);
    EXPECT_EQ(rgbAt(image, x2 - 1, y2 - 1), c.innerCorner);
    if (c.second) {
      EXPECT_EQ(rgbAt(image, 45, 2), c.second);
      EXPECT_EQ(rgbAt(image, 2, 2), c.third);
      EXPECT_EQ(rgbAt(image, x2 - 2, y2 - 2), c.third);
    } else {
      EXPECT_NE(rgbAt(image, 45, 2), 0xB8EBF9u);
    }
  }
}

// A scroll bar's glass: the slider's blue frames and four grip lines, the
// pressed slider and the arrow buttons in the darker blue glass.
TEST(OfficeStyle, ScrollBarSliderAndButtonFaces) {
  testApplication();
  TolmOffice2007Style style;
  QScrollBar bar(Qt::Vertical);
  bar.setStyle(&style);
  bar.setRange(0, 100);
  bar.setPageStep(20);
  bar.resize(17, 240);
  bar.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
  QStyleOptionSlider option;
  option.initFrom(&bar);
  option.orientation = Qt::Vertical;
  option.minimum = bar.minimum();
  option.maximum = bar.maximum();
  option.pageStep = bar.pageStep();
  option.singleStep = bar.singleStep();
  option.sliderPosition = bar.sliderPosition();
  option.sliderValue = bar.value();
  option.rect = bar.rect();
  const QRect slider = style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
  const QRect add = style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, &bar);
  ASSERT_GT(slider.height(), 9);

  const QImage image = bar.grab().toImage();
  const int middle = slider.center().y();
  EXPECT_EQ(rgbAt(image, slider.left(), middle + 6), 0x3C64B0u);
  EXPECT_EQ(rgbAt(image, slider.left() + 1, middle + 6), 0xFDFDFFu);
  EXPECT_EQ(rgbAt(image, slider.center().x(), slider.top()), 0x3C64B0u);
  for (int d : {-3, -1, 1, 3})
    EXPECT_EQ(rgbAt(image, slider.left() + 3, middle + d), 0x7D8692u) << d;
  for (int d : {-2, 0, 2})
    EXPECT_NE(rgbAt(image, slider.left() + 3, middle + d), 0x7D8692u) << d;
  // The arrow button's face, one pixel in from the bar's sides.
  EXPECT_EQ(rgbAt(image, add.left() + 1, add.top() + 2), 0x17498Au);
  EXPECT_EQ(rgbAt(image, add.left() + 2, add.top() + 2), 0xE0ECFCu);

  // Pressed, the slider takes the arrow buttons' face.
  QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(slider.center().x(), middle + 6));
  const QImage pressed = bar.grab().toImage();
  QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(slider.center().x(), middle + 6));
  EXPECT_EQ(rgbAt(pressed, slider.left(), middle + 6), 0x17498Au);
  EXPECT_EQ(rgbAt(pressed, slider.left() + 1, middle + 6), 0xE0ECFCu);
}

// A combo box named "…:gradient" is painted on fill 30 with a #7F9DB9
// frame, on fill 39 while the mouse is over it.
TEST(OfficeStyle, GradientComboBoxFollowsTheMouse) {
  testApplication();
  TolmOffice2007Style style;
  QWidget window;
  window.setStyle(&style);
  auto *combo = new TolmComboBox(&window);
  combo->setObjectName("mode:gradient");
  combo->setStyle(&style);
  combo->addItems({"Debug", "Release"});
  combo->setGeometry(10, 10, 140, 24);
  window.resize(200, 60);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QSize size = combo->size();
  auto reference = [&](int fill, QPoint at) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    TolmLinearGradient(fill).draw(p, QRect(QPoint(0, 0), size));
    p.end();
    return image.pixel(at) & 0xFFFFFF;
  };
  // Inside the frame, left of the text and away from the arrow.
  const QPoint probe(2, size.height() - 3);
  const QImage idle = combo->grab().toImage();
  EXPECT_EQ(rgbAt(idle, 0, size.height() / 2), 0x7F9DB9u);
  EXPECT_EQ(rgbAt(idle, size.width() / 2, 0), 0x7F9DB9u);
  EXPECT_EQ(rgbAt(idle, probe.x(), probe.y()), reference(30 | 0xF00, probe));

  QStyleOptionComboBox option;
  option.initFrom(combo);
  option.rect = combo->rect();
  option.state |= QStyle::State_MouseOver;
  QImage hovered(size, QImage::Format_RGB32);
  hovered.fill(Qt::white);
  QPainter painter(&hovered);
  style.drawComplexControl(QStyle::CC_ComboBox, &option, &painter, combo);
  painter.end();
  EXPECT_EQ(rgbAt(hovered, probe.x(), probe.y()), reference(39 | 0xF00, probe));
  EXPECT_NE(reference(39 | 0xF00, probe), reference(30 | 0xF00, probe));
}
