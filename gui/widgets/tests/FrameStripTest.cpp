#include "TestApplication.h"
#include "TolmFrame.h"
#include "TolmIconFactory.h"
#include "TolmMacStyle.h"
#include "TolmOffice2007Style.h"
#include "TolmToolButton.h"
#include "WidgetStrip.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOption>
#include <QTest>
#include <gtest/gtest.h>

TEST(TolmFrame, BoxRuleAndCornerGrip) {
  testApplication();
  TolmFrame frame;
  frame.resize(40, 20);
  const QRgb mid = frame.palette().color(QPalette::Mid).rgb() & 0xFFFFFF;
  QImage image = frame.grab().toImage();
  EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, mid);
  EXPECT_EQ(image.pixel(39, 19) & 0xFFFFFF, mid);
  frame.setFrameColor(QColor(0x7F9DB9));
  EXPECT_EQ(frame.grab().toImage().pixel(20, 0) & 0xFFFFFF, 0x7F9DB9u);
  frame.setFrameStyle(QFrame::NoFrame);
  EXPECT_NE(frame.grab().toImage().pixel(20, 0) & 0xFFFFFF, 0x7F9DB9u);
  frame.addSizeGrip();
  QWidget *grip = frame.cornerChild();
  ASSERT_NE(grip, nullptr);
  frame.addSizeGrip();
  EXPECT_EQ(frame.cornerChild(), grip);
  frame.show();
  frame.resize(120, 90);
  EXPECT_EQ(grip->geometry().bottomRight(), QPoint(119, 89));
}

TEST(IconLook, DisabledIconsAreFlatSilhouettes) {
  testApplication();
  QImage image(4, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(255, 255, 255, 255));
  image.setPixel(1, 0, qRgba(0xC0, 0xC0, 0xC0, 255));
  image.setPixel(2, 0, qRgba(200, 10, 10, 255));
  image.setPixel(3, 0, qRgba(10, 200, 10, 128));
  const QImage out = disabledIconPixmap(QPixmap::fromImage(image), QColor(0x404040)).toImage();
  EXPECT_EQ(qAlpha(out.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(out.pixel(1, 0)), 0);
  EXPECT_EQ(out.pixel(2, 0), 0xFF404040u);
  EXPECT_EQ(qAlpha(out.pixel(3, 0)), 0);
  TolmStyle style;
  QStyleOption option;
  option.palette.setColor(QPalette::Dark, QColor(0x123456));
  const QImage viaStyle = style.generatedIconPixmap(QIcon::Disabled, QPixmap::fromImage(image), &option).toImage();
  EXPECT_EQ(viaStyle.pixel(2, 0), 0xFF123456u);
  // Other modes are not flattened.
  EXPECT_NE(style.generatedIconPixmap(QIcon::Active, QPixmap::fromImage(image), &option).toImage().pixel(2, 0),
            0xFF123456u);
}

TEST(WidgetStrip, RowsMarginsAndSeparators) {
  testApplication();
  TolmOffice2007Style office;
  WidgetStrip strip;
  strip.setStyle(&office);
  auto *a = new QLabel("a", &strip);
  a->setFixedSize(20, 10);
  strip.addWidget(a);
  strip.addSeparator();
  strip.newRow();
  auto *b = new QLabel("b", &strip);
  b->setFixedSize(20, 10);
  strip.addWidget(b);
  strip.newRow();
  auto *c = new QLabel("c", &strip);
  c->setFixedSize(20, 10);
  strip.addWidget(c);
  strip.setMargin(2);
  EXPECT_EQ(strip.rowCount(), 3);
  strip.show();
  strip.resize(200, strip.sizeHint().height());
  QApplication::processEvents();
  EXPECT_EQ(a->pos(), QPoint(2, 2));
  EXPECT_EQ(strip.height() - 1 - c->geometry().bottom(), 2);
  EXPECT_EQ(b->x(), 2);
  EXPECT_GT(b->y(), a->geometry().bottom());
  EXPECT_GT(c->y(), b->geometry().bottom());
  EXPECT_EQ(strip.findChildren<WidgetStripSeparator *>().size(), 1);
  EXPECT_EQ(strip.frameStyle(), int(QFrame::NoFrame));

  TolmMacStyle mac;
  WidgetStrip macStrip;
  macStrip.setStyle(&mac);
  macStrip.addSeparator();
  EXPECT_TRUE(macStrip.findChildren<WidgetStripSeparator *>().isEmpty());
}

TEST(WidgetStrip, MacGlassFacesOnStripButtons) {
  testApplication();
  TolmMacStyle mac;
  WidgetStrip strip;
  strip.setStyle(&mac);
  strip.setAutoFillBackground(true);
  QPalette p = strip.palette();
  p.setColor(QPalette::Window, QColor(0x123456));
  strip.setPalette(p);
  auto *button = new TolmToolButton(&strip);
  button->setStyle(&mac);
  button->setAutoRaise(true);
  button->setFixedSize(24, 24);
  strip.addWidget(button);
  strip.show();
  QApplication::processEvents();
  auto grab = [&] { return strip.grab(button->geometry()).toImage(); };
  button->setAttribute(Qt::WA_UnderMouse, true);
  EXPECT_EQ(grab().pixel(12, 12) & 0xFFFFFF, 0x123456u);  // hover alone shows the strip
  button->setCheckable(true);
  button->setChecked(true);
  button->setAttribute(Qt::WA_UnderMouse, false);
  const QImage on = grab();
  EXPECT_EQ(on.pixel(12, 0) & 0xFFFFFF, 0xA5A5A5u);
  EXPECT_EQ(on.pixel(12, 23) & 0xFFFFFF, 0x123456u);  // one row of the strip below the glass
  button->setChecked(false);
  button->setDown(true);
  EXPECT_EQ(grab().pixel(12, 0) & 0xFFFFFF, 0x8AB0E4u);  // the sky glass
}

TEST(TolmSlider, ButtonsStepTheSlider) {
  testApplication();
  TolmSlider slider;
  slider.slider()->setRange(0, 10);
  slider.slider()->setValue(5);
  slider.show();
  slider.incrementButton()->click();
  EXPECT_EQ(slider.slider()->value(), 6);
  slider.decrementButton()->click();
  slider.decrementButton()->click();
  EXPECT_EQ(slider.slider()->value(), 4);
  EXPECT_TRUE(slider.incrementButton()->autoRepeat());
  // Holding the button repeats.
  QTest::mousePress(slider.incrementButton(), Qt::LeftButton);
  QTest::qWait(slider.incrementButton()->autoRepeatDelay() + 3 * slider.incrementButton()->autoRepeatInterval());
  QTest::mouseRelease(slider.incrementButton(), Qt::LeftButton);
  EXPECT_GE(slider.slider()->value(), 6);
}

TEST(CheckSlider, StatesAndSize) {
  testApplication();
  CheckSlider check("Auto-step");
  EXPECT_TRUE(check.autoRaise());
  EXPECT_FALSE(check.isOn());
  check.setState(2);
  EXPECT_TRUE(check.isOn());
  const QFontMetrics fm(check.font());
  EXPECT_EQ(check.sizeHint(), QSize(fm.horizontalAdvance("Auto-step") + 2 * 24 + 30, fm.height() + 8));
  EXPECT_EQ(CheckSlider::stateImage(7).toImage(), CheckSlider::stateImage(0).toImage());
  EXPECT_NE(CheckSlider::stateImage(1).toImage(), CheckSlider::stateImage(0).toImage());
}

TEST(IconFactory, GeneratesOnlyTheDisabledOffLookInThePalettesDarkColour) {
  testApplication();
  QImage image(8, 8, QImage::Format_ARGB32);
  image.fill(qRgba(255, 255, 255, 255));                     // white background: dropped
  image.setPixel(1, 1, qRgba(0xC0, 0xC0, 0xC0, 255));          // silver: dropped
  image.setPixel(2, 2, qRgba(200, 10, 10, 255));               // red: kept
  image.setPixel(3, 3, qRgba(10, 10, 200, 255));               // blue: kept, same colour as red
  image.setPixel(4, 4, qRgba(10, 200, 10, 100));               // not opaque: dropped
  const QIcon source(QPixmap::fromImage(image));
  const QRgb dark = QApplication::palette().color(QPalette::Active, QPalette::Dark).rgb() | 0xFF000000u;

  TolmIconFactory factory;
  const QImage made = factory.createPixmap(source, QSize(8, 8), QIcon::Disabled, QIcon::Off).toImage();
  ASSERT_EQ(made.size(), QSize(8, 8));
  EXPECT_EQ(qAlpha(made.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(made.pixel(1, 1)), 0);
  EXPECT_EQ(made.pixel(2, 2), dark);
  EXPECT_EQ(made.pixel(3, 3), dark);
  EXPECT_EQ(qAlpha(made.pixel(4, 4)), 0);
  for (auto [mode, state] : {std::pair{QIcon::Normal, QIcon::Off}, {QIcon::Active, QIcon::Off},
                             {QIcon::Selected, QIcon::Off}, {QIcon::Disabled, QIcon::On}})
    EXPECT_TRUE(factory.createPixmap(source, QSize(8, 8), mode, state).isNull()) << mode << "/" << state;
  EXPECT_TRUE(factory.createPixmap(QIcon(), QSize(8, 8), QIcon::Disabled, QIcon::Off).isNull());

  // Icons made through the factory ask the installed one first, whatever
  // the widget style; other requests are the icon's own.
  const QIcon icon = TolmIconFactory::icon(source);
  ASSERT_EQ(TolmIconFactory::defaultFactory(), nullptr);
  const QImage plainDisabled = icon.pixmap(QSize(8, 8), QIcon::Disabled, QIcon::Off).toImage();
  EXPECT_EQ(plainDisabled.size(), QSize(8, 8));
  {
    TolmIconFactory installed;
    TolmIconFactory::installDefaultFactory(&installed);
    EXPECT_EQ(TolmIconFactory::defaultFactory(), &installed);
    const QImage disabled = icon.pixmap(QSize(8, 8), QIcon::Disabled, QIcon::Off).toImage();
    EXPECT_EQ(disabled.pixel(2, 2), dark);
    EXPECT_EQ(qAlpha(disabled.pixel(0, 0)), 0);
    const QImage normal = icon.pixmap(QSize(8, 8), QIcon::Normal, QIcon::Off).toImage();
    EXPECT_EQ(normal.pixel(2, 2), qRgba(200, 10, 10, 255));
    EXPECT_EQ(normal.pixel(0, 0), qRgba(255, 255, 255, 255));
    // Painting the icon goes the same way.
    QImage painted(8, 8, QImage::Format_ARGB32);
    painted.fill(Qt::transparent);
    {
      QPainter p(&painted);
      icon.paint(&p, QRect(0, 0, 8, 8), Qt::AlignCenter, QIcon::Disabled, QIcon::Off);
    }
    EXPECT_EQ(painted.pixel(3, 3), dark);
    EXPECT_EQ(qAlpha(painted.pixel(5, 5)), 0);
  }
  // A destroyed factory is no longer asked.
  EXPECT_EQ(TolmIconFactory::defaultFactory(), nullptr);
  EXPECT_TRUE(TolmIconFactory::icon(QIcon()).isNull());
}
