// The disassembly window over the ARM debugger beside objdump -d -l.
#include "ArmProgram.h"
#include "ControlTestSupport.h"
#include "DisassemblyWindow.h"
#include "WidgetTestSupport.h"

#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <map>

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

  // A function's name takes the view to its address.
  window->locateField()->setText(QStringLiteral("  depth2 "));
  window->locate();
  DisassemblyView *view = window->view();
  ASSERT_TRUE(view->isLocationSet());
  EXPECT_EQ(view->location() & ~1u, labels.at("depth2"));
  const QStringList lines = view->lines();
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
  const QStringList before = view->lines();
  window->locateField()->setText(QStringLiteral("depth2 +"));
  window->locate();
  EXPECT_EQ(view->lines(), before);
  EXPECT_EQ(view->location() & ~1u, labels.at("depth2"));
  window->locateField()->setText(QStringLiteral("main"));
  window->locate();
  main.resize(560, 520);
  main.show();
  QApplication::processEvents();
  EXPECT_TRUE(main.grab().save(screens() + "/disassembly-window.png"));
}
