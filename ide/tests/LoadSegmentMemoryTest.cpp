// The memory a built program fills, as the build transcript's Memory Usage
// row and the Memory Usage window show it, against the executable's
// program headers as readelf -l lists them: a loaded segment's file bytes
// lie at its physical address (the initial values of data in FLASH) and
// its memory bytes at its virtual address (the data and zeroed data in
// RAM). The example's project with its board's memory map and a project
// made by File > New Project from the installation's template are built
// and compared.
#include "BuildLog.h"
#include "FileSelectorComboBox.h"
#include "GUIBuilder.h"
#include "IdeTestFixture.h"
#include "MemorySummary.h"
#include "MemoryUsageWindow.h"
#include "MeterListViewItem.h"
#include "NewProjectDialog.h"
#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "ProjectWindow.h"
#include "TolmLineEdit.h"
#include "TolmWindow.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct Range
{
  quint64 start = 0, size = 0;
};

// Every LOAD entry of readelf -lW: its file bytes at its physical address
// and its memory bytes at its virtual address.
QList<Range> loadedRanges(const QString &elf, QString &listing, QList<Range> *running = nullptr)
{
  listing = toolOutput("arm-none-eabi-readelf", {"-lW", elf});
  QList<Range> ranges;
  for (const QString &line : listing.split('\n')) {
    const QStringList w = line.simplified().split(' ');
    // Type Offset VirtAddr PhysAddr FileSiz MemSiz Flg Align
    if (w.size() < 6 || w[0] != QLatin1String("LOAD"))
      continue;
    bool ok[4] = {};
    const quint64 virt = w[2].toULongLong(&ok[0], 16), phys = w[3].toULongLong(&ok[1], 16);
    const quint64 fileSize = w[4].toULongLong(&ok[2], 16), memorySize = w[5].toULongLong(&ok[3], 16);
    if (!ok[0] || !ok[1] || !ok[2] || !ok[3])
      continue;
    if (fileSize)
      ranges << Range{phys, fileSize};
    if (memorySize)
      ranges << Range{virt, memorySize};
    if (memorySize && running)
      *running << Range{virt, memorySize};
  }
  return ranges;
}

// The bytes of [start, start + size) that some range covers, each byte
// once.
quint64 coveredWithin(QList<Range> ranges, quint64 start, quint64 size)
{
  const quint64 end = start + size;
  QList<Range> clipped;
  for (const Range &r : ranges) {
    const quint64 s = qMax(r.start, start), e = qMin(r.start + r.size, end);
    if (s < e)
      clipped << Range{s, e - s};
  }
  std::sort(clipped.begin(), clipped.end(), [](const Range &a, const Range &b) { return a.start < b.start; });
  quint64 total = 0, reached = start;
  for (const Range &r : clipped) {
    const quint64 s = qMax(r.start, reached), e = r.start + r.size;
    if (e > s) {
      total += e - s;
      reached = e;
    }
  }
  return total;
}

const char kTemplates[] = MORVALEN_INSTALL_TREE "/targets/project_templates.xml";

class LoadSegmentMemory : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde(recordingAnswerer(boxes_, "|", [] { return int(TolmDialog::Yes); })));
    makeWindow();
    window_->setPerspective("Standard");
    window_->resize(1280, 800);
    sample_ = root_.filePath("my example");
    ASSERT_EQ(QProcess::execute("cp", {"-r", QStringLiteral(MORVALEN_INSTALL_TREE "/samples/hello"), sample_}), 0);
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
    ASSERT_TRUE(window_->openSolution(sample_ + "/hello.kqp"));
    ps_ = ProjectSystem::instance();
    ASSERT_NE(ps_, nullptr);
    ps_->setLocalValue(ProjectSystem::findProject(ps_->solution(), "hello"), "build_toolchain_directory", "Common",
                       MORVALEN_INSTALL_TREE "/gcc/arm-none-eabi/bin");
  }
  void TearDown() override { tearDownIde(); }

  // File > New Project: a new solution of the installation's Cortex-M
  // program template, made active in its Debug configuration.
  bool newTemplateProject(const QString &name)
  {
    const QString description = toolOutput(
      "xmllint", {"--xpath", "string(//project[@template_name='Cortex_M_Executable']/@description)", kTemplates});
    ProjectWindow::setDialogRunner([&](QDialog *shown) {
      auto *dialog = qobject_cast<NewProjectDialog *>(shown);
      if (!dialog)
        return int(QDialog::Rejected);
      if (dialog->currentPage() == dialog->wherePage() && dialog->newSolutionButton())
        QTest::mouseClick(dialog->newSolutionButton(), Qt::LeftButton);
      if (!dialog->selectTemplate(description))
        return int(QDialog::Rejected);
      dialog->nameEdit()->setText(name);
      dialog->locationBox()->setText(root_.filePath(name));
      dialog->next();
      dialog->accept();
      return dialog->result();
    });
    trigger("FileNewProject");
    ProjectWindow::setDialogRunner(nullptr);
    ProjectElement *project = ProjectSystem::findProject(ps_->solution(), name);
    if (!project)
      return false;
    window_->setActiveProject(project);
    window_->setBuildConfiguration("Debug");
    ps_->setLocalValue(project, "build_toolchain_directory", "Common", MORVALEN_INSTALL_TREE "/gcc/arm-none-eabi/bin");
    return true;
  }

  ProjectSystem *ps_ = nullptr;
  QStringList boxes_;
  QString sample_;
};

TEST_F(LoadSegmentMemory, UsageOfEachMemoryIsWhatTheProgramHeadersLoadThere)
{
  const struct
  {
    const char *what, *project, *configuration;
    bool fromTemplate;
    // Some data has initial values, copied from FLASH at start-up (its
    // header's physical address is not its virtual one); optimised, the
    // example's program has none.
    bool copiesData;
  } cases[] = {
    {"the example's project, Debug", "hello", "Debug", false, true},
    {"the example's project, Release", "hello", "Release", false, false},
    {"a new project from the template", "Blinky", "Debug", true, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.fromTemplate) {
      ASSERT_TRUE(newTemplateProject(c.project)) << boxes_.join("; ").toStdString();
    } else {
      window_->setActiveProjectName(c.project);
      window_->setBuildConfiguration(c.configuration);
    }
    ASSERT_TRUE(window_->build(7, true, false)) << boxes_.join("; ").toStdString();
    const QString elf = ps_->outputFileName(window_->activeProject(), c.configuration, true);
    ASSERT_TRUE(QFileInfo::exists(elf)) << elf.toStdString();
    QString listing;
    QList<Range> running;
    const QList<Range> loaded = loadedRanges(elf, listing, &running);
    ASSERT_FALSE(loaded.isEmpty()) << listing.toStdString();

    // The transcript's summary row: FLASH and RAM, each as full as the
    // program headers fill its range.
    const QList<BuildLogItem *> rows = window_->buildLog()->topLevelItems();
    ASSERT_FALSE(rows.isEmpty());
    auto *summary = dynamic_cast<MemorySummaryListViewItem *>(rows.last());
    ASSERT_NE(summary, nullptr) << rows.last()->message().toStdString();
    QMap<QString, quint64> expected;
    for (const auto &entry : summary->entries()) {
      const quint64 used = coveredWithin(loaded, entry.start, entry.capacity);
      expected.insert(entry.name, used);
      EXPECT_EQ(entry.used, used) << entry.name.toStdString() << "\n" << listing.toStdString();
    }
    ASSERT_TRUE(expected.contains("FLASH") && expected.contains("RAM")) << QStringList(expected.keys()).join(",").toStdString();
    // The initial values of data count in FLASH: more there than the
    // segments that run from it hold.
    quint64 flashStart = 0, flashSize = 0;
    for (const auto &entry : summary->entries())
      if (entry.name == "FLASH") {
        flashStart = entry.start;
        flashSize = entry.capacity;
      }
    const quint64 runFromFlash = coveredWithin(running, flashStart, flashSize);
    if (c.copiesData)
      EXPECT_GT(expected.value("FLASH"), runFromFlash) << listing.toStdString();
    else
      EXPECT_EQ(expected.value("FLASH"), runFromFlash) << listing.toStdString();
    EXPECT_GT(expected.value("RAM"), 0u);

    // The window: each memory's free bytes are its size less what is
    // loaded into it.
    auto *memory = qobject_cast<MemoryUsageWindow *>(GUIBuilder::findObject("$ide_memory_usage_window"));
    ASSERT_NE(memory, nullptr);
    memory->showWindow();
    QCoreApplication::processEvents();
    memory->fill();
    for (const char *name : {"FLASH", "RAM"}) {
      MeterListViewItem *row = nullptr;
      for (int i = 0; i < memory->listView()->topLevelItemCount(); ++i)
        if (static_cast<MeterListViewItem *>(memory->listView()->topLevelItem(i))->name() == name)
          row = static_cast<MeterListViewItem *>(memory->listView()->topLevelItem(i));
      ASSERT_NE(row, nullptr) << name;
      quint64 capacity = 0;
      for (const auto &entry : summary->entries())
        if (entry.name == name)
          capacity = entry.capacity;
      const QString usage = row->usageText();
      EXPECT_EQ(usage, MemoryUsageWindow::sizeText(capacity - expected.value(name)) + " free of " +
                         MemoryUsageWindow::sizeText(capacity))
        << name;
    }
  }
}

} // namespace
