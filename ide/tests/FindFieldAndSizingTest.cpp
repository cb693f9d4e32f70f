// The help browser's find field, the dividers of the dock sites as
// "Show Contents While Sizing" sets them in Tools > Options, and the
// editor's Options menu entry of "Column Mode Tab", each reached as a user
// reaches it.
#include "IdeTestFixture.h"
#include "OptionsDialogDriver.h"

#include "CodeEditDocument.h"
#include "HTMLView.h"
#include "HelpBrowser.h"
#include "HelpView.h"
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
#include <QUrl>

#include <memory>

#include <gtest/gtest.h>

namespace {

class FindFieldAndSizing : public IdeTestFixture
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

// Typing in the help browser's find field and pressing Return selects the
// text in the page shown, each Return the next occurrence, as many as grep
// counts in the page's file, then the first again.
TEST_F(FindFieldAndSizing, TheBrowsersFindFieldFindsTheTextInThePageShown)
{
  const QString path = dir_.filePath("page.html");
  {
    QFile page(path);
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body><h1>Haystack</h1>\n"
               "<p>The needle is here.</p>\n"
               "<p>Nothing on this line.</p>\n"
               "<p>Another needle, and a third needle.</p>\n"
               "</body></html>\n");
  }
  QProcess grep;
  grep.start("grep", {"-o", "-F", "needle", path});
  ASSERT_TRUE(grep.waitForFinished(10000));
  const int occurrences = int(grep.readAllStandardOutput().count('\n'));
  ASSERT_EQ(occurrences, 3);
  QAction *browser = command("ShowWebBrowser");
  ASSERT_NE(browser, nullptr);
  browser->trigger();
  QApplication::processEvents();
  window_->followInternalLink(QUrl::fromLocalFile(path).toString());
  QApplication::processEvents();
  HelpBrowser *help = window_->helpBrowser();
  ASSERT_NE(help, nullptr);
  HTMLView *view = help->helpView()->pageView();
  ASSERT_TRUE(QTest::qWaitFor([view] { return view->toPlainText().contains("Haystack"); }, 10000));
  // The field is on the browser's own strip.
  auto *field = help->findChild<TolmLineEdit *>(QStringLiteral("FindLineEdit:flat"));
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->isVisibleTo(help));
  EXPECT_EQ(field->width(), 200);
  QTest::mouseClick(field, Qt::LeftButton);
  QTest::keyClicks(field, "needle");
  QList<int> starts;
  for (int i = 0; i <= occurrences; ++i) {
    QTest::keyClick(field, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(view->textCursor().selectedText(), QStringLiteral("needle"));
    starts << view->textCursor().selectionStart();
  }
  // Three places, each after the one before, then the first again.
  EXPECT_LT(starts[0], starts[1]);
  EXPECT_LT(starts[1], starts[2]);
  EXPECT_EQ(starts[3], starts[0]);
  // A text the page lacks leaves the selection; the field says so.
  field->clear();
  QTest::keyClicks(field, "haybale");
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(view->textCursor().selectedText(), QStringLiteral("needle"));
  EXPECT_EQ(field->badgeText(), QStringLiteral("No match"));
  // Typing again takes the badge away; a text the page has finds it.
  field->clear();
  QTest::keyClicks(field, "third");
  EXPECT_EQ(field->badgeText(), QString());
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(view->textCursor().selectedText(), QStringLiteral("third"));
  EXPECT_EQ(field->badgeText(), QString());
}

// With "Show Contents While Sizing" on, dragging a divider between two dock
// sites resizes them as the mouse moves; with it off they keep their sizes
// until the button is released.
TEST_F(FindFieldAndSizing, ShowContentsWhileSizingDecidesWhetherADividerDragResizesAtOnce)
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
TEST_F(FindFieldAndSizing, ColumnModeTabIsACheckableEntryOfTheEditorsOptionsMenu)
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
