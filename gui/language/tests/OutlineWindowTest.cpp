#include "OutlineWindow.h"

#include "CodeEdit.h"
#include "CodeEditDocument.h"
#include "DatasheetPane.h"
#include "DocGen.h"
#include "EnvironmentOptionTexts.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "GuiTestSupport.h"
#include "TolmListView.h"
#include "TolmListViewItem.h"

#include <QAction>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace
{
const QString kFixtures = QStringLiteral(GUILANGUAGE_FIXTURES);

QStringList shown(const OutlineWindow &window)
{
  QStringList rows;
  for (QTreeWidgetItemIterator it(window.listView()); *it; ++it) {
    int depth = 0;
    for (QTreeWidgetItem *p = (*it)->parent(); p; p = p->parent())
      ++depth;
    rows << QString(depth * 2, ' ') + (*it)->text(0);
  }
  return rows;
}

QStringList modelRows(const OutlineModel &model)
{
  QStringList rows;
  for (const OutlineModel::Row *row : model.allRows()) {
    int depth = 0;
    for (const OutlineModel::Row *p = row->parent; p; p = p->parent)
      ++depth;
    rows << QString(depth * 2, ' ') + row->text();
  }
  return rows;
}

struct Editing
{
  CodeEdit editor;
  OutlineWindow window;
  explicit Editing(const QString &file)
  {
    EXPECT_TRUE(editor.load(Path(file))) << file;
    window.show();
    window.setEditor(&editor);
  }
};
} // namespace

class OutlineWindowTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The other tests of this program may have made the application.
    if (!QCoreApplication::instance())
      testApplication();
  }
};

// The window lists the rows its model reads from the editor's text, and a
// click takes the editor to the row's line with its name selected.
TEST_F(OutlineWindowTest, RowsAndClickNavigates)
{
  Editing e(kFixtures + "/uart.c");
  OutlineModel reference;
  reference.build("uart.c", e.editor.text());
  EXPECT_EQ(shown(e.window), modelRows(reference));
  ASSERT_FALSE(e.window.model().rows().empty());

  QList<QTreeWidgetItem *> put = e.window.listView()->findItems("uart_put (char c)", Qt::MatchExactly);
  ASSERT_EQ(put.size(), 1);
  QSignalSpy navigated(&e.window, &OutlineWindow::navigated);
  e.window.itemPressed(put[0], 0);
  const int line = e.editor.text().left(e.editor.text().indexOf("int uart_put")).count('\n');
  EXPECT_EQ(e.editor.document()->caret().line, line);
  EXPECT_EQ(e.editor.document()->selectedText(), QString("uart_put"));
  ASSERT_EQ(navigated.size(), 1);
  EXPECT_EQ(navigated[0][0].toInt(), line + 1);

  // The editor's caret highlights the row covering it.
  e.editor.document()->setCaret(line + 3, 0);
  e.window.syncStructure();
  ASSERT_NE(e.window.caretItem(), nullptr);
  EXPECT_EQ(e.window.caretItem()->text(0), QString("uart_put (char c)"));
  EXPECT_TRUE(static_cast<TolmListViewItem *>(e.window.caretItem())->cellFont(0).bold());
}

// Typed text changes the outline once the edit is done.
TEST_F(OutlineWindowTest, FollowsEditsAsTyped)
{
  Editing e(kFixtures + "/uart.c");
  const int before = shown(e.window).size();
  e.editor.document()->setCaret(e.editor.lines().size() - 1, 0);
  e.editor.setFocus();
  QTest::keyClick(&e.editor, Qt::Key_Return);
  QTest::keyClicks(&e.editor, "int uart_ready(void);");
  QStringList rows = shown(e.window);
  EXPECT_TRUE(rows.contains("uart_ready (void)")) << rows.join('\n').toStdString();
  EXPECT_EQ(rows.size(), before + 1);
}

// Hidden, the window forgets its editor; the same editor again changes
// nothing; refresh rebuilds.
TEST_F(OutlineWindowTest, HiddenWindowAndRefresh)
{
  Editing e(kFixtures + "/uart.c");
  e.window.hide();
  e.window.setEditor(&e.editor);
  EXPECT_EQ(e.window.editor(), nullptr);
  EXPECT_EQ(e.window.listView()->topLevelItemCount(), 0);
  e.window.show();
  e.window.setEditor(&e.editor);
  const int rows = e.window.listView()->topLevelItemCount();
  EXPECT_GT(rows, 0);
  e.window.setEditor(&e.editor);
  EXPECT_EQ(e.window.listView()->topLevelItemCount(), rows);
  e.window.refreshAction()->trigger();
  EXPECT_EQ(e.window.listView()->topLevelItemCount(), rows);
  e.window.previewAction()->trigger();
  EXPECT_EQ(e.window.stack()->currentWidget(), e.window.helpView());
  e.window.structureAction()->trigger();
  EXPECT_EQ(e.window.stack()->currentWidget(), e.window.listView());
}

namespace
{
class NoSaving : public EnvironmentSettings::SaveScheduler
{
public:
  void start(int, std::function<void()>) override {}
};
} // namespace

// The grouping settings shape the rows, and a change of one rebuilds the
// outline at once; the preview shows the source's documentation comments;
// with the refresh mode "On Save" a save rebuilds the outline.
TEST_F(OutlineWindowTest, SettingsPreviewAndSaves)
{
  QTemporaryDir root;
  const QString before = EnvironmentSettings::rootUserDirectory();
  EnvironmentSettings::setRootUserDirectory(root.path());
  // The option texts the GUI builder installs: choices and defaults.
  EnvironmentOptionTexts texts;
  StringProvider *previous = StringProvider::install(&texts);
  {
    EnvironmentSettings settings(new NoSaving);
    settings.setSaveEnabled(false);
    settings.defineSettings();
    const QString file = root.filePath("led.c");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#define LED_PIN 13\n#define LED_PORT 2\nint ticks;\nint period;\n"
            "/*! \\brief Turns the LED on.\n\\synopsis\n\\description\nSets the pin high. */\nvoid led_on(void);\n");
    f.close();
    Editing e(file);
    struct Step
    {
      const char *setting; // set to value before the rows are read; null: none
      const char *value;
      QStringList rows;
    };
    const Step steps[] = {
        // The defaults: defines grouped, top-level items not.
        {nullptr, nullptr, {"#defines", "  #define LED_PIN 13", "  #define LED_PORT 2", "ticks", "period", "led_on (void)"}},
        {"Windows/Outline/Group Defines", "No", {"#define LED_PIN 13", "#define LED_PORT 2", "ticks", "period", "led_on (void)"}},
        {"Windows/Outline/Group Top Level Items", "Yes",
         {"#define LED_PIN 13", "#define LED_PORT 2", "File scope variables", "  ticks", "  period", "led_on (void)"}},
    };
    for (const Step &step : steps) {
      if (step.setting)
        settings.option(step.setting)->setPropertyValue(step.value);
      EXPECT_EQ(shown(e.window).join('|').toStdString(), step.rows.join('|').toStdString())
          << (step.setting ? step.setting : "defaults");
    }
    EXPECT_TRUE(e.window.helpView()->toPlainText().contains("Sets the pin high.")) << e.window.helpView()->toPlainText().toStdString();
    EXPECT_TRUE(e.window.helpView()->toPlainText().contains("void led_on(void);"));

    // Saved with the refresh mode at "On Save": the new text's rows.
    e.editor.setText("int saved_variable;\n");
    settings.option("Windows/Outline/Preview Refresh Mode")->setPropertyValue("Automatic");
    e.window.editorSaved(&e.editor);
    EXPECT_FALSE(shown(e.window).contains("saved_variable"));
    settings.option("Windows/Outline/Preview Refresh Mode")->setPropertyValue("On Save");
    CodeEdit other;
    e.window.editorSaved(&other);
    EXPECT_FALSE(shown(e.window).contains("saved_variable"));
    e.window.editorSaved(&e.editor);
    EXPECT_EQ(shown(e.window).join('|').toStdString(), "saved_variable");
    // Saving the editor's file is what calls it.
    e.editor.setText("int after_save;\n");
    ASSERT_TRUE(e.editor.save());
    EXPECT_EQ(shown(e.window).join('|').toStdString(), "after_save");
  }
  StringProvider::install(previous);
  EnvironmentSettings::setRootUserDirectory(before);
}

// A memory map previews as the register datasheet: one block per register
// in document order, each register row placed at its block, and the caret
// on a register scrolls the datasheet to it.  Another XML file previews in
// the help view.
TEST_F(OutlineWindowTest, MemoryMapDatasheet)
{
  Editing e(kFixtures + "/board.xml");
  EXPECT_EQ(e.window.previewPage(), static_cast<QWidget *>(e.window.datasheetView()));
  e.window.previewAction()->trigger();
  EXPECT_EQ(e.window.stack()->currentWidget(), static_cast<QWidget *>(e.window.datasheetView()));
  QStringList registers;
  for (const OutlineModel::Row *row : e.window.model().allRows())
    if (row->kind == OutlineModel::XmlElement && row->label == "Register")
      registers << row->mapName;
  EXPECT_EQ(registers, QStringList({"SR", "DR"}));
  const auto &layout = e.window.registerLayout();
  ASSERT_EQ(layout.size(), 2u);
  EXPECT_EQ(layout[0].name, "SR");
  EXPECT_EQ(layout[1].name, "DR");
  EXPECT_EQ(layout[0].y, 10);
  EXPECT_GT(layout[1].y, layout[0].y + layout[0].rowHeight);
  EXPECT_EQ(layout[0].labels[7], "TXE");
  EXPECT_EQ(layout[1].spans[0], 9);
  for (const auto &r : layout)
    EXPECT_EQ(r.row->datasheetOffset, r.y);
  EXPECT_GE(e.window.datasheetView()->contentsHeight(), layout.back().y + layout.back().rowHeight - 1 + 40);

  // The caret on the second register's field row: the datasheet scrolls to
  // its block (as far as the content allows).
  e.window.datasheetView()->resize(300, 60);
  const int fieldLine = e.editor.lines().indexOf(QRegularExpression(".*BitField name=\"DR\".*"));
  ASSERT_GT(fieldLine, 0);
  e.editor.document()->setCaret(fieldLine, 0);
  e.window.syncStructure();
  QScrollBar *bar = e.window.datasheetView()->verticalScrollBar();
  EXPECT_EQ(bar->value(), qMin(bar->maximum(), layout[1].y - 10));

  // A plain XML document: no datasheet.
  QTemporaryDir dir;
  QFile plain(dir.filePath("notes.xml"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.write("<notes><Register name=\"R\" size=\"4\"/></notes>");
  plain.close();
  Editing other(plain.fileName());
  EXPECT_EQ(other.window.previewPage(), static_cast<QWidget *>(other.window.helpView()));
  EXPECT_TRUE(other.window.registerLayout().empty());
}

TEST_F(OutlineWindowTest, XmlElementTree)
{
  Editing e(kFixtures + "/board.xml");
  const QStringList rows = shown(e.window);
  ASSERT_FALSE(rows.isEmpty());
  EXPECT_EQ(rows.first(), QString("Root"));
  EXPECT_TRUE(rows.contains("  name=STM32F103RB")) << rows.join('\n').toStdString();
  EXPECT_TRUE(rows.contains("  RegisterGroup name=\"USART1\" start=\"0x40013800\"")) << rows.join('\n').toStdString();
}

// A DocGen document: the outline holds its pages and sections at their
// lines, and the preview shows the rendered page.
TEST_F(OutlineWindowTest, DocGenBookPreview)
{
  Editing e(QStringLiteral(DOCGEN_BOOK "/bsp_uart.dg"));
  const QStringList rows = shown(e.window);
  ASSERT_FALSE(rows.isEmpty());
  const QStringList lines = e.editor.lines();
  int titleLine = -1;
  for (int i = 0; i < lines.size() && titleLine < 0; ++i)
    if (lines[i].startsWith("\\title"))
      titleLine = i;
  ASSERT_GE(titleLine, 0);
  const OutlineModel::Row *page = e.window.model().rows().front().get();
  EXPECT_EQ(page->line, titleLine);
  EXPECT_EQ(page->label, lines[titleLine].mid(7).simplified());
  EXPECT_TRUE(e.window.helpView()->toPlainText().contains(page->label));
  // Every section row stands on its "\\section" line.
  for (const OutlineModel::Row *row : e.window.model().allRows())
    if (row->kind == DocGen::OutlineSection && row->line >= 0)
      EXPECT_TRUE(lines[row->line].contains(row->label)) << row->label.toStdString();
}

TEST_F(OutlineWindowTest, Pictures)
{
  struct Shot
  {
    QString file;
    int caretLine;
    const char *picture;
  };
  const Shot shots[] = {
    {kFixtures + "/main.c", 33, "outline-c.png"},
    {QStringLiteral(LANGUAGE_OUTLINE_FIXTURES "/shapes.hpp"), 35, "outline-cpp.png"},
    {kFixtures + "/board.xml", 8, "outline-xml.png"},
    {QStringLiteral(DOCGEN_BOOK "/bsp_uart.dg"), 12, "outline-docgen.png"},
    {QString(), 0, "outline-datasheet.png"},
    {QStringLiteral(DOCGEN_BOOK "/uart.h"), 10, "outline-c-preview.png"},
  };
  // The datasheet of a register file converted from SVD.
  QTemporaryDir converted;
  const QString svdMap = converted.filePath("uart.xml");
  {
    QProcess regconv;
    regconv.start(QStringLiteral(GUILANGUAGE_REGCONV),
                  {QStringLiteral(GUILANGUAGE_SOURCE_DIR "/gui/debugger/hardware/tests/programs/uart.svd"), svdMap});
    ASSERT_TRUE(regconv.waitForFinished(60000));
    ASSERT_EQ(regconv.exitCode(), 0);
  }
  for (const Shot &shot : shots) {
    SCOPED_TRACE(shot.picture);
    QWidget frame;
    auto *layout = new QHBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(&frame);
    layout->addWidget(splitter);
    auto *window = new OutlineWindow(splitter);
    auto *editor = new CodeEdit(splitter);
    ASSERT_TRUE(editor->load(Path(shot.file.isEmpty() ? svdMap : shot.file)));
    splitter->addWidget(window);
    splitter->addWidget(editor);
    splitter->setSizes({300, 560});
    frame.resize(860, 560);
    frame.show();
    window->setEditor(editor);
    editor->document()->setCaret(shot.caretLine, 0);
    editor->ensureCaretVisible(true);
    window->syncStructure();
    QCoreApplication::processEvents();
    // Every row shown is whole: its cell holds the icon and the text, a row
    // wider than the pane scrolls sideways.
    TolmListView *list = window->listView();
    QFont bold = list->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    for (QTreeWidgetItemIterator it(list); *it; ++it) {
      bool shown = true;
      for (QTreeWidgetItem *above = (*it)->parent(); above; above = above->parent())
        shown = shown && above->isExpanded();
      if (!shown)
        continue;
      EXPECT_GE(list->visualItemRect(*it).width(), 16 + metrics.horizontalAdvance((*it)->text(0)))
          << (*it)->text(0).toStdString();
      if (list->visualItemRect(*it).left() + 16 + metrics.horizontalAdvance((*it)->text(0)) >
          list->viewport()->width())
        EXPECT_GT(list->horizontalScrollBar()->maximum(), 0) << (*it)->text(0).toStdString();
    }
    ASSERT_TRUE(frame.grab().save(screensDirectory() + "/" + shot.picture));
    if (QString(shot.picture) == "outline-datasheet.png") {
      // Wide enough for the whole datasheet.
      frame.resize(1360, 620);
      splitter->setSizes({1060, 300});
      QCoreApplication::processEvents();
      window->previewAction()->trigger();
      ASSERT_TRUE(frame.grab().save(screensDirectory() + "/outline-datasheet.png"));
    }
    if (QString(shot.picture) == "outline-c-preview.png") {
      // The documentation of the header's declarations.
      window->previewAction()->trigger();
      EXPECT_FALSE(window->helpView()->toPlainText().isEmpty());
      ASSERT_TRUE(frame.grab().save(screensDirectory() + "/outline-c-preview.png"));
    }
    if (QString(shot.picture) == "outline-docgen.png") {
      window->previewAction()->trigger();
      ASSERT_TRUE(frame.grab().save(screensDirectory() + "/docgen-preview.png"));
    }
  }
}
