// The frame buffer window over the simulator's RAM: the pixels of the
// words, the size limits, the address check and the session element.
#include "FrameBufferWindow.h"
#include "HardwareSession.h"
#include "TolmDialog.h"
#include "TolmLineEdit.h"
#include "TolmMessageBox.h"

#include <QDomDocument>
#include <QMainWindow>
#include <QToolButton>

namespace
{
using namespace hwtest;

TEST(FrameBufferWindowTest, PixelsOfTargetWords)
{
  if (!programPresent())
    GTEST_SKIP() << "arm-none-eabi-gcc not found";
  application();
  QStringList asked;
  // The handler answers Ok in place of a user and keeps the text. It refers to the local list, so
  // the last line of the test puts the previous handler back.
  auto previous = TolmMessageBox::setAnswerer([&asked](TolmMessageBox &box) {
    asked << box.text();
    return int(TolmDialog::Ok);
  });
  Session s;
  ASSERT_TRUE(s.runTo("stop: configured"));
  Host host;
  host.debugger = s.debugger.get();
  QMainWindow main;
  FrameBufferWindow window(&host, &main);
  main.addDockWidget(Qt::LeftDockWidgetArea, &window);
  EXPECT_EQ(window.defaultDockSite(QStringLiteral("Debug")), QStringLiteral("DockLeftBottom"));
  window.updateDisplay();
  EXPECT_EQ(window.statusText(), QStringLiteral("Configuration error"));  // before any evaluation

  // A 64 by 48 picture at 0x20008000: red top left, green and blue bands.
  const uint32_t base = 0x20008000u;
  // Row by row, 64 words each: green is x * 4 (at most 252) and blue y * 5 (at most 235), so
  // neither spills into its neighbour. The 0x3000 bytes end at 0x2000AFFF, inside the RAM range of
  // SessionHelper.
  std::vector<uint32_t> words(64 * 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      words[size_t(y * 64 + x)] = (uint32_t(x * 4) << 8) | uint32_t(y * 5) | 0xAB000000u;
  words[0] = 0x00FF0000u;
  s.target->writeUint32s(base, unsigned(words.size()), words.data());
  window.addressEdit()->setText(QStringLiteral("0x20008000"));
  window.widthEdit()->setText(QStringLiteral("64"));
  window.heightEdit()->setText(QStringLiteral("48"));
  window.evaluate();
  ASSERT_FALSE(window.image().isNull());
  EXPECT_EQ(window.image().pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
  // Word 7 * 64 + 10 = 458 holds 0xAB002823; the mask also drops the alpha that QImage returns.
  EXPECT_EQ(window.image().pixel(10, 7) & 0xFFFFFF, (40u << 8) | 35u);  // bits 24-31 ignored
  EXPECT_TRUE(window.refreshButton()->isEnabled());
  main.show();
  window.grab().save(screens() + QStringLiteral("/frame_buffer_window.png"));

  // The size limits.
  struct Size
  {
    const char *width, *height;
    // Both limits are inclusive. A refused dimension reads as -1 and leaves the other alone, and
    // zero counts as refused just like text that is no number.
    int w, h;
  } sizes[] = {{"1280", "1024", 1280, 1024}, {"1281", "10", -1, 10}, {"10", "1025", 10, -1}, {"0", "x", -1, -1}};
  for (const Size &z : sizes) {
    window.widthEdit()->setText(QLatin1String(z.width));
    window.heightEdit()->setText(QLatin1String(z.height));
    window.evaluate();
    EXPECT_EQ(window.bufferWidth(), z.w) << z.width;
    EXPECT_EQ(window.bufferHeight(), z.h) << z.height;
  }
  // An address outside every range: the message and no read.
  window.widthEdit()->setText(QStringLiteral("8"));
  window.heightEdit()->setText(QStringLiteral("8"));
  window.addressEdit()->setText(QStringLiteral("0x30000000"));
  window.evaluate();
  // The count covers the whole test, so it also shows that none of the sizes above opened a box.
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0], QStringLiteral("Address 0x30000000 not in a valid memory range"));
  EXPECT_TRUE(window.image().isNull());

  // The session element.
  QDomDocument document;
  // The element is just a carrier between the two windows. What it hands over includes the address
  // refused above: the text is kept even though nothing could be read there.
  QDomElement root = document.createElement(QStringLiteral("Session"));
  window.saveSession(document, root);
  FrameBufferWindow other(&host, &main);
  other.restoreSession(root);
  EXPECT_EQ(other.bufferWidth(), 8);
  EXPECT_EQ(other.bufferHeight(), 8);
  EXPECT_EQ(other.addressText(), QStringLiteral("0x30000000"));
  // The debugger pointer stays set, so the status must come from the connection flag.
  host.connected = false;
  other.updateDisplay();
  EXPECT_EQ(other.statusText(), QStringLiteral("No target connection"));
  TolmMessageBox::setAnswerer(previous);
}
}
