// The memory window over the ARM debugger on the simulator, stopped in the
// test program: what it shows equals gdb's "x" on qemu at the same line;
// an edit reaches the target; memory that cannot be read shows as such;
// the size question, the column rescaling and the address orders.
#include "HardwareSession.h"
#include "MemoryWindow.h"
#include "MemoryWindowView.h"
#include "TolmAction.h"
#include "TolmDialog.h"
#include "TolmLineEdit.h"
#include "TolmMessageBox.h"

#include <QDomDocument>
#include <QMainWindow>
#include <QRegularExpression>
#include <QTest>

namespace
{
using namespace hwtest;

// gdb's bytes of "x/Nxb" lines.
std::vector<uint32_t> gdbBytes(const QString &text)
{
  std::vector<uint32_t> bytes;
  for (const QString &line : text.split(QLatin1Char('\n'))) {
    const int colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0 || !line.startsWith(QLatin1String("0x")))
      continue;
    for (const QString &word : line.mid(colon + 1).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
      bytes.push_back(word.toUInt(nullptr, 16));
  }
  return bytes;
}

struct Answers
{
  Answers()
  {
    previous = TolmMessageBox::setAnswerer([this](TolmMessageBox &box) {
      asked << box.text();
      return answer;
    });
  }
  ~Answers() { TolmMessageBox::setAnswerer(previous); }
  TolmMessageBox::Answerer previous;
  QStringList asked;
  int answer = TolmDialog::No;
};

TEST(MemoryWindowSimulatorTest, ShowsWhatGdbShowsAndWritesTheTarget)
{
  if (!programPresent())
    GTEST_SKIP() << "arm-none-eabi-gcc not found";
  application();
  Answers answers;
  Session s;
  ASSERT_TRUE(s.runTo("stop: configured"));
  Host host;
  host.debugger = s.debugger.get();
  QMainWindow main;
  MemoryWindow window(&host, QStringLiteral("Memory 1"), &main, QStringLiteral("Memory1Window"));
  main.addDockWidget(Qt::BottomDockWidgetArea, &window);
  main.resize(900, 420);
  main.show();
  emit host.startingDebugger(nullptr, QStringLiteral("Debug"));
  MemoryWindowView *view = window.view();

  // The pattern buffer, 16 columns of bytes.
  window.columnsEdit()->setText(QStringLiteral("16"));
  window.columnsUpdated();
  window.addressEdit()->setText(QStringLiteral("&pattern"));
  window.sizeEdit()->setText(QStringLiteral("96"));
  window.addressUpdated();
  EXPECT_TRUE(answers.asked.isEmpty()) << answers.asked.join(QLatin1Char(10)).toStdString();
  const uint32_t pattern = window.address();
  EXPECT_GE(pattern, 0x20000000u);
  EXPECT_EQ(window.size(), 96u);
  ASSERT_EQ(view->count(), 96);
  EXPECT_EQ(view->columns(), 16);
  for (int i = 0; i < 96; ++i) {
    uint32_t v = 0;
    int flags = 0;
    ASSERT_TRUE(view->entryValue(i, v, flags)) << i;
    EXPECT_EQ(v, uint32_t((i * 7 + 3) & 0xFF)) << i;
  }
  if (referencePresent()) {
    const QString out = gdbAt("stop: configured", {"x/96xb &pattern", "x/8xw &pattern"});
    const std::vector<uint32_t> bytes = gdbBytes(gdbAnswer(out, 0));
    ASSERT_EQ(bytes.size(), 96u) << out.toStdString();
    for (int i = 0; i < 96; ++i) {
      uint32_t v = 0;
      int flags = 0;
      view->entryValue(i, v, flags);
      EXPECT_EQ(v, bytes[size_t(i)]) << i;
    }
    // 32-bit entries: four columns of the same bytes, as gdb's words.
    window.action(QStringLiteral("32 Bits"))->setChecked(true);
    EXPECT_EQ(window.columnsEdit()->text(), QStringLiteral("4"));
    const std::vector<uint32_t> words = gdbBytes(gdbAnswer(out, 1));
    ASSERT_EQ(words.size(), 8u);
    for (int i = 0; i < 8; ++i) {
      uint32_t v = 0;
      int flags = 0;
      ASSERT_TRUE(view->entryValue(i, v, flags));
      EXPECT_EQ(v, words[size_t(i)]) << i;
    }
    window.action(QStringLiteral("8 Bits"))->setChecked(true);
    EXPECT_EQ(window.columnsEdit()->text(), QStringLiteral("16"));
  }

  // Typing a value writes the target and reads it back.
  view->setFocus();
  view->setCursor(MemoryWindowView::DataPane, 2, 0);
  QTest::keyClicks(view, "5A");
  unsigned char byte = 0;
  ASSERT_TRUE(s.target->readBytes(pattern + 2, 1, &byte));
  EXPECT_EQ(byte, 0x5A);
  window.evaluate();
  uint32_t v = 0;
  int flags = 0;
  ASSERT_TRUE(view->entryValue(2, v, flags));
  EXPECT_EQ(v, 0x5Au);

  // A change by the program between two reads is marked.
  const unsigned char other = 0x77;
  s.target->writeBytes(pattern + 5, 1, &other);
  window.evaluate();
  ASSERT_TRUE(view->entryValue(5, v, flags));
  EXPECT_EQ(v, 0x77u);
  EXPECT_TRUE(flags & MemoryWindowView::Changed);
  ASSERT_TRUE(view->entryValue(4, v, flags));
  EXPECT_FALSE(flags & MemoryWindowView::Changed);
  window.grab().save(screens() + QStringLiteral("/memory_window.png"));

  // Across the end of RAM: the bytes that cannot be read show dashes.
  window.update(0x2000FFF0u, 32u);
  ASSERT_EQ(view->count(), 32);
  int readable = 0, unreadable = 0;
  for (int i = 0; i < 32; ++i) {
    const bool has = view->entryValue(i, v, flags);
    (i < 16 ? readable : unreadable) += (i < 16) == has ? 1 : 0;
    if (!has)
      EXPECT_EQ(view->entryText(i), QStringLiteral("--"));
  }
  EXPECT_EQ(readable, 16);
  EXPECT_EQ(unreadable, 16);
  // An address outside every range is refused with the message.
  answers.asked.clear();
  window.update(0x30000000u, 16u);
  ASSERT_EQ(answers.asked.size(), 1);
  EXPECT_EQ(answers.asked[0], QStringLiteral("Address 0x30000000 not in a valid memory range"));
  EXPECT_EQ(window.address(), 0x2000FFF0u);

  // 4096 bytes pass without a question, 4097 ask; No keeps the range.
  answers.asked.clear();
  EXPECT_TRUE(window.checkRange(0x20000000u, 4096));
  EXPECT_TRUE(answers.asked.isEmpty());
  EXPECT_FALSE(window.checkRange(0x20000000u, 4097));
  ASSERT_EQ(answers.asked.size(), 1);
  EXPECT_TRUE(answers.asked[0].startsWith(QStringLiteral("You have requested a display of 4097 bytes in Memory 1.")));
  answers.answer = TolmDialog::Yes;
  EXPECT_TRUE(window.checkRange(0x20000000u, 4097));

  // Column rescaling: 3 columns of bytes become 0 of words; 16 become 4.
  struct Rescale
  {
    const char *from, *to;
    const char *columns, *expected;
  } rescales[] = {{"8 Bits", "32 Bits", "3", ""},   {"8 Bits", "32 Bits", "16", "4"},
                  {"32 Bits", "8 Bits", "4", "16"}, {"8 Bits", "16 Bits", "5", "2"}};
  for (const Rescale &r : rescales) {
    window.action(QLatin1String(r.from))->setChecked(true);
    window.columnsEdit()->setText(QLatin1String(r.columns));
    window.action(QLatin1String(r.to))->setChecked(true);
    window.columnsUpdated();
    EXPECT_EQ(window.columnsEdit()->text(), QLatin1String(r.expected)) << r.from << " " << r.columns;
  }
  window.action(QStringLiteral("8 Bits"))->setChecked(true);

  // Address orders: 0 to 2 only redraws, 0 to 1 reads again and the range
  // ends with the entry at the address.
  window.update(pattern, 16u);
  uint32_t start = 0, count = 0;
  window.readRange(start, count);
  EXPECT_EQ(start, pattern);
  window.action(QStringLiteral("Addresses Decrement To Address"))->setChecked(true);
  window.readRange(start, count);
  EXPECT_EQ(start, pattern);
  EXPECT_EQ(view->entryAddress(0), pattern + 15);
  window.action(QStringLiteral("Addresses Increment From Address"))->setChecked(true);
  window.action(QStringLiteral("Addresses Decrement From Address"))->setChecked(true);
  window.readRange(start, count);
  EXPECT_EQ(start, pattern + 1 - 16);
  EXPECT_EQ(view->entryAddress(0), pattern);
  window.action(QStringLiteral("Addresses Increment From Address"))->setChecked(true);

  // The session keeps the fields.
  QDomDocument document;
  QDomElement root = document.createElement(QStringLiteral("Session"));
  window.saveSession(document, root);
  const QDomElement saved = root.firstChildElement(QStringLiteral("MemoryWindow"));
  ASSERT_FALSE(saved.isNull());
  EXPECT_EQ(saved.attribute(QStringLiteral("dataSize")), QStringLiteral("1"));
  EXPECT_EQ(saved.attribute(QStringLiteral("sizeText")), QStringLiteral("16"));

  // Without a target: the state text, no values.
  host.connected = false;
  window.updateDisplay();
  EXPECT_FALSE(view->hasValues());
  EXPECT_EQ(view->statusText(), QStringLiteral("Target not connected"));
}
}
