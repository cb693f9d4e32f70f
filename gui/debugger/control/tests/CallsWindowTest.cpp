// The call stack rows' sizes and texts, and the window over the simulator.
#include "ArmProgram.h"
#include "BreakpointList.h"
#include "CallsWindow.h"
#include "ControlTestSupport.h"
#include "WidgetTestSupport.h"
#include "Frame.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "TolmListView.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QMainWindow>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

using namespace ctltest;

namespace
{
// Frames with the stack pointers given, innermost first; frame 2 has no
// source.
class StackDebugger : public RecordingDebugger
{
public:
  // Carries only the stack pointer. The other facts about a frame are derived from its position in
  // the list.
  struct StackFrame : Frame
  {
    uint32_t sp;
    explicit StackFrame(uint32_t sp) : sp(sp) {}
  };
  std::vector<std::unique_ptr<StackFrame>> frames;
  explicit StackDebugger(std::vector<uint32_t> sps)
  {
    for (uint32_t sp : sps)
      frames.push_back(std::make_unique<StackFrame>(sp));
  }
  int frameCount() override { return int(frames.size()); }
  // An index outside the list gives null, so a caller may probe one past the last frame.
  Frame *frame(int i) override { return i >= 0 && i < frameCount() ? frames[size_t(i)].get() : nullptr; }
  bool describeFrame(Frame *f, QString &function, QString &, QString &file, int &line, uint32_t &pc,
                     uint32_t &sp) override
  {
    auto *s = static_cast<StackFrame *>(f);
    // Finds the frame's index again from its address, so only frames handed out by frame() may be
    // passed in.
    const int i = int(std::find_if(frames.begin(), frames.end(), [&](auto &p) { return p.get() == s; }) - frames.begin());
    function = i == 2 ? QString() : QStringLiteral("f%1").arg(i);
    file = i == 2 ? QString() : QStringLiteral("/src/f.c");
    line = 10 + i;
    pc = 0x100 + 4 * uint32_t(i);
    sp = s->sp;
    return true;
  }
  int accessSize(int a) override { return a; }
  // Pads to eight hexadecimal digits: 0x104 is written "0x00000104".
  QString codeAddressText(uint32_t a) override { return QStringLiteral("0x%1").arg(a, 8, 16, QLatin1Char('0')); }
  QString dataAddressText(uint32_t a) override { return codeAddressText(a); }
};

// Builds the model's rows and keeps the frame index and the two size columns of each. The index
// stays in so that a test can tell frames apart when the order is reversed.
std::vector<QStringList> sizes(StackDebugger &d, bool top, bool bytes)
{
  CallStackModel::Settings s;
  s.mostRecentAtTop = top;
  s.stackUsageInBytes = s.cumulativeUsageInBytes = bytes;
  std::vector<QStringList> rows;
  for (const CallStackRow &r : CallStackModel::build(&d, 0, s))
    rows.push_back({QString::number(r.frameIndex), CallStackModel::text(r, CallStackModel::FrameSize, &d, s),
                    CallStackModel::text(r, CallStackModel::StackUsed, &d, s)});
  return rows;
}
} // namespace

namespace
{
// The environment's settings in a root user directory of the test's own
// (never saved), the previous directory back afterwards.
struct TestSettings
{
  struct NoSave : EnvironmentSettings::SaveScheduler
  {
    // Drops the callback without calling it, so a changed setting never leads to a save.
    void start(int, std::function<void()>) override {}
  };
  // The old directory is remembered in the initializer, before the body replaces it. The settings
  // object is made only after that, so that it starts out with the temporary directory.
  TestSettings() : before(EnvironmentSettings::rootUserDirectory())
  {
    EnvironmentSettings::setRootUserDirectory(root.path());
    settings = std::make_unique<EnvironmentSettings>(new NoSave);
    settings->defineSettings();
  }
  ~TestSettings()
  {
    // Order matters: the settings object goes while the root is still the temporary directory, and
    // only then is the previous root put back. The directory itself is removed last, with the
    // member.
    settings.reset();
    EnvironmentSettings::setRootUserDirectory(before);
  }
  QTemporaryDir root;
  QString before;
  std::unique_ptr<EnvironmentSettings> settings;
};
} // namespace

TEST(CallStackModel, FrameSizesAndStackUse)
{
  StackDebugger d({0x1000, 0x1020, 0x1060});
  using R = std::vector<QStringList>;
  // A frame's size is the next outer stack pointer minus its own: 0x1020 - 0x1000 = 32 and 0x1060
  // - 0x1020 = 64. The outermost frame has nothing to subtract from and gets 0. The use adds up
  // all frames from the outermost inwards, so frame 0 shows 32 + 64 = 96.
  EXPECT_EQ(sizes(d, true, true), R({{"0", "32 bytes ", "96 bytes "}, {"1", "64 bytes ", "64 bytes "},
                                     {"2", "0 bytes ", "0 bytes "}}));
  // The same distances in words of four bytes: 32 / 4 = 8 and 96 / 4 = 24.
  EXPECT_EQ(sizes(d, true, false), R({{"0", "8 words ", "24 words "}, {"1", "16 words ", "16 words "},
                                      {"2", "0 words ", "0 words "}}));
  // Outermost first: the same sizes for each frame.
  EXPECT_EQ(sizes(d, false, true), R({{"2", "0 bytes ", "0 bytes "}, {"1", "64 bytes ", "64 bytes "},
                                      {"0", "32 bytes ", "96 bytes "}}));
  StackDebugger big({0x1000, 0x2000});
  // 0x2000 - 0x1000 is 4096, enough to show the thousands separator.
  EXPECT_EQ(sizes(big, true, true)[0], QStringList({"0", "4,096 bytes ", "4,096 bytes "}));
}

TEST(CallsWindow, ColumnsIconsAndSettings)
{
  application();
  StackDebugger d({0x1000, 0x1020, 0x1060});
  FakeHost host;
  host.debug(&d);
  host.frameIndex = 1;
  BreakpointList breakpoints(&host);
  CallsWindow window(&host);
  window.setBreakpointList(&breakpoints);
  window.updateDisplay();
  // The texts come from describeFrame(): frame 2, with an empty name and file, gets the
  // placeholder and an empty location. The trailing space of the model's size texts is gone here.
  EXPECT_EQ(window.rowTexts(), QStringList({"0x00000100 | f0() | f.c : 10 | 0x00001000 | 32 bytes | 96 bytes",
                                            "0x00000104 | f1() | f.c : 11 | 0x00001020 | 64 bytes | 64 bytes",
                                            "0x00000108 | (Unknown function)() |  | 0x00001060 | 0 bytes | 0 bytes"}));
  // Toggling at frame 1's location makes a breakpoint there.
  window.listView()->setCurrentItem(window.listView()->topLevelItem(1));
  window.toggleBreakpoint();
  bool trace = false;
  EXPECT_EQ(breakpoints.breakpointState(Path("/src/f.c"), 11, trace), BreakpointEnabled);
  // Keys elsewhere change nothing; the four header settings off hide it.
  window.settings().callAddress = window.settings().callLocation = false;
  window.settings().stackUsage = window.settings().cumulativeUsage = false;
  // The fields were changed directly, which has no effect on the columns until a key of the call
  // stack arrives. The source path key is not one, so the address column is still visible after
  // it.
  window.settingChanged(QStringLiteral("Environment/Debugger/Source Path"));
  EXPECT_FALSE(window.listView()->isColumnHidden(CallStackModel::CallAddress));
  window.settingChanged(QStringLiteral("Environment/Call Stack/Show Call Address"));
  EXPECT_TRUE(window.listView()->header()->isHidden());
  // With the four optional columns off, the function and the stack pointer remain.
  EXPECT_EQ(window.rowTexts()[0], QStringLiteral("f0() | 0x00001000"));
  // The selected frame follows the main window.
  window.selectFrame(2);
  EXPECT_EQ(static_cast<CallStackItem *>(window.listView()->currentItem())->row.frameIndex, 2);
}

namespace
{
// The session's debugger on the host with a breakpoint on accumulate that
// stops at its third call (gdb's "break accumulate", "ignore 1 2"); as gdb
// does, function breakpoints go past the prologue.
void breakAtThirdAccumulate(armref::Session &session, FakeHost &host, BreakpointList &breakpoints)
{
  // Without this the stop would be at the function's first instruction, and the innermost frame
  // could differ from gdb's in line and parameter values.
  session.debugger->setFunctionBreakpointsPastPrologue(true);
  BreakpointEntry *e = breakpoints.addBreakpoint(Path(), -1, QStringLiteral("accumulate"));
  // Two hits are passed over: calls 1 and 2 run on and the third stops.
  e->ignoreCount = 2;
  // The debugger comes last, so the entry already has its count before there is anything to hand
  // it to. Callers still have to call setBreakpoints() and start the program.
  host.debug(session.debugger.get());
  host.frameIndex = 0;
}
} // namespace

TEST(CallsWindow, FramesOfTheSimulatorEqualGdbsBacktrace)
{
  application();
  if (!toolsPresent())
    GTEST_SKIP() << "arm-none-eabi-gcc, qemu-system-arm or gdb-multiarch not found";
  const QString elf = buildProgram();
  ASSERT_FALSE(elf.isEmpty());
  const QString output = runGdb(elf, {"break accumulate", "ignore 1 2", "continue", "bt"});
  const auto gdb = backtraces(output);
  // The script has a single "bt", so exactly one backtrace has to be parsed. Anything else means
  // that gdb's run went wrong, and its output is printed.
  ASSERT_EQ(gdb.size(), 1u) << output.toStdString();

  armref::Session session(cortexM3(), elf);
  FakeHost host;
  BreakpointList breakpoints(&host);
  breakAtThirdAccumulate(session, host, breakpoints);
  breakpoints.setBreakpoints();
  breakpoints.toggleBreakpoint(Path(programSource()), markLine("depth2"));
  // Disabled for the run so that the program cannot stop there ahead of the third call of
  // accumulate. It is enabled again before the picture is taken.
  breakpoints.changeState(breakpoints.findEntry(Path(programSource()), markLine("depth2")), BreakpointDisabled);
  session.debugger->start(QString(), false);
  ASSERT_TRUE(session.waitForStop());
  QMainWindow main;
  auto *window = new CallsWindow(&host, &main);
  window->setBreakpointList(&breakpoints);
  main.setCentralWidget(window);
  window->updateDisplay();
  const QStringList rows = window->rowTexts();
  // The window may list more frames than gdb. Only gdb's are compared, index by index, so both
  // have to start at the innermost one.
  ASSERT_GE(rows.size(), int(gdb[0].size()));
  for (size_t i = 0; i < gdb[0].size(); ++i) {
    const QStringList cells = rows[int(i)].split(" | ");
    // The parenthesis belongs to the comparison: without it "depth2" would also accept a function
    // called "depth20".
    EXPECT_TRUE(cells[1].startsWith(gdb[0][i].function + "(")) << rows[int(i)].toStdString();
    EXPECT_EQ(cells[2], QStringLiteral("%1 : %2").arg(QFileInfo(gdb[0][i].file).fileName()).arg(gdb[0][i].line));
  }
  // The parameters of the innermost frame: v of the third round.
  EXPECT_TRUE(rows[0].contains("v=")) << rows[0].toStdString();
  breakpoints.changeState(breakpoints.findEntry(Path(programSource()), markLine("depth2")), BreakpointEnabled);
  window->selectFrame(1);
  main.resize(760, 240);
  main.show();
  QApplication::processEvents();
  EXPECT_TRUE(main.grab().save(screens() + "/calls-window.png"));
}

// The parameter values of each frame are gdb's, in the variable windows'
// default radix: Hexadecimal unless set (gdb with output-radix 16), or
// Decimal (gdb's own radix).
TEST(CallsWindow, ParametersAreGdbsInTheDefaultRadix)
{
  application();
  if (!toolsPresent())
    GTEST_SKIP() << "arm-none-eabi-gcc, qemu-system-arm or gdb-multiarch not found";
  const QString elf = buildProgram();
  ASSERT_FALSE(elf.isEmpty());
  {
    // Declared first in this block, so the window, the list and the session are destroyed while
    // the settings still exist.
    TestSettings scope;
    EnvironmentSettings &settings = *scope.settings;
    // The comparison needs these three: names and values to have something to compare, and the
    // innermost frame at the top because gdb prints its frames that way.
    for (const char *key : {"Environment/Call Stack/Most Recent At Top", "Environment/Call Stack/Show Parameter Names",
                            "Environment/Call Stack/Show Parameter Values"})
      settings.option(QString::fromLatin1(key))->setValue(QStringLiteral("Yes"));
    armref::Session session(cortexM3(), elf);
    FakeHost host;
    BreakpointList breakpoints(&host);
    breakAtThirdAccumulate(session, host, breakpoints);
    breakpoints.setBreakpoints();
    session.debugger->start(QString(), false);
    ASSERT_TRUE(session.waitForStop());
    CallsWindow window(&host);
    struct Case
    {
      const char *mode;   // "Environment/Debugger/Default Variable Display Mode"
      const char *radix;  // gdb's output radix
      const char *prefix; // how the values are written
    };
    const Case cases[] = {{"Hexadecimal", "16", "0x"}, {"Decimal", "10", ""}};
    // Only gdb is run anew for each radix. The simulator stays at the same stop, and the window
    // rewrites its rows from there.
    for (const Case &c : cases) {
      SCOPED_TRACE(c.mode);
      const QString output =
        runGdb(elf, {"break accumulate", "ignore 1 2", "continue", QStringLiteral("set output-radix ") + c.radix, "bt"});
      // gdb's frames with their parameters: "FUNCTION (NAME=VALUE, ...)".
      static const QRegularExpression frame(QStringLiteral("^#\\d+\\s+(?:0x[0-9a-f]+ in )?(\\w+) \\(([^)]*)\\)"),
                                            QRegularExpression::MultilineOption);
      QStringList reference;
      for (auto it = frame.globalMatch(output); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        reference << m.captured(1) + "(" + m.captured(2) + ")";
      }
      // Without a lower bound, output in which no frame is recognised would skip the loop below
      // and pass.
      ASSERT_GE(reference.size(), 4) << output.toStdString();
      settings.option("Environment/Debugger/Default Variable Display Mode")->setValue(QString::fromLatin1(c.mode));
      window.updateDisplay();
      const QStringList rows = window.rowTexts();
      ASSERT_GE(rows.size(), reference.size()) << rows.join("\n").toStdString();
      for (int i = 0; i < reference.size(); ++i) {
        SCOPED_TRACE(reference[i].toStdString());
        // Whether the address column is shown depends on the settings. A first cell starting with
        // "0x" is an address, and then the function is in the second cell.
        const QString function = rows[i].split(" | ").value(0).startsWith("0x") ? rows[i].split(" | ").value(1)
                                                                                : rows[i].split(" | ").value(0);
        const QString name = reference[i].section('(', 0, 0);
        ASSERT_TRUE(function.startsWith(name + "(")) << rows[i].toStdString();
        // Cuts "accumulate(v=0x3)" down to "v=0x3" by dropping the name with its parenthesis and
        // the closing one. Skipping empty parts makes "main()" an empty list instead of a list
        // with one empty string.
        const QStringList shown = function.mid(name.size() + 1).chopped(1).split(", ", Qt::SkipEmptyParts);
        const QStringList expected = reference[i].mid(name.size() + 1).chopped(1).split(", ", Qt::SkipEmptyParts);
        ASSERT_EQ(shown.size(), expected.size()) << function.toStdString();
        for (int k = 0; k < shown.size(); ++k) {
          EXPECT_EQ(shown[k].section('=', 0, 0), expected[k].section('=', 0, 0));
          const QString value = shown[k].section('=', 1);
          // The length is checked as well, so a bare "0x" with no digits after it fails.
          EXPECT_TRUE(value.startsWith(QLatin1String(c.prefix)) && value.size() > int(strlen(c.prefix)))
            << value.toStdString();
          bool ok1 = false, ok2 = false;
          // Base 0 takes the radix from the prefix, so the numbers are compared and not their
          // spelling: "0x3" equals "0x00000003".
          EXPECT_EQ(value.toLongLong(&ok1, 0), expected[k].section('=', 1).toLongLong(&ok2, 0))
            << function.toStdString() << " beside gdb's " << reference[i].toStdString();
          // Two unreadable texts would both convert to 0 and compare equal, so each conversion has
          // to report success.
          EXPECT_TRUE(ok1 && ok2) << value.toStdString();
        }
      }
    }
  }
}

TEST(CallsWindow, FollowsTheEnvironmentSettings)
{
  application();
  {
    TestSettings scope;
    EnvironmentSettings &settings = *scope.settings;
    StackDebugger d({0x1000, 0x1020, 0x1060});
    FakeHost host;
    host.debug(&d);
    CallsWindow window(&host);
    window.updateDisplay();
    // Counted instead of written as a number, so the test holds whichever other columns are shown
    // by default.
    const int shown = window.rowTexts()[0].split(" | ").size();
    settings.option("Environment/Call Stack/Show Call Address")->setValue("Yes");
    EXPECT_FALSE(window.listView()->isColumnHidden(CallStackModel::CallAddress));
    EXPECT_EQ(window.rowTexts()[0].split(" | ").size(), shown + 1) << "updated at once while stopped";
    // The prefix stops one digit short, so it fits 0x00000100, 0x00000104 and 0x00000108,
    // whichever frame is on top.
    EXPECT_TRUE(window.rowTexts()[0].startsWith("0x0000010")) << window.rowTexts()[0].toStdString();
    settings.option("Environment/Call Stack/Show Call Address")->setValue("No");
    EXPECT_TRUE(window.listView()->isColumnHidden(CallStackModel::CallAddress));
    EXPECT_EQ(window.rowTexts()[0].split(" | ").size(), shown);
    EnvironmentPropertyValue *top = settings.option("Environment/Call Stack/Most Recent At Top");
    // Flips whatever the default is. The expected frame is then read from the window's own
    // settings: 0 for innermost first, otherwise 2, the last of the three frames.
    top->setValue(top->toBool() ? "No" : "Yes");
    EXPECT_EQ(static_cast<CallStackItem *>(window.listView()->topLevelItem(0))->row.frameIndex,
              window.settings().mostRecentAtTop ? 0 : 2);
  }
}
