// The disassembly views of the IDE, driven through the main window: the
// Disassembly window's margin (each instruction's address as nm and
// objdump give it, breakpoints set and cleared by address with F9, the
// margin and the context menu, the execution line of every stop) and its
// colouring; and an executable opened from the IDE, listed with its
// functions' labels (nm's) and its source lines (objdump -l's) as the two
// disassembly settings ask.
#include "ARMDebugger.h"
#include "BreakpointEntry.h"
#include "BreakpointList.h"
#include "BreakpointWindow.h"
#include "CodeEdit.h"
#include "CodeEditMarks.h"
#include "DisassemblyWindow.h"
#include "EditorColorScheme.h"
#include "ElfDisassemblyCodeEdit.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "IdeTestFixture.h"
#include "LineAddressTable.h"
#include "LocationOpener.h"
#include "Path.h"
#include "ProxyAction.h"
#include "RecordingOpener.h"
#include "SymbolicDebuggerInterface.h"
#include "SymbolsWindow.h"
#include "TolmListView.h"
#include "TolmCodeEdit.h"
#include "TolmDialog.h"
#include "TolmWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTreeWidgetItem>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <memory>

namespace {

// nm's functions (T and t) of a program: name -> address, the Thumb bit
// cleared.
QMap<QString, uint32_t> nmFunctions(const QString &elf)
{
  QMap<QString, uint32_t> functions;
  for (const QString &row : toolOutput("arm-none-eabi-nm", {elf}).split('\n', Qt::SkipEmptyParts)) {
    const QStringList f = row.split(' ', Qt::SkipEmptyParts);
    if (f.size() == 3 && f[1].toUpper() == "T")
      functions[f[2]] = f[0].toUInt(nullptr, 16) & ~1u;
  }
  return functions;
}

// objdump -d -l: for each instruction that follows a "file:line" line, the
// file's name and that line.
std::map<uint32_t, std::pair<QString, int>> objdumpSourceLines(const QString &elf)
{
  std::map<uint32_t, std::pair<QString, int>> lines;
  static const QRegularExpression unit(QStringLiteral("^ *([0-9a-f]+):\\t"));
  static const QRegularExpression place(QStringLiteral("^(/.*):(\\d+)( \\(discriminator \\d+\\))?$"));
  std::pair<QString, int> pending;
  for (const QString &text : toolOutput("arm-none-eabi-objdump", {"-d", "-l", elf}).split('\n')) {
    QRegularExpressionMatch m = place.match(text);
    if (m.hasMatch()) {
      pending = {m.captured(1), m.captured(2).toInt()};
      continue;
    }
    if ((m = unit.match(text)).hasMatch() && pending.second > 0) {
      lines[m.captured(1).toUInt(nullptr, 16)] = pending;
      pending = {};
    }
  }
  return lines;
}

// Whether two colours differ by little in each channel (a mark scaled to
// the row's height keeps its centre's colour only nearly).
bool near(const QColor &a, const QColor &b)
{
  return std::abs(a.red() - b.red()) <= 24 && std::abs(a.green() - b.green()) <= 24 && std::abs(a.blue() - b.blue()) <= 24;
}

// objdump -d: every instruction's address and its mnemonic (the ".n" and
// ".w" width qualifiers left off).
std::map<uint32_t, QString> objdumpInstructions(const QString &elf)
{
  std::map<uint32_t, QString> units;
  static const QRegularExpression unit(QStringLiteral("^ *([0-9a-f]+):\\t[0-9a-f ]+\\t([a-z][a-z0-9]*)"));
  for (const QString &text : toolOutput("arm-none-eabi-objdump", {"-d", elf}).split('\n'))
    if (const QRegularExpressionMatch m = unit.match(text); m.hasMatch())
      units[m.captured(1).toUInt(nullptr, 16)] = m.captured(2).remove(QRegularExpression(QStringLiteral("\\.[nw]$")));
  return units;
}

// The mnemonic of a listing line (four blanks, the opcode column, the
// instruction).
QString mnemonicOf(const QString &line)
{
  return line.simplified().section(' ', 1, 1).remove(QRegularExpression(QStringLiteral("\\.[nw]$")));
}

// gdb-multiarch's start address of a source line of the program ("Line N
// of \"file\" starts at address 0x... <f+o> and ends at ..."), noAddress
// when gdb names none.
uint32_t gdbLineAddress(const QString &elf, const QString &file, int line)
{
  const QString text = toolOutput("gdb-multiarch", {"-batch", "-nx", "-ex",
                                                    QStringLiteral("info line %1:%2").arg(file).arg(line), elf});
  static const QRegularExpression start(QStringLiteral("starts at address 0x([0-9a-f]+)"));
  const QRegularExpressionMatch m = start.match(text);
  return m.hasMatch() ? m.captured(1).toUInt(nullptr, 16) : SymbolicDebuggerInterface::noAddress;
}

// The luminance contrast ratio of two colours (WCAG 2: relative luminance
// of sRGB, (lighter + 0.05) / (darker + 0.05)).
double contrastRatio(const QColor &a, const QColor &b)
{
  auto luminance = [](const QColor &c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast between the margin's ground and any pixel of the
// address digits in a line's row (0-based) of an editor's picture.
double marginDigitContrast(const CodeEdit *editor, const QImage &image, int line)
{
  const int row = (line - editor->topLine()) * editor->lineHeight();
  const int left = editor->iconGutterWidth() + 1, right = editor->gutterWidth() - editor->foldMarginWidth() - 3;
  const QColor ground(image.pixel(left, row + 1));
  double best = 1.0;
  for (int y = row; y < row + editor->lineHeight(); ++y)
    for (int x = left; x < right; ++x)
      best = std::max(best, contrastRatio(QColor(image.pixel(x, y)), ground));
  return best;
}

QString lineOf(const QString &path, int line)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QString();
  return QString::fromUtf8(file.readAll()).split('\n').value(line - 1);
}

} // namespace

class DisassemblyRoad : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde(recordingAnswerer(questions_, ": ", [] { return int(TolmDialog::Yes); })));
    makeWindow();
    window_->setLocationOpener(&opener_);
  }
  void TearDown() override
  {
    ProxyAction::setActiveWidget(nullptr);
    tearDownIde();
  }

  // The variables example, shown at 1400x900 as the active window.
  void openVars()
  {
    open(MORVALEN_TEST_DATA "/debugvars", "vars.kqp", "vars", "Debug");
    ASSERT_FALSE(HasFatalFailure());
    window_->resize(1400, 900);
    window_->show();
    QApplication::setActiveWindow(window_);
  }

  void setSetting(const char *key, bool on)
  {
    EnvironmentPropertyValue *value = settings_->option(QString::fromLatin1(key));
    ASSERT_NE(value, nullptr) << key;
    value->setValue(on);
  }

  QString screens()
  {
    const QString dir = MORVALEN_BUILD_DIR "/screens/disassembly";
    QDir().mkpath(dir);
    return dir;
  }

  QStringList questions_;
  RecordingOpener opener_;
};

// At a stop the margin shows each instruction's address and an arrow on
// the line of the pc; F9 sets a breakpoint at the caret line's address
// (nm's address of the function) and the run stops there; a click in the
// margin and the context menu's Toggle Breakpoint take breakpoints away
// and set them; the listing's lines are coloured as the colour scheme
// says; ending the session drops the listing's breakpoints when "Clear
// Disassembly Breakpoints On Debug Stop" is on and keeps them when it is
// off.
TEST_F(DisassemblyRoad, TheMarginSetsBreakpointsByAddressAndMarksTheExecutionLine)
{
  if (QStandardPaths::findExecutable("arm-none-eabi-nm").isEmpty())
    GTEST_SKIP() << "arm-none-eabi-nm not found";
  ASSERT_NO_FATAL_FAILURE(openVars());
  ASSERT_TRUE(startToStop()) << questions_.join("; ").toStdString();
  ASSERT_EQ(function(), "main");
  const QMap<QString, uint32_t> functions = nmFunctions(elf_);
  ASSERT_TRUE(functions.contains("twice") && functions.contains("main")) << elf_.toStdString();
  auto *disassembly = window_->findChild<DisassemblyWindow *>();
  ASSERT_NE(disassembly, nullptr);
  disassembly->showWindow();
  QApplication::processEvents();
  DisassemblyCodeEdit *view = disassembly->view();
  // A line's (1-based) address in the margin, noAddress for none; the
  // execution line (1-based), 0 for none.
  auto addressAt = [&](int line) {
    const qint64 at = view->lineAddress(line - 1);
    return at < 0 ? DisassemblyCodeEdit::noAddress : uint32_t(at);
  };
  auto executionLine = [&] { return view->executionLine() + 1; };
  BreakpointList *model = window_->breakpointWindow()->model();
  const EditorColorScheme &scheme = EditorColorScheme::current();

  // The stop in main: the arrow's line holds the pc.
  const uint32_t stopPc = pc();
  ASSERT_GT(executionLine(), 0) << view->rows().join('\n').toStdString();
  EXPECT_EQ(addressAt(executionLine()), stopPc);
  EXPECT_GE(stopPc, functions["main"]);

  // The listing at twice: the margin's address of the caret line is nm's,
  // the text is the instruction alone (four blanks, the opcode column).
  disassembly->locateField()->setText("twice");
  disassembly->locate();
  QApplication::processEvents();
  const int first = view->locatedLine();
  ASSERT_GT(first, 0);
  EXPECT_EQ(view->document()->caret().line + 1, first);
  EXPECT_EQ(addressAt(first), functions["twice"]);
  EXPECT_TRUE(view->lines().value(first - 1).startsWith("    ")) << view->lines().value(first - 1).toStdString();
  EXPECT_EQ(view->rows().value(first - 1).left(8).toUInt(nullptr, 16), functions["twice"]);
  // main's stop is not in this listing: no arrow.
  bool pcListed = false;
  for (int l = 1; l <= view->lineCount(); ++l)
    pcListed |= addressAt(l) == stopPc;
  EXPECT_EQ(executionLine() > 0, pcListed);

  // The colouring: a label line in the Keyword style, an instruction's
  // opcode column in the Disassembly style; the document shows rule lines
  // solid.
  int checkedInstructions = 0;
  const QStringList shown = view->lines();
  for (int i = 0; i < shown.size(); ++i) {
    const QString text = shown[i];
    const QVector<QRgb> colours = view->colours(i);
    auto colourAt = [&](int column) -> QColor {
      return column < colours.size() ? QColor(qRed(colours[column]), qGreen(colours[column]), qBlue(colours[column]))
                                     : QColor();
    };
    auto schemeText = [&](int entry) {
      const QColor c = scheme.entries[entry].text;
      return QColor(c.red(), c.green(), c.blue());
    };
    EXPECT_FALSE(text.startsWith("---")) << text.toStdString();
    if (text.startsWith('<') && scheme.entries[3].text.isValid()) {
      EXPECT_EQ(colourAt(1), schemeText(3)) << text.toStdString();
    }
    if (addressAt(i + 1) != DisassemblyCodeEdit::noAddress && scheme.entries[4].text.isValid()) {
      EXPECT_EQ(colourAt(5), schemeText(4)) << text.toStdString();
      ++checkedInstructions;
    }
  }
  EXPECT_GT(checkedInstructions, 5);

  // F9 on twice's first instruction: a breakpoint at nm's address of twice.
  const QString twiceAt = "0x" + QString::number(functions["twice"], 16);
  view->setFocus();
  ProxyAction::setActiveWidget(view);
  QAction *toggle = command("BreakpointToggle");
  ASSERT_NE(toggle, nullptr);
  ASSERT_TRUE(toggle->isEnabled());
  QTest::keyClick(view, Qt::Key_F9);
  ProxyAction::setActiveWidget(nullptr);
  BreakpointEntry *set = model->findExpressionEntry(twiceAt);
  ASSERT_NE(set, nullptr) << "no breakpoint at " << twiceAt.toStdString();
  EXPECT_EQ(set->state, BreakpointEnabled) << set->reason.toStdString();
  EXPECT_EQ(disassembly->breakpointState(first), BreakpointEnabled);

  // The margin shows it: the breakpoint mark's colour in the icon column of
  // the line, and no mark on the next line.
  auto rowCentre = [&](int line) { return view->lineRect(line - 1).center().y(); };
  {
    QApplication::processEvents();
    const QImage margin = view->grab().toImage();
    const QColor mark = CodeEditMarks::centreColour(CodeEditMarks::BreakpointEnabled);
    EXPECT_TRUE(near(QColor(margin.pixel(9, rowCentre(first))), mark))
        << QColor(margin.pixel(9, rowCentre(first))).name().toStdString() << " for " << mark.name().toStdString();
    EXPECT_FALSE(near(QColor(margin.pixel(9, rowCentre(first + 1))), mark));
    window_->grab().save(screens() + "/margin-breakpoint.png");
  }

  // The run stops at the breakpoint; the arrow is on twice's first line.
  window_->debugGoClicked();
  ASSERT_TRUE(waitForStop());
  EXPECT_EQ(function(), "twice");
  EXPECT_EQ(pc(), functions["twice"]);
  disassembly->showWindow();
  QApplication::processEvents();
  ASSERT_GT(executionLine(), 0);
  EXPECT_EQ(addressAt(executionLine()), functions["twice"]);
  {
    const QImage margin = view->grab().toImage();
    const QColor arrow = CodeEditMarks::centreColour(CodeEditMarks::ExecutionArrow);
    EXPECT_TRUE(near(QColor(margin.pixel(9, rowCentre(executionLine()))), arrow))
        << QColor(margin.pixel(9, rowCentre(executionLine()))).name().toStdString() << " for "
        << arrow.name().toStdString();
    // The execution line's band, past the end of its text.
    const QImage text = view->grab().toImage();
    const QColor band = QColor(text.pixel(view->gutterWidth() + view->textAreaWidth() - 4, rowCentre(executionLine())));
    EXPECT_TRUE(band == QColor(0xbc, 0xff, 0xba) || band == QColor(0xea, 0xff, 0xee) ||
                band == scheme.entries[20].text || band == scheme.entries[21].text)
        << band.name().toStdString();
    window_->grab().save(screens() + "/execution-line.png");
  }

  // A click in the margin beside the line clears it.
  const int line = addressAt(executionLine()) == functions["twice"] ? executionLine() : first;
  QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(9, rowCentre(line)));
  EXPECT_EQ(model->findExpressionEntry(twiceAt), nullptr);
  EXPECT_EQ(disassembly->breakpointState(line), BreakpointDeleted);
  // The next instruction's line, by the margin: set there.
  int next = line + 1;
  while (next <= view->lineCount() && addressAt(next) == DisassemblyCodeEdit::noAddress)
    ++next;
  ASSERT_LE(next, view->lineCount());
  const QString nextAt = "0x" + QString::number(addressAt(next), 16);
  QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(9, rowCentre(next)));
  ASSERT_NE(model->findExpressionEntry(nextAt), nullptr);
  EXPECT_EQ(disassembly->breakpointState(next), BreakpointEnabled);
  // The context menu's Toggle Breakpoint on that line takes it away again.
  view->document()->setCaret(next - 1, 0);
  view->setFocus();
  ProxyAction::setActiveWidget(view);
  std::unique_ptr<QMenu> menu(disassembly->contextMenu(window_));
  ASSERT_NE(menu, nullptr);
  QAction *fromMenu = nullptr;
  for (QAction *a : menu->actions())
    if (a->objectName() == "BreakpointToggle")
      fromMenu = a;
  ASSERT_NE(fromMenu, nullptr);
  fromMenu->trigger();
  ProxyAction::setActiveWidget(nullptr);
  EXPECT_EQ(model->findExpressionEntry(nextAt), nullptr);
  // A line without an address takes none (one in view, so that the click
  // lands beside it).
  bool bareClicked = false;
  for (int l = view->topLine() + 1; l <= qMin(view->lineCount(), view->topLine() + view->visibleLines()); ++l)
    if (addressAt(l) == DisassemblyCodeEdit::noAddress) {
      bareClicked = true;
      const int entries = int(model->entries().size());
      QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(9, rowCentre(l)));
      EXPECT_EQ(int(model->entries().size()), entries);
      EXPECT_EQ(disassembly->breakpointState(l), -1);
      break;
    }
  EXPECT_TRUE(bareClicked) << "no line without an address in view";

  // Set once more, then the session ends: "Clear Disassembly Breakpoints
  // On Debug Stop" is on by default, so it goes with the session.
  QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(9, rowCentre(next)));
  ASSERT_NE(model->findExpressionEntry(nextAt), nullptr);
  window_->debugStopClicked();
  QApplication::processEvents();
  EXPECT_EQ(model->findExpressionEntry(nextAt), nullptr);
  EXPECT_EQ(executionLine(), 0);

  // With the setting off, the listing's breakpoints outlive the session.
  setSetting("Environment/Debugger/Clear Disassembly Breakpoint", false);
  ASSERT_TRUE(startToStop()) << questions_.join("; ").toStdString();
  disassembly->showWindow();
  disassembly->locateField()->setText("twice");
  disassembly->locate();
  QApplication::processEvents();
  ASSERT_EQ(addressAt(view->locatedLine()), functions["twice"]);
  QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(9, rowCentre(view->locatedLine())));
  ASSERT_NE(model->findExpressionEntry(twiceAt), nullptr);
  window_->debugStopClicked();
  QApplication::processEvents();
  EXPECT_NE(model->findExpressionEntry(twiceAt), nullptr);
}

// An executable opened from the IDE lists each function of nm under its
// label when "Show Labels In Disassembly" is on (source off), and the
// source line objdump -l names before the instruction it names it for when
// "Show Source In Disassembly" is on; with both off neither appears.
TEST_F(DisassemblyRoad, AnOpenedExecutableListsLabelsAndSourceAsTheSettingsAsk)
{
  if (QStandardPaths::findExecutable("arm-none-eabi-objdump").isEmpty())
    GTEST_SKIP() << "arm-none-eabi-objdump not found";
  ASSERT_NO_FATAL_FAILURE(openVars());
  ASSERT_TRUE(window_->build(7, false, false));
  ASSERT_TRUE(QFileInfo::exists(elf_)) << elf_.toStdString();
  const QMap<QString, uint32_t> functions = nmFunctions(elf_);
  ASSERT_TRUE(functions.contains("twice"));
  const auto reference = objdumpSourceLines(elf_);
  ASSERT_FALSE(reference.empty());

  struct Listing
  {
    QStringList lines;
    std::map<int, uint32_t> addresses;  // line index -> address
    QVector<QVector<QRgb>> colours;      // as the editor paints each line
    QVector<qint64> margin;              // the margin's address of each line
  };
  // The file opened as the File menu opens it (its type's Disassemble),
  // read and closed again.
  auto list = [&](bool labels, bool source) {
    Listing listing;
    setSetting("Environment/Debugger/Disassembly Show Labels", labels);
    setSetting("Environment/Debugger/Disassembly Show Source", source);
    auto *editor = qobject_cast<ElfDisassemblyCodeEdit *>(window_->openFile(Path(elf_), 0));
    EXPECT_NE(editor, nullptr);
    if (!editor)
      return listing;
    listing.lines = editor->document()->text().split('\n');
    for (int i = 0; i < listing.lines.size(); ++i) {
      uint32_t address = 0, length = 0;
      if (editor->lineAddresses().addressForLine(uint32_t(i), &address, &length))
        listing.addresses[i] = address;
      listing.colours << editor->lineColours(i, listing.lines[i]);
      listing.margin << editor->lineAddress(i);
    }
    // Closed with the File menu's Close, so that the next opening lists
    // the file afresh.
    QPointer<QWidget> open(editor);
    window_->focusEdit(editor);
    window_->fileCloseClicked();
    EXPECT_TRUE(QTest::qWaitFor([&] { return open.isNull(); }, 30000));
    EXPECT_EQ(window_->findEditor(Path(elf_)), nullptr);
    return listing;
  };
  // The label lines directly before each line with an address.
  auto labelsBefore = [](const Listing &l) {
    std::map<uint32_t, QStringList> labels;
    for (const auto &entry : l.addresses)
      for (int i = entry.first - 1; i >= 0 && l.lines[i].startsWith('<') && !l.addresses.count(i); --i)
        labels[entry.second] << l.lines[i].mid(1, l.lines[i].size() - 2);
    return labels;
  };

  // Labels: every function of nm listed under its name.
  {
    const Listing l = list(true, false);
    const auto labels = labelsBefore(l);
    int listed = 0;
    for (auto it = functions.begin(); it != functions.end(); ++it) {
      bool inListing = false;
      for (const auto &entry : l.addresses)
        inListing |= entry.second == it.value();
      if (!inListing)
        continue;
      ++listed;
      auto found = labels.find(it.value());
      ASSERT_NE(found, labels.end()) << "no label before 0x" << std::hex << it.value() << " " << it.key().toStdString()
                                     << "\n" << l.lines.mid(0, 12).join('\n').toStdString();
      EXPECT_TRUE(found->second.contains(it.key())) << it.key().toStdString() << " at 0x" << std::hex << it.value()
                                                    << ": " << found->second.join(",").toStdString();
    }
    EXPECT_TRUE(labels.count(functions["twice"]));
    EXPECT_GE(listed, 3);
    // Painted as the colouring says: a label in the Keyword style, an
    // instruction's address and opcode column in the Disassembly style and
    // its mnemonic as text; a data section's listing plain.
    const QRgb keyword = TolmCodeEdit::styleColour(3).rgba(), code = TolmCodeEdit::styleColour(4).rgba(),
               text = TolmCodeEdit::styleColour(0).rgba();
    int labelsPainted = 0, instructionsPainted = 0, dataPlain = 0;
    for (int i = 0; i < l.lines.size(); ++i) {
      const QString &line = l.lines[i];
      const QVector<QRgb> &colours = l.colours[i];
      if (line.startsWith('<')) {
        EXPECT_EQ(colours, QVector<QRgb>(line.size(), keyword)) << line.toStdString();
        ++labelsPainted;
      } else if (l.addresses.count(i) && line.startsWith("    ")) {
        ASSERT_EQ(colours.size(), line.size()) << line.toStdString();
        // "    OPCODE      mnemonic ...": 4 + the opcode's digits.
        const int opcodeEnd = 4 + line.mid(4).section(' ', 0, 0).size();
        EXPECT_EQ(colours.mid(0, opcodeEnd), QVector<QRgb>(opcodeEnd, code)) << line.toStdString();
        const int mnemonic = line.indexOf(QRegularExpression("[a-z]"), opcodeEnd);
        ASSERT_GT(mnemonic, 0) << line.toStdString();
        EXPECT_EQ(colours[mnemonic], text) << line.toStdString();
        ++instructionsPainted;
      } else if (l.addresses.count(i)) {
        EXPECT_TRUE(colours.isEmpty()) << line.toStdString();
        ++dataPlain;
      }
    }
    EXPECT_GE(labelsPainted, listed);
    EXPECT_GT(instructionsPainted, 20);
    EXPECT_GT(dataPlain, 0);
    // Each listed line's address stands in the margin, not in the text.
    for (const auto &entry : l.addresses) {
      EXPECT_EQ(l.margin.value(entry.first), qint64(entry.second)) << l.lines[entry.first].toStdString();
      if (l.lines[entry.first].startsWith("    "))
        EXPECT_NE(l.lines[entry.first].simplified().section(' ', 0, 0).toUInt(nullptr, 16), entry.second)
            << l.lines[entry.first].toStdString();
    }
    for (int i = 0; i < l.lines.size(); ++i)
      if (!l.addresses.count(i))
        EXPECT_EQ(l.margin.value(i), -1) << l.lines[i].toStdString();
  }

  // Source: the line objdump -l names comes right before its instruction.
  {
    const Listing l = list(false, true);
    int compared = 0;
    for (const auto &entry : l.addresses) {
      const int i = entry.first;
      if (i == 0 || l.addresses.count(i - 1) || l.lines[i - 1].startsWith("---") || l.lines[i - 1].startsWith("section "))
        continue;
      auto it = reference.find(entry.second);
      if (it == reference.end() || QFileInfo(it->second.first).fileName() != "vars.c")
        continue;
      const QString expected = lineOf(it->second.first, it->second.second).simplified();
      if (expected.isEmpty())
        continue;
      EXPECT_EQ(l.lines[i - 1].simplified(), expected) << "at 0x" << std::hex << entry.second;
      ++compared;
    }
    EXPECT_GT(compared, 5);
    // Source text is painted as a comment; rules are drawn solid.
    const QRgb comment = TolmCodeEdit::styleColour(2).rgba();
    for (int i = 0; i < l.lines.size(); ++i) {
      EXPECT_FALSE(l.lines[i].startsWith("---")) << l.lines[i].toStdString();
      if (!l.addresses.count(i) && !l.lines[i].isEmpty() && !l.lines[i].startsWith(QChar(0x2014)) &&
          !l.lines[i].startsWith("section "))
        EXPECT_EQ(l.colours[i], QVector<QRgb>(l.lines[i].size(), comment)) << l.lines[i].toStdString();
    }
    // No label lines with source on and labels off.
    EXPECT_TRUE(labelsBefore(l).empty());
  }

  // Neither: after the build attributes, only section names,
  // instructions, data and blank lines.
  {
    const Listing l = list(false, false);
    ASSERT_FALSE(l.addresses.empty());
    ASSERT_FALSE(l.lines.isEmpty());
    ASSERT_EQ(l.lines.first(), "section .ARM.attributes");
    const int sections = int(l.lines.indexOf(QString(), 2)) + 1;
    ASSERT_GT(sections, 2);
    for (int i = sections; i < l.lines.size(); ++i)
      if (!l.addresses.count(i))
        EXPECT_TRUE(l.lines[i].isEmpty() || l.lines[i].startsWith("section ")) << l.lines[i].toStdString();
  }
}

// Go To Disassembly of the Symbol Browser without a debug session opens the
// active project's program in its listing with the line of the symbol's
// address (nm's) marked and the caret on it; a second symbol moves the
// same listing.
TEST_F(DisassemblyRoad, TheSymbolBrowsersGoToDisassemblyOpensTheProgramsListingAtTheSymbol)
{
  if (QStandardPaths::findExecutable("arm-none-eabi-nm").isEmpty())
    GTEST_SKIP() << "arm-none-eabi-nm not found";
  ASSERT_NO_FATAL_FAILURE(openVars());
  ASSERT_TRUE(window_->build(7, false, false));
  const QMap<QString, uint32_t> functions = nmFunctions(elf_);
  ASSERT_TRUE(functions.contains("twice") && functions.contains("main"));
  auto *symbols = window_->findChild<SymbolsWindow *>();
  ASSERT_NE(symbols, nullptr);
  symbols->showWindow();
  symbols->groupByNone();
  symbols->invalidate();
  auto itemOf = [&](const QString &name) -> QTreeWidgetItem * {
    symbols->update();
    for (int i = 0; i < symbols->listView()->topLevelItemCount(); ++i)
      if (symbols->listView()->topLevelItem(i)->text(0) == name)
        return symbols->listView()->topLevelItem(i);
    return nullptr;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return itemOf("twice") != nullptr; }, 30000));
  auto *goTo = symbols->findChild<QAction *>("DebugLocateDisassembly");
  ASSERT_NE(goTo, nullptr);
  ElfDisassemblyCodeEdit *listing = nullptr;
  for (const char *name : {"twice", "main"}) {
    SCOPED_TRACE(name);
    QTreeWidgetItem *item = itemOf(name);
    ASSERT_NE(item, nullptr);
    symbols->listView()->setCurrentItem(item);
    ASSERT_TRUE(goTo->isEnabled());
    goTo->trigger();
    QApplication::processEvents();
    auto *shown = qobject_cast<ElfDisassemblyCodeEdit *>(window_->findEditor(Path(elf_)));
    ASSERT_NE(shown, nullptr);
    if (listing)
      EXPECT_EQ(shown, listing) << "a second listing of the program";
    listing = shown;
    const int caret = listing->document()->caret().line;
    uint32_t address = 0, length = 0;
    ASSERT_TRUE(listing->lineAddresses().addressForLine(uint32_t(caret), &address, &length))
        << listing->lines().value(caret).toStdString();
    EXPECT_EQ(address, functions[name]) << listing->lines().value(caret).toStdString();
    EXPECT_EQ(listing->executionLine(), caret);
    EXPECT_EQ(listing->lineAddress(caret), qint64(functions[name]));
  }
  int programListings = 0;
  for (QWidget *editor : window_->editors())
    programListings += qobject_cast<ElfDisassemblyCodeEdit *>(editor) ? 1 : 0;
  EXPECT_EQ(programListings, 1);
  window_->grab().save(screens() + "/symbol-in-program-listing.png");

  // The listing's margin: main's address (nm's) beside its line, clear on
  // the gutter.  A click beside the next instruction (the arrow marks
  // main's) sets a breakpoint at its address under the listing's name,
  // shown by its mark; a second click takes it away.
  QApplication::processEvents();
  const int caret = listing->document()->caret().line;
  ASSERT_EQ(listing->lineAddress(caret), qint64(functions["main"]));
  EXPECT_EQ(listing->lineNumberMode(), 5);
  EXPECT_GE(marginDigitContrast(listing, listing->grab().toImage(), caret), 4.5);
  int next = caret + 1;
  while (next < listing->lineCount() && listing->lineAddress(next) < 0)
    ++next;
  ASSERT_LT(next, listing->lineCount());
  const int rowCentre = (next - listing->topLine()) * listing->lineHeight() + listing->lineHeight() / 2;
  ASSERT_GT(rowCentre, 0);
  ASSERT_LT(rowCentre, listing->height());
  BreakpointList *model = window_->breakpointWindow()->model();
  const QString mainAt = "0x" + QString::number(uint32_t(listing->lineAddress(next)), 16);
  ASSERT_EQ(model->findExpressionEntry(mainAt), nullptr);
  QTest::mouseClick(listing, Qt::LeftButton, {}, QPoint(9, rowCentre));
  BreakpointEntry *set = model->findExpressionEntry(mainAt);
  ASSERT_NE(set, nullptr) << "no breakpoint at " << mainAt.toStdString();
  EXPECT_EQ(set->file, Path(BreakpointEntry::disassemblyFile()));
  EXPECT_EQ(set->line, -1);
  EXPECT_EQ(listing->breakpointState(next), BreakpointEnabled);
  QApplication::processEvents();
  {
    const QImage margin = listing->grab().toImage();
    const QColor mark = CodeEditMarks::centreColour(CodeEditMarks::BreakpointEnabled);
    EXPECT_TRUE(near(QColor(margin.pixel(9, rowCentre)), mark))
        << QColor(margin.pixel(9, rowCentre)).name().toStdString() << " for " << mark.name().toStdString();
    window_->grab().save(screens() + "/program-listing-breakpoint.png");
  }
  // A line without an address (a source line) takes none.
  for (int l = caret - 1; l >= listing->topLine(); --l)
    if (listing->lineAddress(l) < 0) {
      const int entries = int(model->entries().size());
      QTest::mouseClick(listing, Qt::LeftButton, {},
                        QPoint(9, (l - listing->topLine()) * listing->lineHeight() + listing->lineHeight() / 2));
      EXPECT_EQ(int(model->entries().size()), entries);
      EXPECT_EQ(listing->breakpointState(l), -1);
      break;
    }
  QTest::mouseClick(listing, Qt::LeftButton, {}, QPoint(9, rowCentre));
  EXPECT_EQ(model->findExpressionEntry(mainAt), nullptr);
}

// An object file's functions are labelled as nm names them, at the offset
// nm gives, in ARM code and in Thumb code; with "Show Labels In
// Disassembly" off there are none.
TEST_F(DisassemblyRoad, AnObjectFilesFunctionsAreLabelledWhereNmPutsThem)
{
  if (QStandardPaths::findExecutable("arm-none-eabi-gcc").isEmpty())
    GTEST_SKIP() << "arm-none-eabi-gcc not found";
  const struct
  {
    const char *source;
    QStringList flags;
  } cases[] = {{"/debugirq/irq.c", {"-mcpu=arm7tdmi", "-marm", "-O1"}},
               {"/debugvars/vars.c", {"-mcpu=cortex-m3", "-mthumb", "-O1"}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.source);
    const QString object = root_.filePath(QFileInfo(c.source).baseName() + ".o");
    ASSERT_EQ(QProcess::execute("arm-none-eabi-gcc", QStringList(c.flags) << "-c" << "-o" << object
                                                                          << MORVALEN_TEST_DATA + QString(c.source)),
              0);
    const QMap<QString, uint32_t> functions = nmFunctions(object);
    ASSERT_GE(functions.size(), 2);
    for (bool labels : {true, false}) {
      setSetting("Environment/Debugger/Disassembly Show Labels", labels);
      auto *editor = qobject_cast<ElfDisassemblyCodeEdit *>(window_->openFile(Path(object), 0));
      ASSERT_NE(editor, nullptr);
      const QStringList lines = editor->document()->text().split('\n');
      // The label lines right before each instruction of .text.
      QMap<QString, uint32_t> labelled;
      bool inText = false;
      for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith("section "))
          inText = lines[i] == "section .text";
        uint32_t address = 0, length = 0;
        if (!inText || !editor->lineAddresses().addressForLine(uint32_t(i), &address, &length))
          continue;
        for (int l = i - 1; l >= 0 && lines[l].startsWith('<'); --l)
          labelled[lines[l].mid(1, lines[l].size() - 2)] = address;
      }
      if (labels)
        EXPECT_EQ(labelled, functions);
      else
        EXPECT_TRUE(labelled.isEmpty());
      QPointer<QWidget> open(editor);
      window_->focusEdit(editor);
      window_->fileCloseClicked();
      ASSERT_TRUE(QTest::qWaitFor([&] { return open.isNull(); }, 30000));
    }
  }
}

// An object file opened from the IDE with "Show Source In Disassembly" on
// lists the text of each source line right before its code (and before
// the code's labels), where objdump -d -l of the same object names that
// line, in every code section: one .text, or one per function with
// -ffunction-sections; ARM and Thumb code.  A copy whose line-table
// relocations are forged (places past the section, symbols that are not
// there, unknown types) lists its code all the same.
TEST_F(DisassemblyRoad, AnObjectFilesSourceLinesStandWhereObjdumpPutsThem)
{
  if (QStandardPaths::findExecutable("arm-none-eabi-gcc").isEmpty() ||
      QStandardPaths::findExecutable("arm-none-eabi-objdump").isEmpty())
    GTEST_SKIP() << "arm-none-eabi-gcc or arm-none-eabi-objdump not found";
  setSetting("Environment/Debugger/Disassembly Show Labels", true);
  setSetting("Environment/Debugger/Disassembly Show Source", true);
  const struct
  {
    const char *source;
    QStringList flags;
  } cases[] = {{"/debugirq/irq.c", {"-mcpu=arm7tdmi", "-marm", "-O0"}},
               {"/debugirq/irq.c", {"-mcpu=arm7tdmi", "-marm", "-O0", "-ffunction-sections"}},
               {"/debugvars/vars.c", {"-mcpu=cortex-m3", "-mthumb", "-O0"}},
               {"/debugvars/vars.c", {"-mcpu=cortex-m3", "-mthumb", "-O0", "-ffunction-sections"}}};
  int number = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(QString(c.source + QLatin1Char(' ') + c.flags.join(' ')).toStdString());
    const QString object = root_.filePath(QStringLiteral("%1-%2.o").arg(QFileInfo(c.source).baseName()).arg(++number));
    ASSERT_EQ(QProcess::execute("arm-none-eabi-gcc", QStringList(c.flags) << "-g" << "-c" << "-o" << object
                                                                          << MORVALEN_TEST_DATA + QString(c.source)),
              0);
    // objdump -d -l: (section, address) -> file and line.
    std::map<std::pair<QString, uint32_t>, std::pair<QString, int>> reference;
    {
      static const QRegularExpression section(QStringLiteral("^Disassembly of section (.*):$"));
      static const QRegularExpression unit(QStringLiteral("^ *([0-9a-f]+):\\t"));
      static const QRegularExpression place(QStringLiteral("^(/.*):(\\d+)( \\(discriminator \\d+\\))?$"));
      QString current;
      std::pair<QString, int> pending;
      for (const QString &text : toolOutput("arm-none-eabi-objdump", {"-d", "-l", object}).split('\n')) {
        QRegularExpressionMatch m;
        if ((m = section.match(text)).hasMatch()) {
          current = m.captured(1);
          pending = {};
        } else if ((m = place.match(text)).hasMatch()) {
          pending = {m.captured(1), m.captured(2).toInt()};
        } else if ((m = unit.match(text)).hasMatch() && pending.second > 0) {
          reference[{current, m.captured(1).toUInt(nullptr, 16)}] = pending;
          pending = {};
        }
      }
    }
    std::set<QString> sectionsWithLines;
    for (const auto &entry : reference)
      sectionsWithLines.insert(entry.first.first);
    ASSERT_FALSE(sectionsWithLines.empty());
    if (c.flags.contains("-ffunction-sections"))
      ASSERT_GE(sectionsWithLines.size(), 2u);

    auto *editor = qobject_cast<ElfDisassemblyCodeEdit *>(window_->openFile(Path(object), 0));
    ASSERT_NE(editor, nullptr);
    const QStringList lines = editor->document()->text().split('\n');
    auto hasAddress = [&](int i) {
      uint32_t address = 0, length = 0;
      return editor->lineAddresses().addressForLine(uint32_t(i), &address, &length);
    };
    int compared = 0, instructions = 0;
    std::set<QString> sectionsCompared;
    QString current;
    for (int i = 0; i < lines.size(); ++i) {
      if (lines[i].startsWith("section ")) {
        current = lines[i].mid(8);
        continue;
      }
      uint32_t address = 0, length = 0;
      if (!editor->lineAddresses().addressForLine(uint32_t(i), &address, &length) || !lines[i].startsWith("    "))
        continue;
      ++instructions;
      // The line before the instruction's labels.
      int before = i - 1;
      while (before >= 0 && lines[before].startsWith('<') && !hasAddress(before))
        --before;
      if (before < 0 || hasAddress(before) || lines[before].isEmpty() || lines[before].startsWith("section ") ||
          lines[before].startsWith("---") || lines[before].startsWith(QChar(0x2014)))
        continue;
      auto it = reference.find({current, address});
      ASSERT_NE(it, reference.end()) << "source before " << current.toStdString() << "+0x" << std::hex << address
                                     << " where objdump names no line: " << lines[before].toStdString();
      const QString expected = lineOf(it->second.first, it->second.second).simplified();
      EXPECT_EQ(lines[before].simplified(), expected)
          << current.toStdString() << "+0x" << std::hex << address << std::dec << ": objdump "
          << it->second.first.toStdString() << ":" << it->second.second;
      ++compared;
      sectionsCompared.insert(current);
    }
    EXPECT_GT(instructions, 20);
    EXPECT_GT(compared, 5);
    // Every code section objdump names lines in shows its source.
    EXPECT_EQ(sectionsCompared, sectionsWithLines);
    int listedInstructions = 0;
    for (int i = 0; i < lines.size(); ++i)
      if (hasAddress(i) && lines[i].startsWith("    ") && !lines[i].startsWith("    ."))
        ++listedInstructions;
    QPointer<QWidget> open(editor);
    window_->focusEdit(editor);
    window_->fileCloseClicked();
    ASSERT_TRUE(QTest::qWaitFor([&] { return open.isNull(); }, 30000));

    // The copy with every relocation of its line table forged in turn.
    if (number != 4)
      continue;
    QFile in(object);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    in.close();
    const QString headers = toolOutput("arm-none-eabi-readelf", {"-S", "-W", object});
    static const QRegularExpression relLine(
        QStringLiteral("\\.rel\\.debug_line\\s+REL\\s+[0-9a-f]+\\s+([0-9a-f]+)\\s+([0-9a-f]+)"));
    const QRegularExpressionMatch m = relLine.match(headers);
    ASSERT_TRUE(m.hasMatch()) << headers.toStdString();
    const uint32_t at = m.captured(1).toUInt(nullptr, 16), size = m.captured(2).toUInt(nullptr, 16);
    ASSERT_LE(qint64(at) + size, bytes.size());
    auto put32 = [&](uint32_t offset, uint32_t value) {
      for (int b = 0; b < 4; ++b)
        bytes[int(offset) + b] = char(value >> (8 * b));
    };
    for (uint32_t e = 0; e + 8 <= size; e += 8) {
      switch ((e / 8) % 3) {
      case 0: put32(at + e, 0xFFFFFFFEu); break;                     // past the section
      case 1: put32(at + e + 4, 0xFFFFFFu << 8 | 2); break;           // no such symbol
      default: put32(at + e + 4, (uint32_t(uint8_t(bytes[int(at + e) + 5])) | uint32_t(uint8_t(bytes[int(at + e) + 6])) << 8 |
                                  uint32_t(uint8_t(bytes[int(at + e) + 7])) << 16) << 8 | 0x7F); break; // unknown type
      }
    }
    const QString forged = root_.filePath("forged.o");
    QFile out(forged);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(bytes), bytes.size());
    out.close();
    auto *forgedEditor = qobject_cast<ElfDisassemblyCodeEdit *>(window_->openFile(Path(forged), 0));
    ASSERT_NE(forgedEditor, nullptr);
    const QStringList forgedLines = forgedEditor->document()->text().split('\n');
    int forgedInstructions = 0;
    for (int i = 0; i < forgedLines.size(); ++i) {
      uint32_t address = 0, length = 0;
      if (forgedEditor->lineAddresses().addressForLine(uint32_t(i), &address, &length) && forgedLines[i].startsWith("    ") &&
          !forgedLines[i].startsWith("    ."))
        ++forgedInstructions;
    }
    EXPECT_EQ(forgedInstructions, listedInstructions);
    QPointer<QWidget> forgedOpen(forgedEditor);
    window_->focusEdit(forgedEditor);
    window_->fileCloseClicked();
    ASSERT_TRUE(QTest::qWaitFor([&] { return forgedOpen.isNull(); }, 30000));
  }
}

// A hidden Disassembly window asks the debugger for no listing at the
// stops of a run of steps; shown, it lists the code of the last stop with
// the arrow on the line of its pc: the start of the stop's source line as
// gdb-multiarch gives it, inside main as nm places it, with objdump's
// instruction there.
TEST_F(DisassemblyRoad, AHiddenListingFetchesNothingAtStopsAndListsThePcWhenShown)
{
  if (QStandardPaths::findExecutable("arm-none-eabi-objdump").isEmpty() ||
      QStandardPaths::findExecutable("gdb-multiarch").isEmpty())
    GTEST_SKIP() << "arm-none-eabi-objdump or gdb-multiarch not found";
  ASSERT_NO_FATAL_FAILURE(openVars());
  ASSERT_TRUE(startToStop()) << questions_.join("; ").toStdString();
  ASSERT_EQ(function(), "main");
  auto *arm = dynamic_cast<ARMDebugger *>(window_->currentDebugger());
  ASSERT_NE(arm, nullptr);
  auto *disassembly = window_->findChild<DisassemblyWindow *>();
  ASSERT_NE(disassembly, nullptr);
  DisassemblyCodeEdit *view = disassembly->view();
  disassembly->hideWindow();
  QApplication::processEvents();
  ASSERT_FALSE(view->isVisible());

  const int requests = arm->disassemblyRequests();
  const QStringList before = view->lines();
  std::set<uint32_t> pcs{pc()};
  for (int step = 0; step < 4; ++step) {
    window_->debugStepOverClicked();
    ASSERT_TRUE(waitForStop()) << "step " << step;
    QApplication::processEvents();
    pcs.insert(pc());
  }
  EXPECT_GE(pcs.size(), 3u) << "the steps did not move the pc";
  EXPECT_EQ(arm->disassemblyRequests(), requests) << "the hidden listing was fetched";
  EXPECT_EQ(view->lines(), before);
  EXPECT_TRUE(view->isRefreshPending());

  // Shown: one fetch, the arrow on the pc's line.
  disassembly->showWindow();
  QApplication::processEvents();
  ASSERT_TRUE(view->isVisible());
  EXPECT_EQ(arm->disassemblyRequests(), requests + 1);
  EXPECT_FALSE(view->isRefreshPending());
  SymbolicDebuggerInterface *d = window_->currentDebugger();
  QString name, returnType, file;
  int line = 0;
  uint32_t stopPc = 0, sp = 0;
  ASSERT_TRUE(d->describeFrame(d->frame(0), name, returnType, file, line, stopPc, sp));
  ASSERT_GT(line, 0);
  const uint32_t reference = gdbLineAddress(elf_, QFileInfo(file).fileName(), line);
  ASSERT_NE(reference, SymbolicDebuggerInterface::noAddress) << file.toStdString() << ":" << line;
  const QMap<QString, uint32_t> functions = nmFunctions(elf_);
  const int execution = view->executionLine();
  ASSERT_GE(execution, 0) << view->rows().join('\n').toStdString();
  EXPECT_EQ(view->lineAddress(execution), qint64(reference));
  EXPECT_GT(reference, functions["main"]);
  const auto units = objdumpInstructions(elf_);
  ASSERT_TRUE(units.count(reference));
  EXPECT_EQ(mnemonicOf(view->lines().value(execution)), units.at(reference))
      << view->lines().value(execution).toStdString();
  EXPECT_TRUE(view->lineRect(execution).isValid()) << "the pc's line is out of view";
  // In the middle of the view, with code before and after it.
  EXPECT_GE(execution - view->topLine(), view->visibleLines() / 4) << "top line " << view->topLine();
  EXPECT_LE(execution - view->topLine(), view->visibleLines() * 3 / 4) << "top line " << view->topLine();
  // The rows from their first column: the opcode column shows.
  EXPECT_EQ(view->leftColumn(), 0);
  // The margin's address reads clearly on the gutter: a contrast of at
  // least 4.5:1 (WCAG's for small text) between its digits and the ground.
  QApplication::processEvents();
  const QImage shot = view->grab().toImage();
  EXPECT_GE(marginDigitContrast(view, shot, execution), 4.5);
  window_->grab().save(screens() + "/shown-at-pc.png");
}

// Turning the wheel down to the listing's end lists the code that follows:
// the instruction after the old last one is objdump's next instruction, and
// every new instruction is one objdump lists.  At the top of the address
// space there is nothing more: painting there asks the debugger no further.
TEST_F(DisassemblyRoad, TheWheelAtTheEndListsTheCodeThatFollows)
{
  if (QStandardPaths::findExecutable("arm-none-eabi-objdump").isEmpty())
    GTEST_SKIP() << "arm-none-eabi-objdump not found";
  ASSERT_NO_FATAL_FAILURE(openVars());
  ASSERT_TRUE(startToStop()) << questions_.join("; ").toStdString();
  auto *arm = dynamic_cast<ARMDebugger *>(window_->currentDebugger());
  ASSERT_NE(arm, nullptr);
  const auto units = objdumpInstructions(elf_);
  ASSERT_GT(units.size(), 50u);
  auto *disassembly = window_->findChild<DisassemblyWindow *>();
  ASSERT_NE(disassembly, nullptr);
  disassembly->showWindow();
  DisassemblyCodeEdit *view = disassembly->view();
  // A listing of 64 bytes either side of the program's first function
  // (of the small program, whose code is 356 bytes): more code follows its
  // end in objdump's listing.
  arm->setDisassemblyWindow(64, 64);
  arm->clearDisassemblyCache();
  disassembly->locateField()->setText("combine");
  disassembly->locate();
  // Until it has filled the view.
  for (int settled = 0, lines = -1; settled < 5; ++settled) {
    QApplication::processEvents();
    if (view->lineCount() != lines)
      settled = 0;
    lines = view->lineCount();
  }
  ASSERT_GT(view->locatedLine(), 0);
  ASSERT_GT(view->lineCount(), view->visibleLines()) << view->rows().join('\n').toStdString();
  auto lastInstruction = [&] {
    for (int l = view->lineCount() - 1; l >= 0; --l)
      if (view->lineAddress(l) >= 0)
        return l;
    return -1;
  };
  const int oldLines = view->lineCount();
  const int oldLast = lastInstruction();
  ASSERT_GE(oldLast, 0);
  const uint32_t oldLastAddress = uint32_t(view->lineAddress(oldLast));
  auto next = units.upper_bound(oldLastAddress);
  ASSERT_TRUE(units.count(oldLastAddress) && next != units.end())
      << "the listing's end is not inside objdump's code: 0x" << std::hex << oldLastAddress;

  auto wheelDown = [&] {
    const QPointF at(view->gutterWidth() + 40, view->height() / 2);
    QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    QApplication::processEvents();
  };
  for (int turn = 0; turn < 200 && view->lineCount() == oldLines; ++turn)
    wheelDown();
  ASSERT_GT(view->lineCount(), oldLines) << "the wheel at the end listed nothing more";
  // The old lines stay as they were, the code after them follows.
  const int firstNew = [&] {
    for (int l = oldLast + 1; l < view->lineCount(); ++l)
      if (view->lineAddress(l) >= 0)
        return l;
    return -1;
  }();
  ASSERT_GT(firstNew, oldLast);
  EXPECT_EQ(view->lineAddress(firstNew), qint64(next->first));
  EXPECT_EQ(mnemonicOf(view->lines().value(firstNew)), next->second) << view->lines().value(firstNew).toStdString();
  int checked = 0;
  for (int l = firstNew; l < view->lineCount(); ++l) {
    const qint64 at = view->lineAddress(l);
    // objdump leaves out the zero halfword that pads a function to a word.
    if (at < 0 || uint32_t(at) > units.rbegin()->first || view->lines().value(l).simplified().startsWith("0000 "))
      continue;
    EXPECT_TRUE(units.count(uint32_t(at))) << "no instruction at 0x" << std::hex << at << "\n"
                                           << view->rows().mid(qMax(0, l - 6), 12).join('\n').toStdString();
    ++checked;
  }
  EXPECT_GT(checked, 5);

  // The top of the address space: the wheel reaches the end, the listing
  // cannot grow, and painting on asks nothing more.
  disassembly->locateField()->setText("0xfffffff0");
  disassembly->locate();
  QApplication::processEvents();
  ASSERT_GT(view->lineCount(), 1);
  for (int turn = 0; turn < 100 && view->topLine() < view->lineCount() - 1; ++turn)
    wheelDown();
  ASSERT_EQ(view->topLine(), view->lineCount() - 1);
  wheelDown();
  const int settled = arm->disassemblyRequests();
  const int lines = view->lineCount();
  for (int paint = 0; paint < 5; ++paint) {
    view->repaint();
    QApplication::processEvents();
  }
  EXPECT_EQ(arm->disassemblyRequests(), settled);
  EXPECT_EQ(view->lineCount(), lines);
}

// "Show Labels In Disassembly" and "Show Source In Disassembly" list the
// shown code again at once, with one fetch each (not one from the listing
// and one from the main window): the labels are nm's functions, the source
// lines those objdump -l names.
TEST_F(DisassemblyRoad, TheListingFollowsItsLabelAndSourceSettingsWithOneFetch)
{
  if (QStandardPaths::findExecutable("arm-none-eabi-nm").isEmpty())
    GTEST_SKIP() << "arm-none-eabi-nm not found";
  ASSERT_NO_FATAL_FAILURE(openVars());
  ASSERT_TRUE(startToStop()) << questions_.join("; ").toStdString();
  auto *arm = dynamic_cast<ARMDebugger *>(window_->currentDebugger());
  ASSERT_NE(arm, nullptr);
  const QMap<QString, uint32_t> functions = nmFunctions(elf_);
  ASSERT_TRUE(functions.contains("twice"));
  const auto sources = objdumpSourceLines(elf_);
  auto *disassembly = window_->findChild<DisassemblyWindow *>();
  ASSERT_NE(disassembly, nullptr);
  disassembly->showWindow();
  DisassemblyCodeEdit *view = disassembly->view();
  disassembly->locateField()->setText("twice");
  disassembly->locate();
  QApplication::processEvents();
  ASSERT_EQ(view->lineAddress(view->locatedLine() - 1), qint64(functions["twice"]));

  // The line right before twice's first instruction, and whether any
  // line is a source line of vars.c before the instruction objdump names.
  auto beforeTwice = [&] { return view->lines().value(view->locatedLine() - 2); };
  auto sourceLinesShown = [&] {
    int shown = 0;
    for (int l = 1; l < view->lineCount(); ++l) {
      const qint64 at = view->lineAddress(l);
      auto it = at < 0 ? sources.end() : sources.find(uint32_t(at));
      if (it == sources.end() || view->lineAddress(l - 1) >= 0)
        continue;
      const QString expected = lineOf(it->second.first, it->second.second).simplified();
      shown += !expected.isEmpty() && view->lines().value(l - 1).simplified() == expected;
    }
    return shown;
  };
  const struct
  {
    const char *key;
    bool on;
    bool labels;
    bool source;
  } changes[] = {{"Environment/Debugger/Disassembly Show Source", false, true, false},
                 {"Environment/Debugger/Disassembly Show Labels", false, false, false},
                 {"Environment/Debugger/Disassembly Show Labels", true, true, false},
                 {"Environment/Debugger/Disassembly Show Source", true, true, true}};
  for (const auto &c : changes) {
    SCOPED_TRACE(std::string(c.key) + (c.on ? " on" : " off"));
    const int requests = arm->disassemblyRequests();
    setSetting(c.key, c.on);
    QApplication::processEvents();
    EXPECT_EQ(arm->disassemblyRequests(), requests + 1);
    ASSERT_EQ(view->lineAddress(view->locatedLine() - 1), qint64(functions["twice"]));
    // A label stands where no source line does.
    if (c.labels && !c.source)
      EXPECT_EQ(beforeTwice(), "<twice>");
    else if (!c.labels)
      for (const QString &l : view->lines())
        EXPECT_FALSE(l.startsWith('<')) << l.toStdString();
    if (c.source)
      EXPECT_GT(sourceLinesShown(), 2);
    else
      EXPECT_EQ(sourceLinesShown(), 0);
  }
}

// In a debug session the opened program's listing runs to its caret line
// (the stop is at nm's address of twice) and sets the next statement to
// its caret line (the pc becomes that line's address, an instruction
// objdump lists), both by the address of the line.
TEST_F(DisassemblyRoad, AProgramListingRunsToItsCaretLineAndSetsTheNextStatementThere)
{
  if (QStandardPaths::findExecutable("arm-none-eabi-objdump").isEmpty())
    GTEST_SKIP() << "arm-none-eabi-objdump not found";
  ASSERT_NO_FATAL_FAILURE(openVars());
  ASSERT_TRUE(startToStop()) << questions_.join("; ").toStdString();
  ASSERT_EQ(function(), "main");
  const QMap<QString, uint32_t> functions = nmFunctions(elf_);
  ASSERT_TRUE(functions.contains("twice"));
  const auto units = objdumpInstructions(elf_);
  auto *listing = qobject_cast<ElfDisassemblyCodeEdit *>(window_->openFile(Path(elf_), 0));
  ASSERT_NE(listing, nullptr);
  auto focusListing = [&] {
    window_->focusEdit(listing);
    listing->setFocus();
    ProxyAction::setActiveWidget(listing);
    QApplication::processEvents();
  };

  // Run To Cursor on twice's first line.
  ASSERT_TRUE(listing->locateAddress(functions["twice"]));
  focusListing();
  trigger("Debug.RunToCursor");
  ASSERT_TRUE(waitForStop());
  EXPECT_EQ(function(), "twice");
  EXPECT_EQ(pc(), functions["twice"]);

  // Set Next Statement on the third instruction line after it.
  int line = listing->document()->caret().line;
  for (int passed = 0; passed < 3 && line + 1 < listing->lineCount();)
    if (listing->lineAddress(++line) >= 0)
      ++passed;
  const qint64 target = listing->lineAddress(line);
  ASSERT_GT(target, qint64(functions["twice"]));
  ASSERT_TRUE(units.count(uint32_t(target))) << std::hex << target;
  listing->document()->setCaret(CodeBufferPosition(line, 0));
  focusListing();
  trigger("Debug.SetNextStatement");
  QApplication::processEvents();
  EXPECT_EQ(pc(), uint32_t(target));
  ProxyAction::setActiveWidget(nullptr);
}
