// The Debug script object on the simulator target: the Cortex-M3 program
// of tests/debug runs under the ARM debugger; scripts set breakpoints, run,
// wait, step, print, list and locate, and each method's output is checked
// against the program's source, its toolchain symbols and the Part's texts.
#include "LoaderTestSupport.h"

#include "ARMElfDwarfFiles.h"
#include "ARMElfSymbol.h"
#include "ARMTargetInterface.h"
#include "ARMTargetInterfaceFactory.h"
#include "ESContext.h"
#include "ESConversions.h"
#include "ElfDwarfFile.h"
#include "HException.h"
#include "Loader.h"
#include "SarnelARMDebugger.h"
#include "TextTargetIOServerTerminal.h"
#include "XMLDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <memory>

using namespace loadertest;

namespace {

// Output of the Debug methods, kept for the checks.
class RecordingLoader : public Loader
{
public:
  // Lines pile up here in print order across script calls until take() empties the list.
  QStringList printed;
  // Hands over what was printed since the last call and leaves the list empty. Tests also call it
  // just to drop output they do not check, so that the next comparison sees one command's lines
  // alone.
  QStringList take()
  {
    QStringList out = printed;
    printed.clear();
    return out;
  }

protected:
  // Empty lines are left out, so checks on the number of lines count text only. A blank source
  // line still counts, because its number and tab come before it.
  void printLines(const QStringList &lines) override
  {
    for (const QString &l : lines)
      if (!l.isEmpty())
        printed << l;
  }
};

// The debugger's host questions answered from the Loader, as zephload's
// debugger answers them.
class LoaderHostedDebugger : public SarnelARMDebugger
{
public:
  // The loader is kept as a plain pointer and asked by the host functions below, so it has to
  // outlive this debugger.
  LoaderHostedDebugger(ElfDwarfFiles *files, ARMTargetInterface *target, Loader *loader)
    : SarnelARMDebugger(files, target, nullptr, v7M, 16, false), loader(loader)
  {
  }
  // reset() runs here and not in the base destructor, because by then virtual calls no longer
  // reach the overrides of this class.
  ~LoaderHostedDebugger() override { reset(); }
  bool hostShowLabels() override { return loader->disassemblyShowsLabels(); }
  bool hostShowSource() override { return loader->disassemblyShowsSource(); }
  QString hostSourceLine(const QString &path, int line) override { return loader->sourceLine(path, line); }
  int hostMaximumBacktraceCalls() override { return 100; }
  // Passes a newly allocated document to the debugger, which gives it back through
  // hostReleaseRegisterDescription. If the file does not load, the document is deleted here and
  // the answer is null.
  XMLDocument *hostRegisterDescription() override
  {
    auto *document = new XMLDocument;
    if (!document->load(MORVALEN_INSTALL_TREE "/targets/cpu_registers.xml")) {
      delete document;
      return nullptr;
    }
    return document;
  }
  void hostReleaseRegisterDescription(XMLDocument *document) override { delete document; }
  Loader *loader;
};

// Brings the program up on the simulator, stopped at its start, with a script context bound to the
// loader. Tests drive it through run() and compare the value of the script and the lines taken
// from the loader. The objects hold plain pointers to each other, so the order of the members and
// of TearDown matters: users go before what they use.
struct LoaderDebug : ::testing::Test
{
  // Declared before the factory, which keeps to this object's address and must be destroyed first.
  CortexM3Helper helper;
  std::unique_ptr<ARMTargetInterfaceFactory> factory;
  RecordingLoader loader;
  ARMElfDwarfFiles files;
  std::unique_ptr<LoaderHostedDebugger> debugger;
  std::unique_ptr<ESContext> context;
  QString elf;
  QString source;
  QString savedDirectory;

  // The order is fixed: target, then debugger and symbols, then download, then scripts. A failed
  // ASSERT here makes googletest skip the test body but still run TearDown.
  void SetUp() override
  {
    elf = programElf();
    ASSERT_FALSE(elf.isEmpty());
    factory = std::make_unique<ARMTargetInterfaceFactory>(&helper);
    loader.setTargetInterfaceFactory(factory.get());
    loader.selectTarget(QStringLiteral("sim"));
    loader.connect();
    loader.target()->reset(true, true);
    // The loader hands out the general target interface while the debugger needs the ARM one; the
    // cast gives null for a target of another kind.
    auto *arm = dynamic_cast<ARMTargetInterface *>(loader.target());
    ASSERT_NE(arm, nullptr);
    debugger = std::make_unique<LoaderHostedDebugger>(&files, arm, &loader);
    debugger->loadSymbols(elf, true);
    // The loader's list gets the very file object that the debugger found, not a second reading of
    // the ELF file. TearDown therefore clears the list before it destroys the debugger.
    ElfDwarfFile *file = debugger->findLoadFile(QString());
    ASSERT_NE(file, nullptr);
    loader.loadFiles().append(file, elf, true, false);
    loader.download(false, true, true);
    loader.target()->reset(true, false);
    loader.setDebugger(debugger.get());
    // Gives the loader the fixture's poll(), where a stop found by the debugger is turned into
    // loader.showStop().
    loader.setPollFunction([this] { poll(); });
    context.reset(ESContext::createGlobals());
    loader.initialise(context.get());
    // Made absolute before the directory changes below, since a relative path would then point
    // elsewhere. Listings and getfilename() are compared with this full path.
    source = QFileInfo(debugSource("program.c")).absoluteFilePath();
    // Scripts name the source as a user in its directory does.
    savedDirectory = QDir::currentPath();
    QDir::setCurrent(QFileInfo(source).absolutePath());
    // Held at the reset handler.
    ASSERT_TRUE(debugger->start(QString(), true));
    // The number of polls is bounded, so a target that does not stop fails the check below and
    // does not hang the test.
    for (int i = 0; i < 100 && !loader.isStopped(); ++i)
      poll();
    ASSERT_TRUE(loader.isStopped());
    // Drops whatever the start printed; each test begins with an empty record.
    loader.take();
  }
  // The loader lets go of the debugger and of its file, and the script context is destroyed,
  // before the debugger itself goes. The old working directory comes back because it belongs to
  // the whole process and later tests would inherit the change.
  void TearDown() override
  {
    QDir::setCurrent(savedDirectory);
    loader.setDebugger(nullptr);
    loader.loadFiles().clear();
    context.reset();
    debugger.reset();
  }

  // One step of the console loop, as zephload polls.
  void poll()
  {
    // The debugger is polled only while the loader counts as running, so one stop is shown once:
    // after it, further calls do nothing until the program goes on.
    if (!loader.isStopped() && debugger->poll())
      loader.showStop();
  }
  // The script's value as text, "error: " and the message of an exception.
  QString run(const QString &script)
  {
    // The value is that of the script's last expression, so "Debug.go(); Debug.stopped()" gives
    // "false". All calls share one context, and throwIfUncaught turns an exception the script left
    // uncaught into an HException. Only the first line of its text is kept, which lets tests
    // compare with a plain "error: not stopped".
    try {
      const ESEvalResult r = context->evaluate(QString(), script);
      context->throwIfUncaught(r);
      return toString(context.get(), r.value);
    } catch (const HException &e) {
      return QStringLiteral("error: ") + QString::fromUtf8(e.text()).section(QLatin1Char('\n'), 0, 0);
    }
  }
  QString at(const char *marker) { return QString::number(markerLine(marker)); }
  // The shown line for a marker: the number, a tab and the source text.
  QString shown(const char *marker)
  {
    const int n = markerLine(marker);
    return QString::number(n) + QStringLiteral(":\t") + loader.sourceLine(source, n);
  }
  // Runs to a line and waits for the stop; the breakpoint's number.
  QString runTo(const char *marker)
  {
    // Gives "1" when the first breakpoint of a test is hit and "-1" when the wait ends for another
    // reason. The breakpoint stays set, and the line printed by the stop stays in the record until
    // take().
    return run(QStringLiteral("var b = Debug.breakline('program.c', %1); Debug.go(); Debug.wait(10000) == b ? b : -1")
                   .arg(at(marker)));
  }
  uint32_t symbol(const char *name)
  {
    // A missing name is recorded as a failure and gives 0, but the test goes on. The value may
    // have bit 0 set for Thumb code, so callers that need the instruction's address mask it off.
    ARMElfSymbol *s = debugger->findSymbol(QString::fromLatin1(name));
    EXPECT_NE(s, nullptr) << name;
    return s ? s->value() : 0;
  }
};

// A script catches the run-state refusals with try/catch and goes on.
TEST_F(LoaderDebug, ScriptsCatchTheRunStateRefusals)
{
  // The call under test replaces %1. The trailing r is the script's value, so the result tells a
  // caught refusal from a call that went through.
  const QString caught = QStringLiteral("var r; try { %1; r = 'no error' } catch (e) { r = 'caught ' + e.message } r");
  EXPECT_EQ(run(caught.arg(QStringLiteral("Debug.breaknow()"))), "caught already stopped");
  EXPECT_EQ(run(QStringLiteral("Debug.breakline('program.c', %1)").arg(at("main-store"))), "1");
  // Go does not wait for the stop, so the calls in the loop below meet a running program.
  EXPECT_EQ(run(QStringLiteral("Debug.go(); Debug.stopped()")), "false");
  for (const char *call : {"Debug.go()", "Debug.stepover()", "Debug.where()", "Debug.getlinenumber()"})
    EXPECT_EQ(run(caught.arg(QLatin1String(call))), "caught not stopped") << call;
  // After the catch the script goes on with the program's stop.
  EXPECT_EQ(run(caught.arg(QStringLiteral("Debug.go()")) + QStringLiteral(" + ' ' + Debug.wait(10000)")),
            "caught not stopped 1");
  EXPECT_EQ(run(QStringLiteral("Debug.stopped()")), "true");
  // Uncaught, the refusal still ends the script with its message.
  EXPECT_EQ(run(QStringLiteral("Debug.breaknow(); 'went on'")), "error: already stopped");
}

// Checks both sides of the rule: which methods refuse while the program runs, which work in both
// states, and that breaknow is the one that refuses when it is stopped.
TEST_F(LoaderDebug, RunStateGuardsTheMethods)
{
  EXPECT_EQ(run(QStringLiteral("Debug.stopped()")), "true");
  EXPECT_EQ(run(QStringLiteral("Debug.breaknow()")), "error: already stopped");
  EXPECT_EQ(run(QStringLiteral("Debug.breakline('program.c', %1)").arg(at("main-store"))), "1");
  EXPECT_EQ(run(QStringLiteral("Debug.go(); Debug.stopped()")), "false");
  // Methods that need a stop refuse while the program runs.
  for (const char *call : {"Debug.go()", "Debug.stepinto()", "Debug.stepover()", "Debug.stepout()",
                           "Debug.evaluate('counter')", "Debug.print('counter')", "Debug.printregisters()",
                           "Debug.where()", "Debug.locate()", "Debug.locatepc(0)", "Debug.locateregisters([])",
                           "Debug.disassembly()", "Debug.source()", "Debug.getfilename()", "Debug.getlinenumber()"})
    EXPECT_EQ(run(QString::fromLatin1(call)), "error: not stopped") << call;
  // Listings and waiting are accepted in both states.
  EXPECT_EQ(run(QStringLiteral("Debug.printlocals(); Debug.printglobals(); Debug.showbreak(0); 1")), "1");
  // Drops what the listings printed while the program ran, so the next take() holds only the line
  // of the stop.
  loader.take();
  // Wait answers with the number of the breakpoint that was hit.
  EXPECT_EQ(run(QStringLiteral("Debug.wait(10000)")), "1");
  EXPECT_EQ(loader.take(), QStringList{shown("main-store")});
  // The breakpoint was set by the bare name program.c, yet the stop reports the full path.
  EXPECT_EQ(run(QStringLiteral("Debug.getfilename() + ':' + Debug.getlinenumber()")), source + ":" + at("main-store"));
  // Stopped again: breaknow refuses, a wait answers at once.
  EXPECT_EQ(run(QStringLiteral("Debug.breaknow()")), "error: already stopped");
  // Repeats the number of the last stop; the program has not moved since.
  EXPECT_EQ(run(QStringLiteral("Debug.wait(1)")), "1");
  EXPECT_EQ(run(QStringLiteral("Debug.printlocals(); Debug.stopped()")), "true");
  // 0x130 is 256 + 48 = 304, the sum that later tests read in decimal as total and counter.
  EXPECT_EQ(loader.take(), QStringList{QStringLiteral("result=0x00000130")});
}

// Numbers are given in order of creation and stay with their breakpoint. A temporary breakpoint
// answers 0 and takes no number, so the four requests below give 1, 2, 0 and 3.
TEST_F(LoaderDebug, BreakpointNumbersListingsAndDeletion)
{
  const QString scaleBody = at("scale-body");
  const QString scaleReturn = at("scale-return");
  EXPECT_EQ(run(QStringLiteral("Debug.breakline('program.c', %1)").arg(scaleBody)), "1");
  EXPECT_EQ(run(QStringLiteral("Debug.breakexpr('accumulate')")), "2");
  EXPECT_EQ(run(QStringLiteral("Debug.breakline('program.c', %1, true)").arg(scaleReturn)), "0");
  EXPECT_EQ(run(QStringLiteral("Debug.breakline('./program.c', %1)").arg(at("main-store"))), "3");
  EXPECT_EQ(run(QStringLiteral("Debug.showbreak(0)")), "undefined");
  // Three lines for four requests: the temporary breakpoint is not listed. The list is kept as the
  // reference for the checks after the program has run and after deletions.
  const QStringList listing = loader.take();
  ASSERT_EQ(listing.size(), 3) << listing.join('\n').toStdString();
  EXPECT_TRUE(listing[0].startsWith(QStringLiteral("1) ") + source + QStringLiteral(":") + scaleBody + QLatin1Char(' ')))
      << listing[0].toStdString();
  EXPECT_TRUE(listing[1].startsWith(QStringLiteral("2) accumulate "))) << listing[1].toStdString();
  EXPECT_TRUE(listing[2].startsWith(QStringLiteral("3) ") + source + QStringLiteral(":") + at("main-store") + QLatin1Char(' ')))
      << listing[2].toStdString();
  run(QStringLiteral("Debug.showbreak(2)"));
  // A number other than 0 lists that breakpoint alone, in the same form as the full listing; an
  // unknown number prints nothing.
  EXPECT_EQ(loader.take(), QStringList{listing[1]});
  run(QStringLiteral("Debug.showbreak(7)"));
  EXPECT_TRUE(loader.take().isEmpty());

  // The expression breakpoint is hit first, then the line in scale.
  EXPECT_EQ(run(QStringLiteral("Debug.go(); Debug.wait(10000)")), "2");
  // The place of the stop at accumulate is not checked, so its line is dropped before the next
  // one.
  loader.take();
  EXPECT_EQ(run(QStringLiteral("Debug.go(); Debug.wait(10000)")), "1");
  EXPECT_EQ(loader.take(), QStringList{shown("scale-body")});
  // A temporary breakpoint lasts until the next stop, which it makes
  // without a number.
  EXPECT_EQ(run(QStringLiteral("Debug.breakline('program.c', %1, true)").arg(scaleReturn)), "0");
  // Here 0 means a stop without a numbered breakpoint. Other tests get the same 0 from a stop
  // asked for by breaknow and from a wait after the console has ended, so 0 alone does not tell
  // them apart.
  EXPECT_EQ(run(QStringLiteral("Debug.go(); Debug.wait(10000)")), "0");
  EXPECT_EQ(loader.take(), QStringList{shown("scale-return")});

  // A number no breakpoint has changes nothing; 0 deletes all.
  run(QStringLiteral("Debug.deletebreak(9); Debug.showbreak(0)"));
  EXPECT_EQ(loader.take(), listing);
  run(QStringLiteral("Debug.deletebreak(1); Debug.showbreak(0)"));
  // The others keep the numbers 2 and 3; nothing moves up into the place of 1.
  EXPECT_EQ(loader.take(), (QStringList{listing[1], listing[2]}));
  // With breakpoint 1 gone, the remaining calls of scale run through and the next stop is the one
  // in main.
  EXPECT_EQ(run(QStringLiteral("Debug.go(); Debug.wait(10000)")), "3");
  EXPECT_EQ(loader.take(), QStringList{shown("main-store")});
  run(QStringLiteral("Debug.deletebreak(0); Debug.showbreak(0)"));
  EXPECT_TRUE(loader.take().isEmpty());
  // Numbers go on after deletions.
  EXPECT_EQ(run(QStringLiteral("Debug.breakline('program.c', %1)").arg(scaleBody)), "4");
  run(QStringLiteral("Debug.showbreak(4)"));
  const QStringList fourth = loader.take();
  ASSERT_EQ(fourth.size(), 1);
  // "N) file:line address": all but the last word.
  EXPECT_EQ(fourth[0].section(QLatin1Char(' '), 0, -2), QStringLiteral("4) ") + source + ":" + scaleBody);
}

// A breakpoint that cannot be set answers undefined and prints one line, so a script is not ended
// by it.
TEST_F(LoaderDebug, BreakpointFailuresArePrintedNotThrown)
{
  EXPECT_EQ(run(QStringLiteral("typeof Debug.breakline('program.c', 1)")), "undefined");
  EXPECT_EQ(loader.take(), QStringList{QStringLiteral("No code for breakpoint")});
  EXPECT_EQ(run(QStringLiteral("typeof Debug.breakexpr('no_such_symbol')")), "undefined");
  // Just the number of lines is checked here, not the wording of the complaint.
  EXPECT_EQ(loader.take().size(), 1);
  // Failed requests use up no number: the first one that works is still 1.
  EXPECT_EQ(run(QStringLiteral("Debug.breakline('program.c', %1)").arg(at("scale-body"))), "1");
}

// Frames are counted from the innermost, 0, outwards. Frame 0 shows the line of the stop, the
// others the line of the call they wait in.
TEST_F(LoaderDebug, WhereListsTheCallChainWithArguments)
{
  EXPECT_EQ(runTo("scale-body"), "1");
  loader.take();
  run(QStringLiteral("Debug.where()"));
  const QStringList frames = loader.take();
  // At least three, since the check leaves open whether frames follow main.
  ASSERT_GE(frames.size(), 3) << frames.join('\n').toStdString();
  // 0x0a is 10, the first element of table, in the default radix with eight hexadecimal digits.
  EXPECT_EQ(frames[0], QStringLiteral("0) scale(value=0x0000000a, factor=0x00000003)\t") + source + ":" + at("scale-body"));
  EXPECT_EQ(frames[1], QStringLiteral("1) accumulate(n=0x00000004)\t") + source + ":" + at("accumulate-call"));
  EXPECT_EQ(frames[2], QStringLiteral("2) main()\t") + source + ":" + at("main-call"));
  // In decimal, and after the second call.
  run(QStringLiteral("Debug.setprintradix(10); Debug.go(); Debug.wait(10000); Debug.where()"));
  const QStringList again = loader.take();
  ASSERT_GE(again.size(), 3);
  // This script both ran and listed, so the line printed by the stop comes first and the frames
  // follow it. In the second call value is 20, the next element of table.
  EXPECT_EQ(again[0], shown("scale-body"));
  EXPECT_TRUE(again.contains(QStringLiteral("0) scale(value=20, factor=3)\t") + source + ":" + at("scale-body")))
      << again.join('\n').toStdString();
}

TEST_F(LoaderDebug, PrintFormatLettersAndSettings)
{
  // The stop is inside scale because value and factor, used by some of the cases, are its
  // arguments.
  EXPECT_EQ(runTo("scale-body"), "1");
  loader.take();
  // The text before the equals sign is the expression as typed, so '-value' prints as
  // "-value=-10". For mask, 240 is 0xF0: 11110000 in binary, padded to 32 digits, and 360 in octal
  // (3 * 64 + 6 * 8), padded to 12.
  struct Case
  {
    const char *call;
    const char *printed;
  } cases[] = {
      {"Debug.print('counter')", "counter=0x00000003"},
      {"Debug.print('counter', 'x')", "counter=0x00000003"},
      {"Debug.print('counter', 'd')", "counter=3"},
      {"Debug.print('counter', 'i')", "counter=3"},
      {"Debug.print('mask', 'b')", "mask=0b00000000000000000000000011110000"},
      {"Debug.print('mask', 'o')", "mask=000000000360"},
      {"Debug.print('mask', 'u')", "mask=240"},
      {"Debug.print('-value', 'd')", "-value=-10"},
      {"Debug.print('letter', 'c')", "letter=A"},
      {"Debug.print('ratio', 'f')", "ratio=1.500000"},
      {"Debug.print('ratio', 'e')", "ratio=1.500000e+00"},
      {"Debug.print('ratio', 'g')", "ratio=1.5"},
      {"Debug.print('greeting', 's')", "greeting=\"hello\""},
      {"Debug.print('origin', 'd')", "origin={x=1, y=-2}"},
      {"Debug.print('table', 'd')", "table=[10, 20, 30, 40]"},
      {"Debug.print('value * factor', 'd')", "value * factor=30"},
      // A letter outside the list keeps the radix.
      {"Debug.print('counter', 'z')", "counter=0x00000003"},
  };
  // The cases run in order in one session. The last one still prints in hexadecimal after many
  // with other letters, which shows that a letter holds for its own call and leaves the radix
  // setting alone.
  for (const Case &c : cases) {
    run(QString::fromLatin1(c.call));
    EXPECT_EQ(loader.take(), QStringList{QString::fromLatin1(c.printed)}) << c.call;
  }
  // 'p' shows the pointer, not the string.
  run(QStringLiteral("Debug.print('greeting', 'p')"));
  const QStringList pointer = loader.take();
  ASSERT_EQ(pointer.size(), 1);
  EXPECT_TRUE(pointer[0].startsWith(QStringLiteral("greeting=0x"))) << pointer[0].toStdString();
  EXPECT_FALSE(pointer[0].contains(QStringLiteral("hello")));
  // The settings.
  run(QStringLiteral("Debug.setprintradix(10); Debug.setprintarray(2); Debug.print('table'); Debug.print('counter')"));
  // With the limit at 2, the four elements of table are cut to two and dots. The radix of 10
  // applies inside the array as well as to counter.
  EXPECT_EQ(loader.take(), (QStringList{QStringLiteral("table=[10, 20,...]"), QStringLiteral("counter=3")}));
  run(QStringLiteral("Debug.setprintstring(false); Debug.print('greeting')"));
  const QStringList plain = loader.take();
  ASSERT_EQ(plain.size(), 1);
  EXPECT_FALSE(plain[0].contains(QStringLiteral("hello"))) << plain[0].toStdString();
  // A bad expression prints the evaluator's complaint.
  run(QStringLiteral("Debug.print('1 +* 2')"));
  EXPECT_EQ(loader.take().size(), 1);
  run(QStringLiteral("Debug.echo('one line'); Debug.echo('')"));
  // One entry for two echoes, because the recorder leaves out empty lines.
  EXPECT_EQ(loader.take(), QStringList{QStringLiteral("one line")});
}

// Results come back as script values, not as text: 3 + 1 gives 4, where a string would give "31".
// A structure can be read by member and an array by index, and an unknown name gives undefined.
TEST_F(LoaderDebug, EvaluateGivesScriptValues)
{
  EXPECT_EQ(runTo("scale-body"), "1");
  EXPECT_EQ(run(QStringLiteral("Debug.evaluate('counter') + 1")), "4");
  EXPECT_EQ(run(QStringLiteral("Debug.evaluate('value * factor')")), "30");
  EXPECT_EQ(run(QStringLiteral("Debug.evaluate('origin').y")), "-2");
  EXPECT_EQ(run(QStringLiteral("Debug.evaluate('table')[3]")), "40");
  EXPECT_EQ(run(QStringLiteral("Debug.evaluate('ratio')")), "1.5");
  EXPECT_EQ(run(QStringLiteral("typeof Debug.evaluate('no_such_name')")), "undefined");
}

// Text left after an expression is refused, as gdb refuses it ("A syntax
// error in expression"), by print, evaluate and breakexpr; the expression
// alone still gives its value.
TEST_F(LoaderDebug, TextAfterAnExpressionIsAnError)
{
  EXPECT_EQ(runTo("scale-body"), "1");
  loader.take();
  // Each case holds the refused text, the part of it that is valid alone, and the value of that
  // part. In "1e10" the valid part is 1: the evaluator does not read an exponent, so e10 is text
  // left over.
  struct Case
  {
    const char *text;
    const char *alone;
    const char *value;
  } cases[] = {
      {"counter 2", "counter", "3"},
      {"table[1] x", "table[1]", "20"},
      {"value )", "value", "10"},
      {"1e10", "1", "1"},
      {"factor factor", "factor", "3"},
      {"value * factor ;", "value * factor", "30"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(run(QStringLiteral("typeof Debug.evaluate('%1')").arg(QString::fromLatin1(c.text))), "undefined");
    // Drops anything the refused evaluate printed, so that the single line counted below comes
    // from print.
    loader.take();
    EXPECT_EQ(run(QStringLiteral("Debug.evaluate('%1')").arg(QString::fromLatin1(c.alone))), c.value);
    run(QStringLiteral("Debug.setprintradix(10); Debug.print('%1')").arg(QString::fromLatin1(c.text)));
    const QStringList printed = loader.take();
    ASSERT_EQ(printed.size(), 1);
    // A result would start with the expression and an equals sign; the complaint must not look
    // like one.
    EXPECT_FALSE(printed[0].startsWith(QString::fromLatin1(c.text) + QLatin1Char('='))) << printed[0].toStdString();
    EXPECT_TRUE(printed[0].contains(QStringLiteral("end of expression expected"))) << printed[0].toStdString();
  }
  EXPECT_EQ(run(QStringLiteral("typeof Debug.breakexpr('accumulate 1')")), "undefined");
  const QStringList refused = loader.take();
  ASSERT_EQ(refused.size(), 1);
  EXPECT_TRUE(refused[0].contains(QStringLiteral("end of expression expected"))) << refused[0].toStdString();
}

TEST_F(LoaderDebug, LocalsGlobalsAndRegisters)
{
  EXPECT_EQ(runTo("accumulate-call"), "1");
  loader.take();
  run(QStringLiteral("Debug.setprintradix(10); Debug.printlocals()"));
  // The stop is before the first call of scale, so i and total are still 0. The argument n is
  // listed together with the locals.
  EXPECT_EQ(loader.take(), (QStringList{QStringLiteral("i=0"), QStringLiteral("n=4"), QStringLiteral("total=0")}));
  run(QStringLiteral("Debug.printglobals()"));
  const QStringList globals = loader.take();
  // Looks for each entry on its own, leaving open the order and any further globals. ratio keeps
  // its fraction although the radix is 10.
  for (const char *g : {"counter=3", "mask=240", "origin={x=1, y=-2}", "table=[10, 20, 30, 40]", "ratio=1.5"})
    EXPECT_TRUE(globals.contains(QString::fromLatin1(g))) << g << "\n" << globals.join('\n').toStdString();
  // Without a group: the CPU registers and their values in hexadecimal,
  // as the help says; a named group gives the same for that group.
  run(QStringLiteral("Debug.printregisters()"));
  // The radix was set to 10 above, yet registers are expected in hexadecimal: the setting does not
  // reach this listing.
  const QStringList registers = loader.take();
  ASSERT_FALSE(registers.isEmpty());
  const QStringList groups = loader.debugger()->registerGroups();
  if (!groups.isEmpty()) {
    run(QStringLiteral("Debug.printregisters('%1')").arg(groups.contains("CPU") ? QStringLiteral("CPU") : groups[0]));
    EXPECT_EQ(loader.take(), registers);
  }
  const QRegularExpression pc(QStringLiteral("^pc=0x([0-9a-f]+)$"));
  // Without this flag the loop would pass when no line has the form of a pc entry.
  bool sawPC = false;
  for (const QString &r : registers) {
    const QRegularExpressionMatch m = pc.match(r);
    if (m.hasMatch()) {
      sawPC = true;
      // The printed pc has to be the address the loader is located at, not just a number of the
      // right form.
      EXPECT_EQ(m.captured(1).toUInt(nullptr, 16), loader.locatedAddress());
    }
  }
  EXPECT_TRUE(sawPC) << registers.join('\n').toStdString();
  run(QStringLiteral("Debug.printregisters('No Such Group')"));
  EXPECT_TRUE(loader.take().isEmpty());
}

TEST_F(LoaderDebug, SteppingOverIntoAndOut)
{
  EXPECT_EQ(runTo("accumulate-call"), "1");
  // Removes the breakpoint left by runTo, so that the stops below come from the steps alone.
  run(QStringLiteral("Debug.deletebreak(0)"));
  loader.take();
  // Into the called function past its prologue, at the first statement of
  // its body (where gdb's step stops), then statement by statement.
  run(QStringLiteral("Debug.stepinto(); Debug.wait(10000)"));
  EXPECT_EQ(loader.take(), QStringList{shown("scale-body")});
  run(QStringLiteral("Debug.stepover(); Debug.wait(10000)"));
  EXPECT_EQ(loader.take(), QStringList{shown("scale-return")});
  run(QStringLiteral("Debug.stepout(); Debug.wait(10000)"));
  const QStringList out = loader.take();
  ASSERT_EQ(out.size(), 1);
  // The return lands in the middle of the statement that made the call, so the same line is shown
  // again and not the next one.
  EXPECT_EQ(out[0], shown("accumulate-call"));
  EXPECT_EQ(run(QStringLiteral("Debug.getlinenumber()")), at("accumulate-call"));
  // Over the whole loop's calls: the next line of accumulate.
  run(QStringLiteral("Debug.breakline('program.c', %1); Debug.go(); Debug.wait(10000)").arg(at("accumulate-return")));
  EXPECT_EQ(loader.take(), QStringList{shown("accumulate-return")});
  run(QStringLiteral("Debug.setprintradix(10); Debug.print('total')"));
  // 304 is the sum after all four rounds, so the go ran the rest of the loop before it reached the
  // breakpoint.
  EXPECT_EQ(loader.take(), QStringList{QStringLiteral("total=304")});
}

TEST_F(LoaderDebug, SourceAndDisassemblyViews)
{
  EXPECT_EQ(runTo("accumulate-call"), "1");
  loader.take();
  const int line = markerLine("accumulate-call");
  run(QStringLiteral("Debug.source(2, 3)"));
  QStringList expected;
  for (int n = line - 2; n <= line + 3; ++n)
    expected << QString::number(n) + QStringLiteral(":\t") + loader.sourceLine(source, n);
  EXPECT_EQ(loader.take(), expected);
  // Clipped at the ends of the file.
  run(QStringLiteral("Debug.source(0, 1000)"));
  const QStringList toEnd = loader.take();
  ASSERT_FALSE(toEnd.isEmpty());
  EXPECT_EQ(toEnd.first(), shown("accumulate-call"));
  EXPECT_TRUE(loader.sourceLine(source, line + toEnd.size()).isEmpty());
  EXPECT_FALSE(loader.sourceLine(source, line + toEnd.size() - 1).isNull());
  run(QStringLiteral("Debug.source(1000, 0)"));
  EXPECT_EQ(loader.take().size(), line);
  // Disassembly around the pc: its instruction, with its label and source
  // when asked.
  run(QStringLiteral("Debug.disassembly(false, false, 0, 0)"));
  const QStringList one = loader.take();
  ASSERT_EQ(one.size(), 1) << one.join('\n').toStdString();
  // The instruction the toolchain's disassembler shows there.
  const QString pc = QStringLiteral("0x%1").arg(loader.locatedAddress(), 0, 16);
  // Thumb instructions start at even addresses, so a range of two bytes holds the start of just
  // one.
  const QString next = QStringLiteral("0x%1").arg(loader.locatedAddress() + 2, 0, 16);
  QProcess objdump;
  objdump.start(QStandardPaths::findExecutable(QStringLiteral("arm-none-eabi-objdump")),
                {QStringLiteral("-d"), QStringLiteral("--start-address=") + pc, QStringLiteral("--stop-address=") + next, elf});
  ASSERT_TRUE(objdump.waitForFinished(60000));
  const QString reference = QString::fromUtf8(objdump.readAllStandardOutput());
  // The line is the opcode column (one or two hex units), then the text.
  QString mnemonic;
  // Takes the first word that is not four or eight capital hexadecimal digits. For an opcode in
  // two units, both are skipped and the next word is the mnemonic.
  for (const QString &word : one[0].split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    static const QRegularExpression opcode(QStringLiteral("^[0-9A-F]{4}([0-9A-F]{4})?$"));
    if (!opcode.match(word).hasMatch()) {
      mnemonic = word;
      break;
    }
  }
  // In objdump's output the mnemonic stands after a tab and ends with a tab or with a width suffix
  // such as ".w", so both endings are accepted.
  EXPECT_TRUE(reference.contains(QStringLiteral("\t") + mnemonic + QLatin1Char('\t')) ||
              reference.contains(QStringLiteral("\t") + mnemonic + QLatin1Char('.')))
      << one[0].toStdString() << "\n" << reference.toStdString();
  run(QStringLiteral("Debug.disassembly(true, true, 4, 8)"));
  const QStringList more = loader.take();
  EXPECT_GT(more.size(), 3) << more.join('\n').toStdString();
  // Compared without its indentation, which the mixed view need not keep.
  EXPECT_TRUE(more.join('\n').contains(loader.sourceLine(source, line).trimmed())) << more.join('\n').toStdString();
  // Back to source: the settings given last are kept.
  run(QStringLiteral("Debug.source()"));
  EXPECT_EQ(loader.take().size(), line);
  run(QStringLiteral("Debug.source(0, 0)"));
  EXPECT_EQ(loader.take(), QStringList{shown("accumulate-call")});
}

TEST_F(LoaderDebug, LocatingFramesAddressesAndRegisters)
{
  EXPECT_EQ(runTo("scale-body"), "1");
  loader.take();
  run(QStringLiteral("Debug.locate(1)"));
  // Frame 1 is the caller, so its line is that of the call. getlinenumber follows the located
  // frame too, not the place of the stop.
  EXPECT_EQ(loader.take(), QStringList{shown("accumulate-call")});
  EXPECT_EQ(run(QStringLiteral("Debug.getlinenumber()")), at("accumulate-call"));
  // Locals follow the located frame.
  run(QStringLiteral("Debug.setprintradix(10); Debug.print('n')"));
  EXPECT_EQ(loader.take(), QStringList{QStringLiteral("n=4")});
  run(QStringLiteral("Debug.locate(2)"));
  EXPECT_EQ(loader.take(), QStringList{shown("main-call")});
  run(QStringLiteral("Debug.locate(99)"));
  // A frame number past the end of the chain prints nothing; locate without a number then goes
  // back to frame 0.
  EXPECT_TRUE(loader.take().isEmpty());
  run(QStringLiteral("Debug.locate()"));
  EXPECT_EQ(loader.take(), QStringList{shown("scale-body")});
  // An address in main's first statement.
  const uint32_t main = symbol("main") & ~1u;
  QString file;
  int mainLine = 0;
  uint32_t first = 0;
  // The expected line comes from the debugger's own line information, as no marker names this
  // place.
  ASSERT_TRUE(debugger->statementOf(main + 4, file, mainLine, first));
  run(QStringLiteral("Debug.locatepc(%1)").arg(main + 4));
  EXPECT_EQ(loader.take(), QStringList{QString::number(mainLine) + QStringLiteral(":\t") + loader.sourceLine(source, mainLine)});
  // Registers of a frame: r0..r15 with the pc in scale.
  const uint32_t scale = symbol("scale") & ~1u;
  QString scaleFile;
  int scaleLine = 0;
  ASSERT_TRUE(debugger->statementOf(scale, scaleFile, scaleLine, first));
  // Builds the array as decimal text: fifteen values for r0 to r14, zero except for a stack
  // address in r13, then the pc and one more value. The pc decides which line is shown, so the
  // order must not change.
  QStringList registers;
  for (int i = 0; i < 15; ++i)
    registers << QString::number(i == 13 ? 0x2000FF00 : 0);
  registers << QString::number(scale) << QString::number(0x01000000);
  run(QStringLiteral("Debug.locateregisters([%1])").arg(registers.join(',')));
  EXPECT_EQ(loader.take(), QStringList{QString::number(scaleLine) + QStringLiteral(":\t") + loader.sourceLine(source, scaleLine)});
  // Anything but an array is refused with an exception, unlike an unknown frame number, which is
  // passed over silently.
  EXPECT_EQ(run(QStringLiteral("Debug.locateregisters(5)")), "error: array argument expected");
}

// Locating on an address gives the one frame there, not unwound: where
// lists main alone although the stop was two calls deeper, for the Thumb
// address with bit 0 set as for the even one.
TEST_F(LoaderDebug, LocatingAnAddressGivesOneFrameThere)
{
  EXPECT_EQ(runTo("scale-body"), "1");
  loader.take();
  run(QStringLiteral("Debug.where()"));
  // Makes sure there is a deeper chain to begin with; otherwise a single frame below would prove
  // nothing.
  ASSERT_GE(loader.take().size(), 3) << "scale, accumulate and main";
  const uint32_t main = symbol("main") & ~1u;
  for (const uint32_t address : {main + 4, (main + 4) | 1u}) {
    SCOPED_TRACE(address);
    run(QStringLiteral("Debug.locatepc(%1)").arg(address));
    // Drops the line that locatepc prints, so that the count below is of frames only.
    loader.take();
    run(QStringLiteral("Debug.where()"));
    const QStringList frames = loader.take();
    ASSERT_EQ(frames.size(), 1) << frames.join('\n').toStdString();
    EXPECT_TRUE(frames[0].startsWith(QStringLiteral("0) main("))) << frames[0].toStdString();
    EXPECT_TRUE(frames[0].contains(QStringLiteral("program.c:"))) << frames[0].toStdString();
  }
}

TEST_F(LoaderDebug, ExceptionsBreakNowAndQuit)
{
  run(QStringLiteral("Debug.showexceptions()"));
  const QStringList exceptions = loader.take();
  ASSERT_FALSE(exceptions.isEmpty());
  // The name may contain spaces: the first group takes all up to the last word, which is the
  // state.
  const QRegularExpression form(QStringLiteral("^(.+) (enabled|disabled)$"));
  for (const QString &e : exceptions)
    EXPECT_TRUE(form.match(e).hasMatch()) << e.toStdString();
  const QString name = form.match(exceptions[0]).captured(1);
  const bool was = exceptions[0].endsWith(QStringLiteral(" enabled"));
  // Flips the state of the first exception, whichever it was, so the check does not depend on the
  // default.
  run(QStringLiteral("Debug.enableexception('%1', %2); Debug.showexceptions()").arg(name, was ? "false" : "true"));
  const QStringList after = loader.take();
  ASSERT_EQ(after.size(), exceptions.size());
  EXPECT_EQ(after[0], name + (was ? QStringLiteral(" disabled") : QStringLiteral(" enabled")));

  // The program spins at its end: a go runs until the console, polled
  // while the target runs, asks for the stop.
  std::unique_ptr<ESContext> console(ESContext::createGlobals());
  // A second context is needed because the first is still inside Debug.wait when the stop is asked
  // for. Both are bound to the same loader, so breaknow here acts on the program started there.
  loader.initialise(console.get());
  int rounds = 0;
  QString answer;
  helper.idle = [&] {
    // Equality, not "at least", so that the request is made once however many rounds follow.
    if (++rounds == 200) {
      // The exception is caught inside the callback so that it does not pass through the running
      // target; its text ends up in answer and fails the check below.
      try {
        answer = toString(console.get(), console->evaluate(QString(), QStringLiteral("Debug.breaknow(); 'asked'")).value);
      } catch (const HException &e) {
        answer = QString::fromUtf8(e.text());
      }
    }
  };
  EXPECT_EQ(run(QStringLiteral("Debug.go(); Debug.wait(10000)")), "0");
  // The callback refers to local variables of this test, so it is removed before they go out of
  // scope.
  helper.idle = nullptr;
  EXPECT_EQ(answer, "asked");
  EXPECT_EQ(run(QStringLiteral("Debug.stopped()")), "true");
  EXPECT_EQ(run(QStringLiteral("Debug.breaknow()")), "error: already stopped");
  const QString endLine = run(QStringLiteral("Debug.getlinenumber()"));
  EXPECT_GT(endLine.toInt(), markerLine("main-store"));
  // The same 304 as total in accumulate: the program had finished its work and was spinning when
  // it was stopped.
  EXPECT_EQ(run(QStringLiteral("Debug.evaluate('counter')")), "304");

  // quit ends the console phase.
  TextTargetIOServerTerminal terminal({QString()});
  // The loader gets the address of a local object, so it is set back to null at the end of the
  // test, before the terminal is destroyed.
  loader.setTerminal(&terminal);
  EXPECT_FALSE(terminal.hasEnded());
  run(QStringLiteral("Debug.quit()"));
  EXPECT_TRUE(terminal.hasEnded());
  // A wait after the end does not wait.
  loader.setStopped(false);
  // The loader was only marked as running and the target was not started, so no stop will come.
  // The answer 0 comes from the ended terminal, long before the time limit.
  EXPECT_EQ(run(QStringLiteral("Debug.wait(100000)")), "0");
  loader.setTerminal(nullptr);
}

} // namespace
