// The Standard tool bar's find field, the dividers of the dock sites as
// "Show Contents While Sizing" sets them in Tools > Options, and the
// editor's Options menu entry of "Column Mode Tab", each reached as a user
// reaches it.
#include "IdeTestFixture.h"
#include "OptionsDialogDriver.h"

#include "CodeEditDocument.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "Path.h"
#include "TolmCodeEdit.h"
#include "TolmLineEdit.h"
#include "TolmWindow.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <memory>

#include <gtest/gtest.h>

namespace {

class ToolBarFindAndSizing : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde([](TolmMessageBox &) { return int(TolmDialog::Yes); }));
    makeWindow();
    window_->resize(1400, 900);
    window_->show();
    QApplication::setActiveWindow(window_);
    ASSERT_TRUE(dir_.isValid());
  }
  void TearDown() override { tearDownIde(); }

  TolmCodeEdit *openFile(const QString &name, const QByteArray &text)
  {
    const QString path = dir_.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
      return nullptr;
    file.write(text);
    file.close();
    TolmCodeEdit *code = window_->openTextFile(Path(path));
    if (code) {
      code->setFocus();
      QApplication::processEvents();
    }
    return code;
  }
  bool option(const char *key)
  {
    EnvironmentPropertyValue *value = settings_->option(QLatin1String(key));
    return value && value->toBool();
  }

  QTemporaryDir dir_;
};

// The 1-based numbers of the lines grep finds the word on.
QList<int> grepLines(const QString &word, const QString &path)
{
  QProcess grep;
  grep.start("grep", {"-n", "-F", "-w", word, path});
  grep.waitForFinished(10000);
  QList<int> lines;
  for (const QByteArray &line : grep.readAllStandardOutput().split('\n'))
    if (!line.isEmpty())
      lines << line.left(line.indexOf(':')).toInt();
  return lines;
}

// The entry of the editor's context menu, Options submenu, with the text.
QAction *optionsEntry(QMenu *menu, const QString &text)
{
  for (QAction *action : menu->actions())
    if (action->menu() && action->text().remove(QLatin1Char('&')) == QLatin1String("Options"))
      for (QAction *entry : action->menu()->actions())
        if (entry->text().remove(QLatin1Char('&')) == text)
          return entry;
  return nullptr;
}

} // namespace

// Typing in the Standard tool bar's find field and pressing Return finds
// the text in the current editor from the caret on, each Return the next
// occurrence, on the lines grep finds it on; the text becomes the first
// entry of the editor's find history.
TEST_F(ToolBarFindAndSizing, TheToolBarFindFieldFindsTheTextInTheCurrentEditor)
{
  const QByteArray text = "int alpha;\n"
                          "/* the needle in a haystack */\n"
                          "int beta;\n"
                          "int needles;\n"
                          "int gamma; /* needle again */\n";
  TolmCodeEdit *code = openFile("haystack.c", text);
  ASSERT_NE(code, nullptr);
  code->document()->setCaret(0, 0);
  QToolBar *bar = window_->findChild<QToolBar *>(QStringLiteral("StandardToolBar"));
  ASSERT_NE(bar, nullptr);
  auto *field = bar->findChild<TolmLineEdit *>(QStringLiteral("FindLineEdit:flat"));
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->isVisibleTo(bar));
  EXPECT_EQ(field->width(), 200);
  // Whole words: "needles" is passed over, as grep -w passes it.
  ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Text Editor/Find/Match Whole Word", "Yes"}}));
  const QList<int> expected = grepLines("needle", dir_.filePath("haystack.c"));
  ASSERT_EQ(expected.size(), 2);
  QTest::mouseClick(field, Qt::LeftButton);
  QTest::keyClicks(field, "needle");
  for (int line : expected) {
    QTest::keyClick(field, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(code->document()->caret().line + 1, line);
    EXPECT_EQ(code->document()->selectedText(), QStringLiteral("needle"));
  }
  EnvironmentPropertyValue *history = settings_->option(QStringLiteral("Text Editor/Find/History"));
  ASSERT_NE(history, nullptr);
  ASSERT_FALSE(history->stringListValue().isEmpty());
  EXPECT_EQ(history->stringListValue().first(), QStringLiteral("needle"));
}

// With "Show Contents While Sizing" on, dragging a divider between two dock
// sites resizes them as the mouse moves; with it off they keep their sizes
// until the button is released.
TEST_F(ToolBarFindAndSizing, ShowContentsWhileSizingDecidesWhetherADividerDragResizesAtOnce)
{
  ASSERT_NE(openFile("main.c", "int main(void)\n{\n  return 0;\n}\n"), nullptr);
  QAction *output = command("ShowOutputWindow");
  ASSERT_NE(output, nullptr);
  output->trigger();
  QApplication::processEvents();
  // A divider between two shown sites.
  QSplitter *splitter = nullptr;
  for (QSplitter *s : window_->centralWidget()->findChildren<QSplitter *>()) {
    if (!s->objectName().endsWith(QLatin1String(" Splitter")) || !s->isVisible())
      continue;
    int shown = 0;
    for (int i = 0; i < s->count(); ++i)
      shown += s->widget(i)->isVisible() ? 1 : 0;
    if (shown == 2 && s->count() == 2 && !splitter)
      splitter = s;
  }
  ASSERT_NE(splitter, nullptr);
  for (const char *value : {"No", "Yes"}) {
    ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{"Environment/General/Show Contents While Sizing", value}}));
    const bool opaque = QLatin1String(value) == QLatin1String("Yes");
    ASSERT_EQ(option("Environment/General/Show Contents While Sizing"), opaque);
    QApplication::processEvents();
    QSplitterHandle *handle = splitter->handle(1);
    ASSERT_NE(handle, nullptr);
    const QList<int> before = splitter->sizes();
    const QPoint from = handle->rect().center();
    const QPoint by = splitter->orientation() == Qt::Horizontal ? QPoint(40, 0) : QPoint(0, 40);
    auto send = [handle](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
      QMouseEvent event(type, at, handle->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
      QApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, from + by, Qt::LeftButton);
    QApplication::processEvents();
    const QList<int> during = splitter->sizes();
    send(QEvent::MouseButtonRelease, from + by, Qt::NoButton);
    QApplication::processEvents();
    const QList<int> after = splitter->sizes();
    EXPECT_EQ(during != before, opaque) << value;
    EXPECT_NE(after, before) << value;
    EXPECT_GT(after.first(), before.first()) << value;
  }
}

// "Column Mode Tab" is an entry of the editor's Options menu, checked as
// the setting is; choosing it switches the setting, and Tools > Options
// switches the entry.
TEST_F(ToolBarFindAndSizing, ColumnModeTabIsACheckableEntryOfTheEditorsOptionsMenu)
{
  TolmCodeEdit *code = openFile("main.c", "int main(void)\n{\n  return 0;\n}\n");
  ASSERT_NE(code, nullptr);
  const char *key = "Text Editor/Column Mode Tab";
  ASSERT_NE(settings_->option(QLatin1String(key)), nullptr);
  // Off by default; the entry as the menu shows it at each step.
  EXPECT_FALSE(option(key));
  auto checkedInMenu = [code](bool trigger) {
    std::unique_ptr<QMenu> menu(code->contextMenu(code->mapToGlobal(QPoint(code->gutterWidth() + 4, 4))));
    QAction *entry = optionsEntry(menu.get(), QStringLiteral("Column Mode Tab"));
    EXPECT_NE(entry, nullptr);
    if (!entry)
      return false;
    EXPECT_TRUE(entry->isCheckable());
    const bool checked = entry->isChecked();
    if (trigger)
      entry->trigger();
    return checked;
  };
  EXPECT_FALSE(checkedInMenu(true));
  EXPECT_TRUE(option(key));
  EXPECT_TRUE(checkedInMenu(false));
  ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{key, "No"}}));
  EXPECT_FALSE(option(key));
  EXPECT_FALSE(checkedInMenu(false));
  ASSERT_TRUE(changeInOptionsDialog(command("ToolOptions"), {{key, "Yes"}}));
  EXPECT_TRUE(checkedInMenu(false));
}
