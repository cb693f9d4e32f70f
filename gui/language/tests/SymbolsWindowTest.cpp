#include "SymbolsWindow.h"

#include "ElfDwarfFile.h"
#include "ElfDwarfObjectFileInterface.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "GuiTestSupport.h"
#include "SearchBox.h"
#include "SimplePropertiesDialog.h"
#include "TolmLineEdit.h"
#include "TolmListView.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>
#include <QComboBox>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace
{
struct Blinky
{
  std::unique_ptr<ElfDwarfFile> file;
  std::unique_ptr<ElfDwarfObjectFileInterface> object;
  Blinky() : file(new ElfDwarfFile(Path(QStringLiteral(GUILANGUAGE_BLINKY))))
  {
    file->open(true, 0, false, false, true);
    object.reset(new ElfDwarfObjectFileInterface(file.get()));
  }
};

QString run(const QString &tool, const QStringList &arguments)
{
  QProcess process;
  process.start(QStandardPaths::findExecutable(tool), arguments);
  EXPECT_TRUE(process.waitForFinished(60000)) << tool;
  EXPECT_EQ(process.exitCode(), 0) << tool;
  return QString::fromUtf8(process.readAllStandardOutput());
}

// What a user reads in each symbol row: name -> the other columns.
std::multimap<QString, QStringList> shownRows(const SymbolsWindow &window)
{
  std::multimap<QString, QStringList> rows;
  for (QTreeWidgetItemIterator it(window.listView()); *it; ++it) {
    if ((*it)->childCount() > 0 && (*it)->text(1).isEmpty())
      continue; // a group row
    QStringList columns;
    for (int c = 1; c < window.listView()->columnCount(); ++c)
      columns << (*it)->text(c);
    rows.insert({(*it)->text(0), columns});
  }
  return rows;
}

std::unique_ptr<SymbolsWindow> makeWindow(Blinky &program)
{
  auto window = std::make_unique<SymbolsWindow>();
  ElfDwarfObjectFileInterface *object = program.object.get();
  window->setObjectFileProvider([object] {
    return SymbolsWindow::ObjectFiles{{QStringLiteral("blinky.elf"), object}};
  });
  window->update();
  return window;
}
} // namespace

class SymbolsWindowTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The other tests of this program may have made the application.
    if (!QCoreApplication::instance())
      testApplication();
  }
};

// Every function and variable arm-none-eabi-nm -S lists shows with its
// value, its address range and its size, in the columns the user chose.
TEST_F(SymbolsWindowTest, RowsShowWhatNmLists)
{
  Blinky program;
  auto window = makeWindow(program);
  window->setFieldShown(SymbolsWindow::ValueField, true);
  window->groupByNone();
  EXPECT_EQ(window->columnTitles(), (QStringList{"Name", "Value", "Range", "Size"}));
  EXPECT_TRUE(window->executablesComboBox()->isHidden()) << "one program: no choice shown";
  const auto rows = shownRows(*window);
  int compared = 0;
  for (const QString &line : run("arm-none-eabi-nm", {"-S", GUILANGUAGE_BLINKY}).split('\n')) {
    const QStringList f = line.split(' ', Qt::SkipEmptyParts);
    if (f.size() != 4 || !QString("TtDdBbRr").contains(f[2]))
      continue;
    const uint32_t address = f[0].toUInt(nullptr, 16);
    const uint32_t size = f[1].toUInt(nullptr, 16);
    const auto found = rows.find(f[3]);
    ASSERT_NE(found, rows.end()) << f[3];
    // Thumb functions carry their mode bit in the symbol value.
    const uint32_t value = found->second[0].toUInt(nullptr, 16);
    EXPECT_EQ(f[2].toUpper() == "T" ? value & ~1u : value, address) << f[3];
    EXPECT_EQ(found->second[2], QString::number(size) + ' ') << f[3];
    EXPECT_EQ(found->second[1], QString::asprintf("0x%08x-0x%08x", value, value + size - 1)) << f[3];
    ++compared;
  }
  EXPECT_GE(compared, 12);
  // A linker symbol without size shows no size and its address as range.
  const auto bss = rows.find("_bss_start");
  ASSERT_NE(bss, rows.end());
  EXPECT_EQ(bss->second[2], QString());
  EXPECT_EQ(bss->second[1], QString("0x") + bss->second[0]);
}

TEST_F(SymbolsWindowTest, GroupingFilterAndColumns)
{
  Blinky program;
  auto window = makeWindow(program);
  // By section (the default): main under .text.
  QList<QTreeWidgetItem *> text = window->listView()->findItems(".text", Qt::MatchExactly);
  ASSERT_EQ(text.size(), 1);
  QStringList children;
  for (int i = 0; i < text[0]->childCount(); ++i)
    children << text[0]->child(i)->text(0);
  EXPECT_TRUE(children.contains("main")) << children.join(',').toStdString();
  EXPECT_TRUE(children.contains("uart_write"));
  // By source file: uart.c holds the UART functions, closed.
  window->groupBySourceFile();
  QList<QTreeWidgetItem *> uart = window->listView()->findItems("uart.c", Qt::MatchExactly);
  ASSERT_EQ(uart.size(), 1);
  EXPECT_FALSE(uart[0]->isExpanded());
  children.clear();
  for (int i = 0; i < uart[0]->childCount(); ++i)
    children << uart[0]->child(i)->text(0);
  EXPECT_TRUE(children.contains("uart_put")) << children.join(',').toStdString();
  EXPECT_FALSE(children.contains("main"));
  // Cycling four times comes back.
  for (int i = 0; i < 4; ++i)
    window->cycleGroupByType();
  EXPECT_EQ(window->grouping(), SymbolBrowserModel::BySourceFile);
  window->cycleGroupByType();
  EXPECT_EQ(window->grouping(), SymbolBrowserModel::ByType);
  EXPECT_EQ(window->listView()->findItems("Functions", Qt::MatchExactly).size(), 1);
  EXPECT_TRUE(window->action("SymbolBrowserGroupByType")->isChecked());

  // Typing flattens the list; clearing brings the groups back.
  window->searchBox()->lineEdit()->setText("UART_");
  QStringList flat;
  for (int i = 0; i < window->listView()->topLevelItemCount(); ++i) {
    flat << window->listView()->topLevelItem(i)->text(0);
    EXPECT_EQ(window->listView()->topLevelItem(i)->childCount(), 0);
  }
  EXPECT_EQ(flat, (QStringList{"uart_errors", "uart_init", "uart_put", "uart_rx_fifo", "uart_write"}));
  window->searchBox()->lineEdit()->clear();
  EXPECT_EQ(window->listView()->findItems("Functions", Qt::MatchExactly).size(), 1);

  // Fields: none, all.
  window->action("SymbolBrowserNoFields")->trigger();
  EXPECT_EQ(window->columnTitles(), QStringList{"Name"});
  window->action("SymbolBrowserAllFields")->trigger();
  EXPECT_EQ(window->columnTitles(), (QStringList{"Name", "Value", "Range", "Size", "Section", "Type"}));
}

TEST_F(SymbolsWindowTest, GoToDefinitionOpensTheDeclaringLine)
{
  Blinky program;
  auto window = makeWindow(program);
  window->groupByNone();
  QSignalSpy opened(window.get(), &SymbolsWindow::openSource);
  QList<QTreeWidgetItem *> items = window->listView()->findItems("uart_write", Qt::MatchExactly);
  ASSERT_EQ(items.size(), 1);
  window->listView()->setCurrentItem(items[0]);
  QAction *go = window->action("SymbolBrowserGoToDefinition");
  ASSERT_TRUE(go->isEnabled());
  go->trigger();
  ASSERT_EQ(opened.size(), 1);
  EXPECT_TRUE(opened[0][0].toString().endsWith("uart.c")) << opened[0][0].toString();
  // grep -n finds the definition's line.
  const QString grep = run("grep", {"-n", "^int uart_write", GUILANGUAGE_FIXTURES "/uart.c"});
  EXPECT_EQ(opened[0][1].toInt(), grep.section(':', 0, 0).toInt());
  // A section has no source: the command is off.
  window->listView()->setCurrentItem(window->listView()->findItems(".text", Qt::MatchExactly).value(0));
  EXPECT_FALSE(go->isEnabled());
  EXPECT_FALSE(window->action("SymbolBrowserFindInProject")->isEnabled() &&
               window->listView()->currentItem() == nullptr);
}

// The symbol commands carry the symbol to the debugger's windows: memory
// and disassembly at the address and size arm-none-eabi-nm -S gives, a
// watch of the name at its source place, the breakpoint form with the name,
// a search for the name over the project or the solution.
TEST_F(SymbolsWindowTest, SymbolCommandsCarryWhatNmLists)
{
  Blinky program;
  auto window = makeWindow(program);
  window->groupByNone();
  QSignalSpy memory(window.get(), &SymbolsWindow::locateMemoryRequested);
  QSignalSpy disassembly(window.get(), &SymbolsWindow::locateDisassemblyRequested);
  QSignalSpy watch(window.get(), &SymbolsWindow::addToWatchRequested);
  QSignalSpy breakpoint(window.get(), &SymbolsWindow::expressionBreakpointRequested);
  QSignalSpy find(window.get(), &SymbolsWindow::findInFilesRequested);
  int compared = 0;
  for (const QString &line : run("arm-none-eabi-nm", {"-S", GUILANGUAGE_BLINKY}).split('\n')) {
    const QStringList f = line.split(' ', Qt::SkipEmptyParts);
    if (f.size() != 4 || !QString("TtDdBb").contains(f[2]))
      continue;
    SCOPED_TRACE(f[3].toStdString());
    const QList<QTreeWidgetItem *> items = window->listView()->findItems(f[3], Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    window->listView()->setCurrentItem(items[0]);
    for (const char *name : {"SymbolBrowserLocateMemory", "DebugLocateDisassembly", "SymbolBrowserAddToWatch",
                             "SymbolBrowserSetExpressionBreakpoint", "SymbolBrowserFindInProject",
                             "SymbolBrowserFindInSolution"}) {
      QAction *a = window->action(name);
      ASSERT_NE(a, nullptr) << name;
      EXPECT_TRUE(a->isEnabled()) << name;
      a->trigger();
    }
    EXPECT_EQ(window->action("SymbolBrowserLocateMemory")->text(), "Locate Memory \"" + f[3] + "\"");
    ASSERT_EQ(memory.size(), 1);
    EXPECT_EQ(memory[0][0].toUInt(), f[0].toUInt(nullptr, 16));
    EXPECT_EQ(memory[0][1].toUInt(), f[1].toUInt(nullptr, 16));
    ASSERT_EQ(disassembly.size(), 1);
    EXPECT_EQ(disassembly[0][0].toUInt(), f[0].toUInt(nullptr, 16));
    ASSERT_EQ(watch.size(), 1);
    EXPECT_EQ(watch[0][0].toString(), f[3]);
    ASSERT_EQ(breakpoint.size(), 1);
    EXPECT_EQ(breakpoint[0][0].toString(), f[3]);
    ASSERT_EQ(find.size(), 2);
    EXPECT_EQ(find[0], (QList<QVariant>{f[3], int(SymbolsWindow::ProjectScope)}));
    EXPECT_EQ(find[1], (QList<QVariant>{f[3], int(SymbolsWindow::SolutionScope)}));
    for (QSignalSpy *spy : {&memory, &disassembly, &watch, &breakpoint, &find})
      spy->clear();
    ++compared;
  }
  EXPECT_GE(compared, 10);
  // The watch of a function names its defining place, as grep -n finds it.
  window->listView()->setCurrentItem(window->listView()->findItems("uart_write", Qt::MatchExactly).value(0));
  window->action("SymbolBrowserAddToWatch")->trigger();
  ASSERT_EQ(watch.size(), 1);
  EXPECT_TRUE(watch[0][1].toString().endsWith("uart.c")) << watch[0][1].toString();
  const QString grep = run("grep", {"-n", "^int uart_write", GUILANGUAGE_FIXTURES "/uart.c"});
  EXPECT_EQ(watch[0][2].toInt(), grep.section(':', 0, 0).toInt());
  // No symbol chosen: the commands are off and do nothing.
  window->listView()->setCurrentItem(nullptr);
  EXPECT_FALSE(window->action("SymbolBrowserLocateMemory")->isEnabled());
  EXPECT_FALSE(window->action("SymbolBrowserAddToWatch")->isEnabled());
  window->locateMemory();
  window->addToWatch();
  EXPECT_EQ(memory.size(), 0);
  EXPECT_EQ(watch.size(), 1);
}

namespace
{
class NoSaving : public EnvironmentSettings::SaveScheduler
{
public:
  void start(int, std::function<void()>) override {}
};
} // namespace

// The grouping and the fields shown are settings: the window defines them
// with their defaults, writes the user's choices into them, follows their
// changes, and a new window starts as the last one was left.
TEST_F(SymbolsWindowTest, GroupingAndFieldsAreSettings)
{
  QTemporaryDir root;
  const QString before = EnvironmentSettings::rootUserDirectory();
  EnvironmentSettings::setRootUserDirectory(root.path());
  {
    EnvironmentSettings settings(new NoSaving);
    settings.setSaveEnabled(false);
    settings.defineSettings();
    Blinky program;
    {
      auto window = makeWindow(program);
      ASSERT_NE(settings.findPropertyValue("Environment/Symbol Browser/Grouping"), nullptr);
      EXPECT_EQ(settings.findPropertyValue("Environment/Symbol Browser/Grouping")->propertyValue(), "Group By Section");
      EXPECT_EQ(window->columnTitles(), (QStringList{"Name", "Range", "Size"}));
      window->action("SymbolBrowserGroupByType")->trigger();
      EXPECT_EQ(settings.findPropertyValue("Environment/Symbol Browser/Grouping")->propertyValue(), "Group By Type");
      window->action("SymbolBrowserValueColumn")->trigger();
      EXPECT_EQ(settings.findPropertyValue("Environment/Symbol Browser/Display Value")->propertyValue(), "Show");
      EXPECT_EQ(window->columnTitles(), (QStringList{"Name", "Value", "Range", "Size"}));
      // Changed elsewhere (the environment options): the window follows.
      settings.findPropertyValue("Environment/Symbol Browser/Display Data Type")->setPropertyValue("Show");
      EXPECT_EQ(window->columnTitles(), (QStringList{"Name", "Value", "Range", "Size", "Type"}));
      settings.findPropertyValue("Environment/Symbol Browser/Grouping")->setPropertyValue("Sort Alphabetically");
      EXPECT_EQ(window->grouping(), int(SymbolBrowserModel::Alphabetical));
    }
    auto again = makeWindow(program);
    EXPECT_EQ(again->grouping(), int(SymbolBrowserModel::Alphabetical));
    EXPECT_EQ(again->columnTitles(), (QStringList{"Name", "Value", "Range", "Size", "Type"}));
  }
  EnvironmentSettings::setRootUserDirectory(before);
}

// Export as Text gives the list as shown: sorted by name, each row's value,
// range and size as arm-none-eabi-nm -S gives them.
TEST_F(SymbolsWindowTest, ExportAsTextListsWhatNmLists)
{
  Blinky program;
  auto window = makeWindow(program);
  window->groupByNone();
  window->setFieldShown(SymbolsWindow::ValueField, true);
  QStringList exported;
  QObject::connect(window.get(), &SymbolsWindow::exportText, window.get(),
                   [&exported](const QString &text) { exported = text.split('\n', Qt::SkipEmptyParts); });
  window->action("SymbolBrowserExportAsText")->trigger();
  ASSERT_FALSE(exported.isEmpty());
  EXPECT_EQ(exported.first(), "Name\tValue\tRange\tSize");
  std::map<QString, QStringList> rows;
  for (const QString &line : exported.mid(1))
    rows[line.section('\t', 0, 0)] = line.split('\t').mid(1);
  int compared = 0;
  for (const QString &line : run("arm-none-eabi-nm", {"-S", GUILANGUAGE_BLINKY}).split('\n')) {
    const QStringList f = line.split(' ', Qt::SkipEmptyParts);
    if (f.size() != 4 || !QString("TtDdBb").contains(f[2]))
      continue;
    SCOPED_TRACE(f[3].toStdString());
    ASSERT_TRUE(rows.count(f[3]));
    const QStringList &columns = rows[f[3]];
    ASSERT_EQ(columns.size(), 3);
    const uint32_t value = columns[0].toUInt(nullptr, 16);
    EXPECT_EQ(f[2].toUpper() == "T" ? value & ~1u : value, f[0].toUInt(nullptr, 16));
    EXPECT_EQ(columns[2].toUInt(), f[1].toUInt(nullptr, 16));
    ++compared;
  }
  EXPECT_GE(compared, 10);
  // Sorted by name, as the list shows it.
  QStringList names;
  for (const QString &line : exported.mid(1))
    names << line.section('\t', 0, 0);
  QStringList sorted = names;
  std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  EXPECT_EQ(names, sorted);
}

TEST_F(SymbolsWindowTest, NoProgramShowsNoSymbols)
{
  SymbolsWindow window;
  window.update();
  EXPECT_EQ(window.listView()->topLevelItemCount(), 0);
  EXPECT_EQ(window.listView()->emptyText(), QString("No symbols"));
}

TEST_F(SymbolsWindowTest, Picture)
{
  Blinky program;
  auto window = makeWindow(program);
  window->resize(470, 520);
  window->setFieldShown(SymbolsWindow::SectionField, true);
  window->show();
  window->update();
  QTreeWidgetItem *text = window->listView()->findItems(".text", Qt::MatchExactly).value(0);
  ASSERT_NE(text, nullptr);
  window->listView()->setCurrentItem(text->child(2));
  ASSERT_TRUE(window->grab().save(screensDirectory() + "/symbol-browser.png"));
  window->groupByType();
  window->searchBox()->lineEdit()->setText("uart");
  ASSERT_TRUE(window->grab().save(screensDirectory() + "/symbol-browser-filtered.png"));
}

namespace
{
using Rows = QList<QPair<QString, QString>>;

QString rowsText(const Rows &rows)
{
  QStringList lines;
  for (const auto &r : rows)
    lines << r.first + " = " + r.second;
  return lines.join("; ");
}
} // namespace

// The Properties dialog of each function, variable and absolute label
// shows the name, section, address range and size arm-none-eabi-readelf -s
// lists, and the source file arm-none-eabi-nm -l names.
TEST_F(SymbolsWindowTest, PropertiesShowWhatReadelfLists)
{
  Blinky program;
  auto window = makeWindow(program);
  window->groupByNone();
  // Section names by index.
  std::map<QString, QString> sections;
  const QRegularExpression header(QStringLiteral(R"(^\s*\[\s*(\d+)\]\s+(\S+))"));
  for (const QString &line : run("arm-none-eabi-readelf", {"-S", "-W", GUILANGUAGE_BLINKY}).split('\n')) {
    const QRegularExpressionMatch m = header.match(line);
    if (m.hasMatch())
      sections[m.captured(1)] = m.captured(2);
  }
  ASSERT_EQ(sections["2"], ".text");
  // Source files by symbol: nm's "file:line" with the line number taken off
  // the end, since the file's directory may hold ':'.
  std::map<QString, QString> files;
  const QRegularExpression lineNumber(QStringLiteral(R"(:\d+( \(discriminator \d+\))?$)"));
  for (const QString &line : run("arm-none-eabi-nm", {"-l", GUILANGUAGE_BLINKY}).split('\n')) {
    const QStringList parts = line.split('\t');
    if (parts.size() == 2)
      files[parts[0].section(' ', -1)] = QString(parts[1]).remove(lineNumber);
  }
  ASSERT_FALSE(files.empty());

  int functions = 0, variables = 0, labels = 0, placed = 0;
  for (const QString &line : run("arm-none-eabi-readelf", {"-s", "-W", GUILANGUAGE_BLINKY}).split('\n')) {
    const QStringList f = line.split(' ', Qt::SkipEmptyParts);
    if (f.size() != 8 || !f[0].endsWith(':'))
      continue;
    const QString type = f[3], ndx = f[6], name = f[7];
    const bool function = type == "FUNC", variable = type == "OBJECT", absolute = ndx == "ABS" && type == "NOTYPE";
    if (!function && !variable && !absolute)
      continue;
    const uint32_t value = f[1].toUInt(nullptr, 16);
    const uint32_t size = f[2].toUInt();
    QList<QTreeWidgetItem *> items = window->listView()->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << name.toStdString();
    window->listView()->setCurrentItem(items[0]);
    const Rows rows = window->propertyRows();
    Rows expected{{"(Name)", name}};
    const QString prefix = function ? "Code " : "Data ";
    // An absolute symbol without a type is an equate: a value, not a place
    // in a section.
    if (absolute) {
      expected.append({"Value", f[1].toLower()});
    } else {
      expected.append({"Section", sections[ndx]});
      if (size)
        expected.append({prefix + "Range", QString::asprintf("0x%08x-0x%08x", value, value + size - 1)});
      else
        expected.append({prefix + "Address", QString::asprintf("0x%08x", value)});
    }
    ++(function ? functions : variable ? variables : labels);
    // Then the file nm names, the size readelf gives, and the data type
    // (which readelf does not know).
    ASSERT_EQ(rows.size(), expected.size() + 3) << name.toStdString() << ": " << rowsText(rows).toStdString();
    for (int i = 0; i < expected.size(); ++i)
      EXPECT_EQ(rows[i], expected[i]) << name.toStdString() << ": " << rowsText(rows).toStdString();
    EXPECT_EQ(rows[expected.size()].first, QString("File Name"));
    if (files.count(name)) {
      EXPECT_EQ(QFileInfo(rows[expected.size()].second).canonicalFilePath(), QFileInfo(files[name]).canonicalFilePath())
          << name.toStdString();
      ++placed;
    }
    EXPECT_EQ(rows[expected.size() + 1],
              (QPair<QString, QString>(prefix + "Size", size ? QString::number(size) : QString())))
        << name.toStdString() << ": " << rowsText(rows).toStdString();
    EXPECT_EQ(rows.last().first, QString("Type"));
  }
  EXPECT_GE(functions, 6);
  EXPECT_GE(variables, 2);
  EXPECT_GE(labels, 1);
  EXPECT_GE(placed, 6);

  // A section lists no source file; nothing is current: no rows.
  window->listView()->setCurrentItem(window->listView()->findItems(".text", Qt::MatchExactly).value(0));
  const Rows section = window->propertyRows();
  ASSERT_FALSE(section.isEmpty());
  EXPECT_EQ(section[0], (QPair<QString, QString>("(Name)", ".text")));
  for (const auto &r : section)
    EXPECT_NE(r.first, QString("File Name"));
  window->listView()->setCurrentItem(nullptr);
  EXPECT_TRUE(window->propertyRows().isEmpty());
  EXPECT_FALSE(window->action("SymbolBrowserProperties")->isEnabled());

  // The dialog from the context menu's command: its caption names the
  // symbol, its page lists the rows.
  window->listView()->setCurrentItem(window->listView()->findItems("uart_write", Qt::MatchExactly).value(0));
  QAction *properties = window->action("SymbolBrowserProperties");
  ASSERT_TRUE(properties && properties->isEnabled());
  EXPECT_TRUE(window->listView()->actions().contains(properties));
  QString title;
  QStringList pages;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto *dialog = qobject_cast<SimplePropertiesDialog *>(QApplication::activeModalWidget())) {
      closer.stop();
      title = dialog->windowTitle();
      pages = dialog->pageNames();
      dialog->resize(520, 400);
      EXPECT_TRUE(dialog->grab().save(screensDirectory() + "/symbol-properties.png"));
      dialog->reject();
    }
  });
  closer.start(0);
  properties->trigger();
  closer.stop();
  EXPECT_EQ(title, QString("Symbol Properties [uart_write]"));
  EXPECT_EQ(pages, QStringList{"All"});
}
