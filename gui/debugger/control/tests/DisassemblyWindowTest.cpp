// The disassembly window over the ARM debugger beside objdump -d -l.
#include "ArmProgram.h"
#include "ControlTestSupport.h"
#include "DisassemblyWindow.h"
#include "WidgetTestSupport.h"

#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QMenu>
#include <QAction>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <memory>

using namespace ctltest;

namespace
{
// objdump -d -l: for each instruction address after a "file:line" line,
// that line; and the symbols' addresses.
std::map<uint32_t, int> objdumpSourceLines(const QString &elf, std::map<QString, uint32_t> &labels)
{
  QProcess p;
  p.start(QStandardPaths::findExecutable("arm-none-eabi-objdump"), {"-d", "-l", elf});
  p.waitForFinished(60000);
  static const QRegularExpression label(QStringLiteral("^([0-9a-f]{8}) <(.+)>:$"));
  static const QRegularExpression unit(QStringLiteral("^ *([0-9a-f]+):\\t"));
  static const QRegularExpression line(QStringLiteral("^/.*ctl_program\\.c:(\\d+)"));
  std::map<uint32_t, int> lines;
  int pending = -1;
  for (const QString &text : QString::fromLocal8Bit(p.readAll()).split('\n')) {
    QRegularExpressionMatch m = label.match(text);
    if (m.hasMatch()) {
      labels[m.captured(2)] = m.captured(1).toUInt(nullptr, 16);
      continue;
    }
    if ((m = line.match(text)).hasMatch()) {
      pending = m.captured(1).toInt();
      continue;
    }
    if (text.startsWith('/'))
      pending = -1;
    if ((m = unit.match(text)).hasMatch() && pending > 0) {
      lines[m.captured(1).toUInt(nullptr, 16)] = pending;
      pending = -1;
    }
  }
  return lines;
}
} // namespace

TEST(DisassemblyWindow, LocatesAndInterleavesSourceAsObjdump)
{
  application();
  if (!toolsPresent())
    GTEST_SKIP() << "arm-none-eabi-gcc not found";
  const QString elf = buildProgram();
  ASSERT_FALSE(elf.isEmpty());
  std::map<QString, uint32_t> labels;
  const std::map<uint32_t, int> reference = objdumpSourceLines(elf, labels);
  ASSERT_FALSE(reference.empty());
  QFile source(programSource());
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  const QStringList text = QString::fromUtf8(source.readAll()).split('\n');

  armref::Session s(cortexM3(), elf);
  FakeHost host;
  host.debug(s.debugger.get());
  QMainWindow main;
  auto *window = new DisassemblyWindow(&host, &main);
  main.setCentralWidget(window);
  EXPECT_EQ(window->defaultDockSite("Debug"), QStringLiteral("*DockLeftTop"));
  EXPECT_EQ(window->defaultDockSite("Code"), QStringLiteral("DockLeftTop"));
  // A shown listing fetches at once.
  main.resize(560, 520);
  main.show();

  // A function's name takes the view to its address.
  window->locateField()->setText(QStringLiteral("  depth2 "));
  window->locate();
  DisassemblyCodeEdit *view = window->view();
  ASSERT_TRUE(view->isLocationSet());
  EXPECT_EQ(view->location() & ~1u, labels.at("depth2"));
  const QStringList lines = view->rows();
  ASSERT_GT(view->locatedLine(), 0);
  EXPECT_EQ(s.debugger->disassemblyAddressOf(view->locatedLine()) & ~1u, labels.at("depth2"));

  // Each source line shown comes right before the instruction objdump
  // names it for.
  int compared = 0;
  for (int i = 0; i + 1 < lines.size(); ++i) {
    const uint32_t address = s.debugger->disassemblyAddressOf(i + 2);
    if (s.debugger->disassemblyAddressOf(i + 1) != SymbolicDebuggerInterface::noAddress ||
        address == SymbolicDebuggerInterface::noAddress)
      continue;
    auto it = reference.find(address & ~1u);
    if (it == reference.end())
      continue;
    EXPECT_EQ(lines[i].simplified(), text[it->second - 1].simplified()) << "at 0x" << std::hex << address;
    ++compared;
  }
  EXPECT_GT(compared, 5);

  // What does not parse leaves the view as it was.
  const QStringList before = view->rows();
  window->locateField()->setText(QStringLiteral("depth2 +"));
  window->locate();
  EXPECT_EQ(view->rows(), before);
  EXPECT_EQ(view->location() & ~1u, labels.at("depth2"));
  window->locateField()->setText(QStringLiteral("main"));
  window->locate();
  QApplication::processEvents();
  EXPECT_TRUE(main.grab().save(screens() + "/disassembly-window.png"));
}

namespace
{
// objdump's text of the first instruction of the bytes, decoded as ARM or
// (forced) Thumb code, white space simplified.
QString objdumpFirstInstruction(const QByteArray &bytes, bool thumb)
{
  QTemporaryDir dir;
  QFile f(dir.filePath("bytes.bin"));
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
    return QString();
  f.close();
  QStringList arguments = {"-z", "-D", "-b", "binary", "-marm"};
  if (thumb)
    arguments << "-M" << "force-thumb";
  QProcess p;
  p.start(QStandardPaths::findExecutable("arm-none-eabi-objdump"), arguments << f.fileName());
  p.waitForFinished(60000);
  static const QRegularExpression unit(QStringLiteral("^ +0:\\t[0-9a-f ]+\\t(.*)$"));
  for (const QString &text : QString::fromLocal8Bit(p.readAll()).split('\n'))
    if (QRegularExpressionMatch m = unit.match(text); m.hasMatch())
      return m.captured(1).simplified();
  return QString();
}

QAction *modeMenu(QMenu *menu)
{
  for (QAction *a : menu->actions())
    if (a->menu() && a->text() == QStringLiteral("Disassembl&y Mode"))
      return a;
  return nullptr;
}

// The names of the mode submenu's entries, "*" before the checked one.
QStringList modeEntries(QMenu *menu)
{
  QStringList out;
  if (QAction *sub = modeMenu(menu))
    for (QAction *a : sub->menu()->actions())
      out << (a->isChecked() ? "*" : "") + a->text();
  return out;
}
} // namespace

// A classic core offers its two instruction sets as the listing's modes:
// code that no symbol places (here zeroed memory beyond the program) is
// listed as ARM or as Thumb instructions, as objdump decodes the same bytes
// in either state.  A Cortex-M core has one instruction set and no modes.
TEST(DisassemblyWindow, TheModeSubmenuChoosesTheInstructionSetOfAClassicCore)
{
  application();
  if (!toolsPresent())
    GTEST_SKIP() << "arm-none-eabi-gcc not found";
  const armref::Variant *classic = nullptr;
  for (const armref::Variant &v : armref::variants())
    if (!v.isMProfile() && !classic)
      classic = &v;
  ASSERT_NE(classic, nullptr);
  const QString elf = armref::build(*classic);
  ASSERT_FALSE(elf.isEmpty());
  armref::Session s(*classic, elf);
  FakeHost host;
  host.debug(s.debugger.get());
  QMainWindow main;
  auto *window = new DisassemblyWindow(&host, &main);
  main.setCentralWidget(window);
  main.resize(560, 520);
  main.show();

  // Zeroed memory half way up the board's RAM, beyond the program.
  const uint32_t address = 0x80000;
  unsigned char memory[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  ASSERT_TRUE(s.debugger->readMemoryBlock(address, sizeof memory, memory));
  const QByteArray bytes(reinterpret_cast<const char *>(memory), sizeof memory);
  const QString armText = objdumpFirstInstruction(bytes, false);
  const QString thumbText = objdumpFirstInstruction(bytes, true);
  ASSERT_FALSE(armText.isEmpty());
  ASSERT_FALSE(thumbText.isEmpty());
  ASSERT_NE(armText, thumbText);

  auto locatedText = [&] {
    window->locateField()->setText(QStringLiteral("0x80000"));
    window->locate();
    const int located = window->view()->locatedLine();
    EXPECT_GT(located, 0);
    EXPECT_EQ(s.debugger->disassemblyAddressOf(located), address);
    return window->view()->rows().value(located - 1).simplified();
  };
  auto unitAfter = [&] {
    const int located = window->view()->locatedLine();
    return s.debugger->disassemblyAddressOf(located + 1) - address;
  };

  EXPECT_TRUE(locatedText().endsWith(armText)) << locatedText().toStdString() << " / " << armText.toStdString();
  EXPECT_EQ(unitAfter(), 4u);
  std::unique_ptr<QMenu> menu(window->contextMenu(&main));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(modeEntries(menu.get()), (QStringList{"*ARM", "Thumb"}));

  // Thumb: two-byte units, decoded as Thumb.
  QAction *sub = modeMenu(menu.get());
  ASSERT_NE(sub, nullptr);
  sub->menu()->actions().value(1)->trigger();
  EXPECT_TRUE(window->view()->rows().value(window->view()->locatedLine() - 1).simplified().endsWith(thumbText))
      << window->view()->rows().value(window->view()->locatedLine() - 1).toStdString() << " / "
      << thumbText.toStdString();
  EXPECT_EQ(unitAfter(), 2u);
  menu.reset(window->contextMenu(&main));
  EXPECT_EQ(modeEntries(menu.get()), (QStringList{"ARM", "*Thumb"}));

  // And back.
  modeMenu(menu.get())->menu()->actions().value(0)->trigger();
  EXPECT_TRUE(locatedText().endsWith(armText)) << locatedText().toStdString();
  EXPECT_EQ(unitAfter(), 4u);

  // The Cortex-M program: no mode submenu.
  const QString mElf = buildProgram();
  ASSERT_FALSE(mElf.isEmpty());
  armref::Session m(cortexM3(), mElf);
  FakeHost mHost;
  mHost.debug(m.debugger.get());
  DisassemblyWindow mWindow(&mHost);
  std::unique_ptr<QMenu> mMenu(mWindow.contextMenu(&mWindow));
  ASSERT_NE(mMenu, nullptr);
  EXPECT_EQ(modeMenu(mMenu.get()), nullptr);
}

// Moving the caret above the listing's first line or below its last lists
// more code there: the range grows by whole instructions (each new
// instruction line at an address objdump lists an instruction at) and the
// caret goes on to the line beyond the old edge.
TEST(DisassemblyWindow, MovingPastTheEndsListsMoreCode)
{
  application();
  if (!toolsPresent())
    GTEST_SKIP() << "arm-none-eabi-gcc not found";
  const QString elf = buildProgram();
  ASSERT_FALSE(elf.isEmpty());
  std::map<QString, uint32_t> labels;
  objdumpSourceLines(elf, labels);
  ASSERT_TRUE(labels.count("depth2"));
  // Every instruction address objdump lists.
  std::set<uint32_t> units;
  {
    QProcess p;
    p.start(QStandardPaths::findExecutable("arm-none-eabi-objdump"), {"-d", elf});
    p.waitForFinished(60000);
    static const QRegularExpression unit(QStringLiteral("^ *([0-9a-f]+):\\t"));
    for (const QString &text : QString::fromLocal8Bit(p.readAll()).split('\n'))
      if (QRegularExpressionMatch m = unit.match(text); m.hasMatch())
        units.insert(m.captured(1).toUInt(nullptr, 16));
  }
  armref::Session s(cortexM3(), elf);
  FakeHost host;
  host.debug(s.debugger.get());
  QMainWindow main;
  auto *window = new DisassemblyWindow(&host, &main);
  main.setCentralWidget(window);
  main.resize(560, 520);
  main.show();
  window->locateField()->setText(QStringLiteral("depth2"));
  window->locate();
  DisassemblyCodeEdit *view = window->view();
  auto addresses = [&] {
    std::vector<uint32_t> list;
    for (int line = 1; line <= view->lineCount(); ++line)
      if (const uint32_t a = s.debugger->disassemblyAddressOf(line); a != SymbolicDebuggerInterface::noAddress)
        list.push_back(a);
    return list;
  };
  const std::vector<uint32_t> before = addresses();
  ASSERT_FALSE(before.empty());
  ASSERT_GT(before.front(), 0u) << "the listing starts at 0: nothing lies above it";

  // Above the first line.
  const QStringList oldLines = view->rows();
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
  ASSERT_EQ(view->document()->caret().line, 0);
  QTest::keyClick(view, Qt::Key_Up);
  const std::vector<uint32_t> above = addresses();
  ASSERT_FALSE(above.empty());
  EXPECT_LT(above.front(), before.front());
  EXPECT_EQ(above.back(), before.back());
  for (uint32_t a : above)
    if (a < before.front() && a >= *units.begin() && a <= *units.rbegin())
      EXPECT_TRUE(units.count(a)) << std::hex << a;
  const QStringList grown = view->rows();
  const int caret = view->document()->caret().line;
  ASSERT_GT(caret + 1, 0);
  EXPECT_EQ(grown.value(caret + 1), oldLines.value(0));
  EXPECT_EQ(grown.mid(caret + 1), oldLines);

  // Below the last line.
  QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
  const int last = view->document()->caret().line;
  ASSERT_EQ(last, view->lineCount() - 1);
  QTest::keyClick(view, Qt::Key_Down);
  const std::vector<uint32_t> below = addresses();
  EXPECT_GT(below.back(), above.back());
  EXPECT_EQ(below.front(), above.front());
  EXPECT_EQ(view->document()->caret().line, last + 1);
}

// The listing is a read-only code editor: the addresses nm gives stand in
// its own margin beside each instruction, typing changes nothing, and a
// selected line copies as the instruction objdump shows there.
TEST(DisassemblyWindow, TheListingIsAReadOnlyCodeEditorWithAddressesInItsMargin)
{
  application();
  if (!toolsPresent() || QStandardPaths::findExecutable("arm-none-eabi-objdump").isEmpty())
    GTEST_SKIP() << "arm-none-eabi tools not found";
  const QString elf = buildProgram();
  ASSERT_FALSE(elf.isEmpty());
  // objdump's mnemonic of each instruction address (its ".n" and ".w"
  // width qualifiers left off).
  std::map<uint32_t, QString> mnemonics;
  {
    QProcess p;
    p.start(QStandardPaths::findExecutable("arm-none-eabi-objdump"), {"-d", elf});
    ASSERT_TRUE(p.waitForFinished(60000));
    static const QRegularExpression unit(QStringLiteral("^ *([0-9a-f]+):\\t[0-9a-f ]+\\t([a-z][a-z0-9]*)"));
    for (const QString &text : QString::fromLocal8Bit(p.readAll()).split('\n'))
      if (const QRegularExpressionMatch m = unit.match(text); m.hasMatch())
        mnemonics[m.captured(1).toUInt(nullptr, 16)] = m.captured(2);
  }
  ASSERT_FALSE(mnemonics.empty());

  armref::Session s(cortexM3(), elf);
  FakeHost host;
  host.debug(s.debugger.get());
  QMainWindow main;
  auto *window = new DisassemblyWindow(&host, &main);
  main.setCentralWidget(window);
  main.resize(640, 480);
  main.show();
  window->locateField()->setText(QStringLiteral("depth2"));
  window->locate();
  QApplication::processEvents();
  DisassemblyCodeEdit *view = window->view();
  ASSERT_GT(view->locatedLine(), 0);
  const int located = view->locatedLine() - 1;
  EXPECT_EQ(view->document()->caret().line, located);

  // Addresses in the margin's own mode, which the line-number setting
  // cannot change; each is the debugger's address of the line.
  EXPECT_EQ(view->lineNumberMode(), 5);
  view->setLineNumberMode(2);
  EXPECT_EQ(view->lineNumberMode(), 5);
  // The instruction's mnemonic in a listing line (four blanks, the opcode
  // column, the instruction), without a width qualifier.
  auto mnemonicOf = [](const QString &line) {
    return line.simplified().section(' ', 1, 1).remove(QRegularExpression(QStringLiteral("\\.[nw]$")));
  };
  int instructions = 0;
  for (int line = 0; line < view->lineCount(); ++line) {
    const uint32_t listed = s.debugger->disassemblyAddressOf(line + 1);
    EXPECT_EQ(view->lineAddress(line), listed == SymbolicDebuggerInterface::noAddress ? qint64(-1) : qint64(listed));
    if (listed != SymbolicDebuggerInterface::noAddress && mnemonics.count(listed & ~1u)) {
      EXPECT_EQ(mnemonicOf(view->lines().value(line)), mnemonics.at(listed & ~1u))
          << view->lines().value(line).toStdString();
      ++instructions;
    }
  }
  EXPECT_GT(instructions, 5);

  // The margin paints the address of an instruction's row, and nothing
  // where a row has none.
  auto inked = [&](const QImage &image, int line) {
    const QRect row = view->lineRect(line);
    const int left = view->iconGutterWidth() + 1, right = view->gutterWidth() - view->foldMarginWidth() - 3;
    const QRgb ground = image.pixel(left, row.top() + 1);
    int count = 0;
    for (int y = row.top(); y < row.bottom(); ++y)
      for (int x = left; x < right; ++x)
        count += image.pixel(x, y) != ground;
    return count;
  };
  const QImage shot = view->grab().toImage();
  EXPECT_TRUE(shot.save(screens() + "/disassembly-code-edit.png"));
  ASSERT_FALSE(view->lineRect(located).isEmpty());
  EXPECT_GT(inked(shot, located), 10);
  int bare = -1;
  for (int line = view->topLine(); line < view->topLine() + view->visibleLines() && line < view->lineCount(); ++line)
    if (view->lineAddress(line) < 0) {
      bare = line;
      break;
    }
  ASSERT_GE(bare, 0) << "no row without an address in view";
  EXPECT_EQ(inked(shot, bare), 0) << "row " << bare;

  // Read-only: typing leaves the listing as it was.
  const QStringList before = view->lines();
  view->setFocus();
  QTest::keyClicks(view, QStringLiteral("xy"));
  QTest::keyClick(view, Qt::Key_Delete);
  EXPECT_EQ(view->lines(), before);
  EXPECT_FALSE(view->isModified());

  // A selected line copies as its text: the instruction objdump shows.
  const uint32_t at = s.debugger->disassemblyAddressOf(located + 1) & ~1u;
  ASSERT_TRUE(mnemonics.count(at));
  view->document()->setSelection(CodeBufferPosition(located, 0), CodeBufferPosition(located + 1, 0));
  QApplication::clipboard()->clear();
  view->copy();
  const QString copied = QApplication::clipboard()->text();
  EXPECT_EQ(mnemonicOf(copied), mnemonics.at(at)) << copied.toStdString();
  EXPECT_EQ(copied.trimmed(), before.value(located).trimmed());
}
