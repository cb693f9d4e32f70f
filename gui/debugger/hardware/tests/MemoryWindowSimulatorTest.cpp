// The memory window over the ARM debugger on the simulator, stopped in the
// test program: what it shows equals gdb's "x" on qemu at the same line;
// an edit reaches the target; memory that cannot be read shows as such;
// the size question, the column rescaling and the address orders.
#include "ARMElfSymbol.h"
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
#include <QProcess>
#include <QTemporaryDir>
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

namespace
{
// The byte map of a record file as srec_cat reads it: the bytes from the
// address on, as a raw image.
QByteArray srecCatImage(const QString &file, const char *format, uint32_t address, uint32_t count)
{
  QTemporaryDir dir;
  const QString out = dir.filePath(QStringLiteral("image.bin"));
  QProcess p;
  QStringList arguments{file};
  if (*format)
    arguments << QLatin1String(format);
  arguments << QStringLiteral("-crop") << QString::number(address) << QString::number(address + count)
            << QStringLiteral("-offset") << QStringLiteral("-") + QString::number(address) << QStringLiteral("-o")
            << out << QStringLiteral("-binary");
  p.start(QStringLiteral("srec_cat"), arguments);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    ADD_FAILURE() << "srec_cat " << arguments.join(' ').toStdString() << ": " << p.readAllStandardError().toStdString();
    return {};
  }
  QFile f(out);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(MemoryWindowSimulatorTest, SavesAndLoadsRecordFilesAndExports)
{
  if (!programPresent() || tool(QStringLiteral("srec_cat")).isEmpty())
    GTEST_SKIP() << "arm-none-eabi-gcc or srec_cat not found";
  application();
  Session s;
  ASSERT_TRUE(s.runTo("stop: configured"));
  Host host;
  host.debugger = s.debugger.get();
  QMainWindow main;
  MemoryWindow window(&host, QStringLiteral("Memory 2"), &main, QStringLiteral("Memory2Window"));
  emit host.startingDebugger(nullptr, QStringLiteral("Debug"));
  const uint32_t pattern = s.debugger->findSymbol(QStringLiteral("pattern"))->value();
  window.update(pattern, 96u);
  QByteArray expected(96, '\0');
  ASSERT_TRUE(s.target->readBytes(pattern, 96, reinterpret_cast<unsigned char *>(expected.data())));
  QTemporaryDir dir;
  QString answer;
  MemoryWindow::setFileNameAsker([&answer](QWidget *, bool, const QString &) { return answer; });

  // S-records and Intel hex, read back by srec_cat.
  answer = dir.filePath(QStringLiteral("pattern"));
  window.saveToSRecord();
  ASSERT_TRUE(QFile::exists(answer + QStringLiteral(".srec")));  // the extension is added
  EXPECT_EQ(srecCatImage(answer + QStringLiteral(".srec"), "", pattern, 96).toHex(), expected.toHex());
  answer = dir.filePath(QStringLiteral("pattern.ihx"));
  window.saveToIntelHex();
  ASSERT_TRUE(QFile::exists(answer));  // a name with a dot is kept
  EXPECT_EQ(srecCatImage(answer, "-intel", pattern, 96).toHex(), expected.toHex());
  answer = dir.filePath(QStringLiteral("pattern.bin"));
  window.saveToBinary();
  QFile bin(answer);
  ASSERT_TRUE(bin.open(QIODevice::ReadOnly));
  EXPECT_EQ(bin.readAll().toHex(), expected.toHex());
  bin.close();
  // A cancelled dialog writes nothing.
  answer.clear();
  window.saveToSRecord();
  EXPECT_FALSE(QFile::exists(QStringLiteral(".srec")));

  // Loading: the binary file at the address field, the hex file at its own
  // addresses whatever the field holds.
  QByteArray zeros(96, '\0');
  s.target->writeBytes(pattern, 96, reinterpret_cast<const unsigned char *>(zeros.constData()));
  answer = dir.filePath(QStringLiteral("pattern.bin"));
  window.loadFromBinary();
  QByteArray now(96, '\0');
  ASSERT_TRUE(s.target->readBytes(pattern, 96, reinterpret_cast<unsigned char *>(now.data())));
  EXPECT_EQ(now.toHex(), expected.toHex());
  s.target->writeBytes(pattern, 96, reinterpret_cast<const unsigned char *>(zeros.constData()));
  window.update(pattern + 0x200u, 16u);
  answer = dir.filePath(QStringLiteral("pattern.ihx"));
  window.loadMemory(QStringLiteral("hex"));
  ASSERT_TRUE(s.target->readBytes(pattern, 96, reinterpret_cast<unsigned char *>(now.data())));
  EXPECT_EQ(now.toHex(), expected.toHex());

  // The export hands the displayed bytes to numbered binary editors.
  QStringList names;
  QByteArray exported;
  MemoryWindow::setBinaryEditorOpener([&](const QString &name, const QByteArray &bytes) {
    names << name;
    exported = bytes;
  });
  window.update(pattern, 96u);
  window.exportToBinary();
  window.exportToBinary();
  ASSERT_EQ(names.size(), 2);
  EXPECT_TRUE(names[0].startsWith(QStringLiteral("Binary")) && names[0].endsWith(QStringLiteral(".bin")));
  EXPECT_NE(names[0], names[1]);
  EXPECT_EQ(exported.toHex(), expected.toHex());
  MemoryWindow::setFileNameAsker(nullptr);
  MemoryWindow::setBinaryEditorOpener(nullptr);
}
}
