// The Project Explorer's target commands in the main window, on the example
// solution: the memory layout entries of an executable project, importing
// its memory map, and no memory commands while the program is stopped in a
// debug session on the simulator (which offers no memories to program).
#include "ARMSarnelEnvironmentSettings.h"
#include "GUIBuilder.h"
#include "HException.h"
#include "IdeTestFixture.h"
#include "MemoryMap.h"
#include "ProjectElement.h"
#include "ProjectItem.h"
#include "TolmListViewItem.h"
#include "ProductIdentity.h"
#include "ProjectSystem.h"
#include "SarnelProjectWindow.h"
#include "ProjectWindow.h"
#include "ProjectItem.h"
#include "TolmListViewItem.h"
#include "SystemMacros.h"
#include "TargetInterface.h"
#include "TargetMemoryInterface.h"
#include "TolmProjectTargetInterfaceHelperFunctions.h"
#include "TolmCodeEdit.h"
#include "TolmMessageBox.h"
#include "TolmWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTreeWidgetItemIterator>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class DebugProjectExplorer : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde(recordingAnswerer(questions, ": ", [this] { return answer; })));
    makeWindow();
    explorer_ = qobject_cast<SarnelProjectWindow *>(ProjectWindow::instance());
    ASSERT_NE(explorer_, nullptr) << "the main window's Project Explorer has no target commands";
  }

  void TearDown() override { tearDownIde(); }

  // A copy of the example solution, the solution file edited first.
  void open(const char *project, const char *configuration, const QList<QPair<QString, QString>> &edits = {})
  {
    ASSERT_NO_FATAL_FAILURE(copySample(MORVALEN_INSTALL_TREE "/samples/hello"));
    if (!edits.isEmpty()) {
      QFile file(sample_ + "/hello.kqp");
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      QString text = QString::fromUtf8(file.readAll());
      for (const auto &edit : edits)
        text.replace(edit.first, edit.second);
      file.close();
      ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(text.toUtf8());
    }
    activate("hello.kqp", project, configuration);
  }

  // The context menu of a node's row: its entries' texts, a section as "#Title".
  QStringList menuOf(ProjectElement *node)
  {
    ProjectItem *item = explorer_->itemOf(node);
    EXPECT_NE(item, nullptr);
    if (!item)
      return {};
    menu_ = std::make_unique<QMenu>();
    explorer_->fillContextMenu(*menu_, item);
    QStringList texts;
    for (QAction *a : menu_->actions())
      if (a->isSeparator()) {
        if (!a->text().isEmpty())
          texts << "#" + a->text();
      } else {
        texts << a->text().remove('&');
      }
    return texts;
  }

  QAction *entry(const QString &text)
  {
    for (QAction *a : menu_->actions())
      if (!a->isSeparator() && a->text().remove('&') == text)
        return a;
    return nullptr;
  }

  int answer = TolmDialog::No;
  QStringList questions;
  SarnelProjectWindow *explorer_ = nullptr;
  std::unique_ptr<QMenu> menu_;
};

const QStringList layoutEntries{"#Memory Layout", "Edit Memory Map", "Import Memory Map", "Edit Section Placement",
                                "Import Section Placement"};

bool containsInOrder(const QStringList &menu, const QStringList &part)
{
  const int at = menu.indexOf(part.first());
  return at >= 0 && menu.mid(at, part.size()) == part;
}

} // namespace

TEST_F(DebugProjectExplorer, AnExecutableProjectOffersItsMemoryLayoutOthersDoNot)
{
  open("hello", "Debug");
  ASSERT_FALSE(HasFatalFailure());
  window_->setState(TolmWindow::Idle);
  const QStringList menu = menuOf(project_);
  EXPECT_TRUE(containsInOrder(menu, layoutEntries)) << menu.join(" | ").toStdString();
  EXPECT_EQ(QFileInfo(explorer_->memoryMapPath()).fileName(), "memory_map.xml");
  EXPECT_EQ(QFileInfo(explorer_->sectionPlacementPath()).fileName(), "placement.xml");
  // No target is connected: no memory commands.
  for (const QString &text : menu)
    EXPECT_FALSE(text.startsWith("Program ") || text.startsWith("Erase ") || text.startsWith("Verify "))
        << text.toStdString();

  // A folder and a library project get none of these.
  ProjectElement *folder = ProjectSystem::instance()->findNode(project_, "Source Files");
  ASSERT_NE(folder, nullptr);
  EXPECT_FALSE(menuOf(folder).contains("#Memory Layout"));
  ProjectSystem::instance()->setLocalValue(project_, "project_type", "Common", "Library");
  EXPECT_FALSE(menuOf(project_).contains("#Memory Layout"));
  ProjectSystem::instance()->setLocalValue(project_, "project_type", "Common", "Executable");

  // Edit opens the memory map in a text editor.
  menuOf(project_);
  ASSERT_NE(entry("Edit Memory Map"), nullptr);
  entry("Edit Memory Map")->trigger();
  EXPECT_TRUE(QTest::qWaitFor(
      [this] {
        for (TolmCodeEdit *e : window_->findChildren<TolmCodeEdit *>())
          if (QFileInfo(e->windowFilePath()).fileName() == "memory_map.xml" ||
              e->windowTitle().contains("memory_map.xml"))
            return true;
        return false;
      },
      30000))
      << "no editor of memory_map.xml";

  // Built, the project rows show the program's sizes, as the reference
  // tool counts them: with read-only data counted as code (the default),
  // Code is size's text and Data its data and bss.
  window_->show();
  ASSERT_TRUE(window_->build(7, false, false)) << questions.join("; ").toStdString();
  elf_ = ProjectSystem::instance()->outputFileName(project_, "Debug", true);
  const QStringList berkeley = toolOutput("arm-none-eabi-size", {elf_}).split('\n').value(1).simplified().split(' ');
  ASSERT_GE(berkeley.size(), 3) << toolOutput("arm-none-eabi-size", {elf_}).toStdString();
  const qint64 text = berkeley[0].toLongLong(), data = berkeley[1].toLongLong() + berkeley[2].toLongLong();
  ProjectItem *row = explorer_->itemOf(project_);
  ASSERT_NE(row, nullptr);
  const auto shown = [](const QString &cell) { return QString(cell).remove(QRegularExpression("[^0-9]")).toLongLong(); };
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown(row->text(1)) != 0; }, 30000)) << row->text(1).toStdString();
  EXPECT_EQ(shown(row->text(1)), text) << row->text(1).toStdString();
  EXPECT_EQ(shown(row->text(2)), data) << row->text(2).toStdString();
  explorer_->showWindow();
  QTest::qWait(50);
  ProjectListView *tree = explorer_->tree();
  ASSERT_FALSE(tree->isColumnHidden(1));
  QHeaderView *header = tree->header();
  // In the default layout every column is in view beside the others and
  // the tree has nothing to scroll sideways: the names take the width the
  // size columns leave, no gap at the right.
  const auto columnsInView = [&](const char *layout) {
    SCOPED_TRACE(layout);
    const int viewport = tree->viewport()->width();
    for (int c = 0; c < tree->columnCount(); ++c) {
      if (tree->isColumnHidden(c))
        continue;
      EXPECT_GE(header->sectionViewportPosition(c), 0) << "column " << c;
      EXPECT_LE(header->sectionViewportPosition(c) + header->sectionSize(c), viewport)
          << "column " << c << " of " << tree->headerItem()->text(c).toStdString();
    }
    EXPECT_EQ(header->length(), viewport);
    EXPECT_FALSE(tree->horizontalScrollBar()->isVisible());
    EXPECT_EQ(tree->horizontalScrollBar()->maximum(), 0);
  };
  columnsInView("default layout");
  // A size column is as wide as "10,000,000" in its rows' font and 10
  // pixels, so every size shows whole.
  for (int c = 1; c <= 2; ++c) {
    int wanted = header->sectionSizeHint(c);
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
      auto *item = dynamic_cast<TolmListViewItem *>(*it);
      if (item && !item->isHidden() && tree->visualItemRect(item).isValid())
        wanted = std::max(wanted, QFontMetrics(item->cellFont(c)).horizontalAdvance("10,000,000") + 10);
    }
    EXPECT_EQ(tree->columnWidth(c), wanted) << "column " << c;
    EXPECT_GE(tree->columnWidth(c), QFontMetrics(row->cellFont(c)).horizontalAdvance(row->text(c))) << "column " << c;
  }
  // Every shown row's name stays readable: at least its first eight
  // characters and the "..." that ends a shortened name fit beside its icon
  // (4 pixels in, the text 5 after it, the active project in bold).
  const auto nameRoom = [&](TolmListViewItem *item) {
    return tree->visualRect(tree->indexForItem(item, 0)).width() - 4 -
           item->pixmap(0).deviceIndependentSize().toSize().width() - 5;
  };
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    auto *item = dynamic_cast<TolmListViewItem *>(*it);
    if (!item || item->isHidden() || !tree->visualItemRect(item).isValid())
      continue;
    const QFontMetrics metrics(item->cellFont(0));
    const QString name = item->text(0);
    const int needed = metrics.horizontalAdvance(name) <= nameRoom(item)
                           ? metrics.horizontalAdvance(name)
                           : metrics.horizontalAdvance(name.left(8) + "...");
    EXPECT_GE(nameRoom(item), needed) << name.toStdString();
  }
  // With a wider main window the explorer's side of it grows: every name
  // shows whole, and still nothing scrolls sideways.
  const QSize before = window_->size();
  const int narrow = tree->viewport()->width();
  window_->resize(before.width() * 2, before.height());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The explorer has grown and its columns have been fitted to it
        // (the names may have shown whole before already).
        if (tree->viewport()->width() <= narrow || header->length() != tree->viewport()->width())
          return false;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
          auto *item = dynamic_cast<TolmListViewItem *>(*it);
          if (item && !item->isHidden() && tree->visualItemRect(item).isValid() &&
              QFontMetrics(item->cellFont(0)).horizontalAdvance(item->text(0)) > nameRoom(item))
            return false;
        }
        return true;
      },
      30000))
      << "the explorer is " << tree->viewport()->width() << " pixels wide in a window of " << window_->width();
  columnsInView("wide window");
  window_->resize(before);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window_->size() == before; }, 30000));
  QApplication::processEvents();
  explorer_->grab().save(screensDirectory() + "/target-project-explorer.png");
  QDir().mkpath(MORVALEN_BUILD_DIR "/screens/target-project");
  explorer_->grab().save(MORVALEN_BUILD_DIR "/screens/target-project/project-explorer.png");
  // The context menu as it pops up.
  menuOf(project_);
  menu_->adjustSize();
  menu_->grab().save(MORVALEN_BUILD_DIR "/screens/target-project/project-explorer-menu.png");
}

TEST_F(DebugProjectExplorer, ImportingTheMemoryMapAsksBeforeOverwritingAndMakesSystemFiles)
{
  // The solution's "System Files" folder renamed and without the map:
  // importing makes a new one.
  open("hello", "Debug",
       {{"\"System Files\"", "\"Startup Files\""}, {"<file file_name=\"memory_map.xml\" />", ""}});
  ASSERT_FALSE(HasFatalFailure());
  window_->setState(TolmWindow::Idle);
  ProjectSystem *system = ProjectSystem::instance();
  ASSERT_EQ(system->childFolder(project_, "System Files"), nullptr);
  // The map to import lies outside the project.
  const QString outside = root_.filePath("maps/memory_map.xml");
  QDir().mkpath(root_.filePath("maps"));
  ASSERT_TRUE(QFile::rename(sample_ + "/memory_map.xml", outside));
  const QString destination = sample_ + "/memory_map.xml";

  menuOf(project_);
  explorer_->importIntoProject(outside);
  EXPECT_TRUE(questions.isEmpty()) << questions.join("; ").toStdString();
  ASSERT_TRUE(QFileInfo::exists(destination));
  MemoryMap copy;
  EXPECT_TRUE(copy.load(destination, QString(), true)) << "the copy is no memory map";
  ProjectElement *folder = system->childFolder(project_, "System Files");
  ASSERT_NE(folder, nullptr) << "no System Files folder made";
  EXPECT_NE(ProjectSystem::findFileChild(folder, "memory_map.xml"), nullptr);

  // Again: the question, and No leaves the file as it is.
  QFile file(destination);
  ASSERT_TRUE(file.open(QIODevice::Append));
  file.write("<!-- edited -->\n");
  file.close();
  const QByteArray edited = [&] {
    QFile f(destination);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  answer = TolmDialog::No;
  menuOf(project_);
  explorer_->importIntoProject(outside);
  ASSERT_EQ(questions.size(), 1);
  EXPECT_EQ(questions[0], QString::fromUtf8(tolmName()) + ": " + destination +
                              "\n\nThe file already exists.  Do you want to overwrite this file?");
  QFile after(destination);
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  EXPECT_EQ(after.readAll(), edited);
}

TEST_F(DebugProjectExplorer, NoMemoryCommandsWhileStoppedOnTheSimulator)
{
  open("hello_debugio", "DebugIO");
  ASSERT_FALSE(HasFatalFailure());
  answer = TolmDialog::Yes; // build before debugging
  window_->setState(TolmWindow::Idle);
  QAction *start = command("Debug.StartActive");
  ASSERT_NE(start, nullptr);
  start->trigger();
  ASSERT_TRUE(QTest::qWaitFor([this] { return window_->state() == TolmWindow::Stopped; }, 30000))
      << "no stop: " << window_->statusBar()->currentMessage().toStdString();
  ASSERT_TRUE(window_->isTargetConnected());
  const QStringList menu = menuOf(project_);
  for (const QString &text : menu)
    EXPECT_FALSE(text.startsWith("Program ") || text.startsWith("Erase ") || text.startsWith("Verify ") ||
                 text.startsWith("Lock ") || text.startsWith("Unlock "))
        << text.toStdString();
  window_->debugStopClicked();
  EXPECT_TRUE(QTest::qWaitFor([this] { return window_->state() == TolmWindow::Idle; }, 30000));
}

namespace {
// A memory of bytes from address 0.
class ByteMemory : public TargetMemoryInterface
{
public:
  explicit ByteMemory(uint32_t size) : TargetMemoryInterface(false, 4, true), bytes(size, 0xFF) {}
  void writeBytes(unsigned address, unsigned length, const unsigned char *data) override
  {
    if (uint64_t(address) + length > bytes.size())
      throw HException("outside the memory");
    std::copy(data, data + length, bytes.begin() + address);
  }
  bool readBytes(unsigned address, unsigned length, unsigned char *data) override
  {
    if (uint64_t(address) + length > bytes.size())
      return false;
    std::copy(bytes.begin() + address, bytes.begin() + address + length, data);
    return true;
  }
  void erase(unsigned address, unsigned length, unsigned *erasedAddress, unsigned *erasedLength) override
  {
    fillBytes(address, length, 0xFF);
    TargetMemoryInterface::erase(address, length, erasedAddress, erasedLength);
  }
  QByteArray at(uint32_t address, uint32_t length) const
  {
    return QByteArray(reinterpret_cast<const char *>(bytes.data()) + address, int(length));
  }
  std::vector<unsigned char> bytes;
};

// A connected target with that memory as its one memory named "FLASH".
class FlashTarget : public TargetInterface
{
public:
  FlashTarget(TargetInterfaceHelperFunctions *helper, ByteMemory *flash)
      : TargetInterface(0, "Test Target Interface", helper), flash(flash)
  {
  }
  QStringList memoryInterfaceNames() override { return {QStringLiteral("FLASH")}; }
  using TargetInterface::connect;
  void connect(const QString &, bool) override {}
  void disconnect() override {}
  bool isConnected() override { return true; }
  bool isStopped() override { return true; }
  TargetMemoryInterface *flashMemory() override { return flash; }
  TargetMemoryInterface *memory() override { return flash; }
  void reset(bool, bool) override {}
  void go() override {}
  void resumeWith(int, int) override {}
  void step(int, int) override {}
  void stop() override {}
  void prepareToVerify(bool) override {}
  bool eraseAllBeforeDownload() override { return false; }
  ByteMemory *flash;
};

QString output(const QString &program, const QStringList &arguments)
{
  QProcess p;
  p.start(program, arguments);
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

// "Program FLASH" on the example project: it is built, and its executable
// is programmed into the target's flash; .text holds what objcopy extracts
// at the address readelf gives.  "Verify FLASH" then reports no error.
TEST_F(DebugProjectExplorer, ProgramAndVerifyTheExampleIntoATargetsFlash)
{
  open("hello", "Debug");
  ASSERT_FALSE(HasFatalFailure());
  window_->setState(TolmWindow::Idle);
  answer = TolmDialog::Yes; // build when asked
  ByteMemory flash(0x40000);
  FlashTarget target(window_->targetHelper(), &flash);
  SarnelProjectWindow::TargetHost host = explorer_->targetHost();
  host.targetInterface = [&target]() -> TargetInterface * { return &target; };
  explorer_->setTargetHost(host);

  QStringList menu = menuOf(project_);
  EXPECT_TRUE(containsInOrder(menu, {"#FLASH", "Program FLASH", "Erase FLASH", "Verify FLASH", "Lock FLASH",
                                     "Unlock FLASH"}))
      << menu.join(" | ").toStdString();
  // While debugging (the main window not idle) none of them.
  window_->setState(TolmWindow::Stopped);
  EXPECT_FALSE(menuOf(project_).contains("Program FLASH"));
  window_->setState(TolmWindow::Idle);

  menuOf(project_);
  ASSERT_NE(entry("Program FLASH"), nullptr);
  entry("Program FLASH")->trigger();
  EXPECT_EQ(explorer_->chosenItem(), 0x700);
  const QString elf = ProjectSystem::instance()->outputFileName(project_, "Debug", true);
  ASSERT_TRUE(QFileInfo::exists(elf)) << "not built: " << questions.join("; ").toStdString();
  EXPECT_EQ(target.programmingSessionDepth(), 0);

  // The reference: .text by readelf and objcopy.
  uint32_t address = 0, size = 0;
  for (const QString &line : output("arm-none-eabi-readelf", {"-W", "-S", elf}).split('\n')) {
    const QStringList f = line.mid(line.indexOf(']') + 1).split(' ', Qt::SkipEmptyParts);
    if (f.size() > 4 && f[0] == ".text") {
      address = f[2].toUInt(nullptr, 16);
      size = f[4].toUInt(nullptr, 16);
    }
  }
  ASSERT_GT(size, 0u);
  const QString text = root_.filePath("text.bin");
  ASSERT_EQ(QProcess::execute("arm-none-eabi-objcopy", {"-O", "binary", "--only-section=.text", elf, text}), 0);
  QFile file(text);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray reference = file.readAll();
  ASSERT_EQ(uint32_t(reference.size()), size);
  EXPECT_EQ(flash.at(address, size), reference);

  // Verify: the confirmation and nothing else.
  questions.clear();
  menuOf(project_);
  ASSERT_NE(entry("Verify FLASH"), nullptr);
  entry("Verify FLASH")->trigger();
  ASSERT_EQ(questions.size(), 1) << questions.join("; ").toStdString();
  EXPECT_EQ(questions[0], "Target System: Verifier has found no errors.");
}
