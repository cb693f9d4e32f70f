// The context menu's options: the text-size and tab-size sliders, the
// formatting styles and the encodings (a document saved after choosing one
// equals iconv's conversion), the bookmark colour popup of the margin, and
// the method and include searches behind their actions.

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "PaletteStrip.h"
#include "TextEncodings.h"
#include "TolmCodeEdit.h"
#include "TolmLineEdit.h"

#include "GuiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The process's application, whichever test made it first.
QApplication *application() {
  if (auto *a = qobject_cast<QApplication *>(QCoreApplication::instance())) return a;
  return testApplication();
}

class NoSaving : public EnvironmentSettings::SaveScheduler {
public:
  void start(int, std::function<void()>) override {}
};

QMenu *submenu(QMenu *menu, const QString &text) {
  for (QAction *a : menu->actions())
    if (a->menu() && a->text() == text) return a->menu();
  return nullptr;
}

QStringList texts(QMenu *menu) {
  QStringList out;
  for (QAction *a : menu->actions())
    if (!a->isSeparator()) out << a->text();
  return out;
}

QString checked(QMenu *menu) {
  QStringList out;
  for (QAction *a : menu->actions())
    if (a->isChecked()) out << a->text();
  return out.join('|');
}

// A settings object with the formatting styles of a styles file.
struct TestSettings {
  QTemporaryDir root;
  QString before = EnvironmentSettings::rootUserDirectory();
  std::unique_ptr<EnvironmentSettings> settings;
  TestSettings() {
    EnvironmentSettings::setRootUserDirectory(root.path());
    EnvironmentSettings::setFormattingStyleNamesSource([] { return QStringList{"LLVM", "GNU", "Google"}; });
    settings.reset(new EnvironmentSettings(new NoSaving));
    settings->setSaveEnabled(false);
    settings->defineSettings();
  }
  ~TestSettings() {
    settings.reset();
    EnvironmentSettings::setFormattingStyleNamesSource(nullptr);
    EnvironmentSettings::setRootUserDirectory(before);
  }
};

struct Editor {
  QApplication *app = application();
  TolmCodeEdit edit;
  Editor() {
    edit.resize(700, 360);
    edit.setText("int main(void)\n{\n\treturn 0;\n}\n");
    edit.show();
    QApplication::processEvents();
  }
};

} // namespace

TEST(CodeEditOptionsMenu, TheSlidersChangeTextSizeAndTabSize) {
  TestSettings s;
  Editor e;
  std::unique_ptr<QMenu> menu(e.edit.contextMenu(QPoint()));
  QMenu *options = submenu(menu.get(), "Option&s");
  ASSERT_TRUE(options);
  for (const char *t : {"&Text Size", "Ta&b Size", "Code &Formatting", "Text Encoding", "Line &Endings"})
    EXPECT_TRUE(submenu(options, t)) << t;
  // Text size: 6 to 36 by 3 a page, at the font's size; a page up makes the
  // text 3 points larger and the rows taller.
  QMenu *size = submenu(options, "&Text Size");
  auto *points = size->findChild<QSlider *>("TextSizeSlider");
  ASSERT_TRUE(points);
  EXPECT_EQ(points->minimum(), 6);
  EXPECT_EQ(points->maximum(), 36);
  EXPECT_EQ(points->pageStep(), 3);
  const int before = e.edit.font().pointSize(), rowBefore = e.edit.lineHeight();
  EXPECT_EQ(points->value(), before);
  QTest::keyClick(points, Qt::Key_PageUp);
  EXPECT_EQ(e.edit.font().pointSize(), before + 3);
  EXPECT_GT(e.edit.lineHeight(), rowBefore);
  QTest::keyClick(points, Qt::Key_End);
  EXPECT_EQ(e.edit.font().pointSize(), 36);
  auto *keep = size->findChild<QToolButton *>("KeepTextSize");
  ASSERT_TRUE(keep);
  EXPECT_EQ(keep->toolTip(), "Make text size change permanent");
  EXPECT_EQ(e.edit.textSizePopup(), size);
  QTest::mouseClick(keep, Qt::LeftButton);
  EXPECT_EQ(e.edit.textSizePopup(), nullptr);
  EXPECT_EQ(e.edit.font().pointSize(), 36);
  menu.reset();

  // Tab size: 2 to 16, at the editor's; each step moves the text after a tab.
  e.edit.setFont(QFont(e.edit.font().family(), 10));
  menu.reset(e.edit.contextMenu(QPoint()));
  options = submenu(menu.get(), "Option&s");
  auto *tabs = submenu(options, "Ta&b Size")->findChild<QSlider *>("TabSizeSlider");
  ASSERT_TRUE(tabs);
  EXPECT_EQ(tabs->minimum(), 2);
  EXPECT_EQ(tabs->maximum(), 16);
  EXPECT_EQ(tabs->value(), e.edit.tabSize());
  tabs->setValue(2);
  EXPECT_EQ(e.edit.visualColumn(2, 1), 2);
  QTest::keyClick(tabs, Qt::Key_Right);
  EXPECT_EQ(e.edit.tabSize(), 3);
  EXPECT_EQ(e.edit.visualColumn(2, 1), 3);
  QTest::keyClick(tabs, Qt::Key_End);
  EXPECT_EQ(e.edit.visualColumn(2, 1), 16);
}

TEST(CodeEditOptionsMenu, FormattingStylesAndEncodings) {
  TestSettings s;
  Editor e;
  std::unique_ptr<QMenu> menu(e.edit.contextMenu(QPoint()));
  QMenu *options = submenu(menu.get(), "Option&s");
  ASSERT_TRUE(options);
  QMenu *formatting = submenu(options, "Code &Formatting");
  ASSERT_TRUE(formatting);
  EXPECT_EQ(texts(formatting), (QStringList{"LLVM", "GNU", "Google"}));
  EXPECT_EQ(checked(formatting), "LLVM");
  formatting->actions().at(1)->trigger();
  EXPECT_EQ(s.settings->option("Text Editor/FormattingStyle")->propertyValue(), "GNU");
  menu.reset(e.edit.contextMenu(QPoint()));
  EXPECT_EQ(checked(submenu(submenu(menu.get(), "Option&s"), "Code &Formatting")), "GNU");

  // The encodings: the plain names without "Default", the document's
  // checked; choosing ISO-8859-2 writes what iconv writes.
  QMenu *encodings = submenu(submenu(menu.get(), "Option&s"), "Text Encoding");
  ASSERT_TRUE(encodings);
  const QStringList names = textCodecNames(false, false);
  EXPECT_EQ(texts(encodings), names);
  EXPECT_FALSE(names.contains("Default"));
  EXPECT_FALSE(std::any_of(names.begin(), names.end(), [](const QString &n) { return n.contains("~~"); }));
  QTemporaryDir dir;
  const QString path = dir.filePath("polish.c");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QString("/* Zażółć gęślą jaźń, Łódź */\nint x;\n").toUtf8());
  }
  ASSERT_TRUE(e.edit.loadFile(Path(path)));
  menu.reset(e.edit.contextMenu(QPoint()));
  encodings = submenu(submenu(menu.get(), "Option&s"), "Text Encoding");
  const QString was = e.edit.document()->codecName();
  EXPECT_EQ(checked(encodings), names.contains(was) ? was : QString());
  const int latin2 = int(names.indexOf("ISO-8859-2"));
  ASSERT_GE(latin2, 0);
  encodings->actions().at(latin2)->trigger();
  EXPECT_EQ(e.edit.document()->codecName(), "ISO-8859-2");
  menu.reset(e.edit.contextMenu(QPoint()));
  EXPECT_EQ(checked(submenu(submenu(menu.get(), "Option&s"), "Text Encoding")), "ISO-8859-2");
  ASSERT_TRUE(e.edit.document()->save());
  QProcess iconv;
  iconv.start("iconv", {"-f", "UTF-8", "-t", "ISO-8859-2"});
  ASSERT_TRUE(iconv.waitForStarted());
  iconv.write(QString("/* Zażółć gęślą jaźń, Łódź */\nint x;\n").toUtf8());
  iconv.closeWriteChannel();
  ASSERT_TRUE(iconv.waitForFinished());
  QFile saved(path);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), iconv.readAllStandardOutput());
}

// Alt and a click in the margin: the colour popup of that line; a colour
// sets the bookmark in it, "Clear" removes it.
TEST(CodeEditOptionsMenu, TheBookmarkColourPopupSetsAndClearsTheLinesBookmark) {
  Editor e;
  struct Case {
    int line;
    const char *button;
    int flags; // expected bookmark flags of the line
  };
  const Case cases[] = {
      {1, "Green", CodeEditBuffer::Bookmarked | (TolmLinearGradient::Green << 16)},
      {1, "Blue", CodeEditBuffer::Bookmarked | (TolmLinearGradient::Blue << 16)},
      {1, "Clear", 0},
      {3, "Red", CodeEditBuffer::Bookmarked | (TolmLinearGradient::Red << 16)},
  };
  for (const Case &c : cases) {
    bool shown = false;
    // The popup runs modally: press its button once it is up.
    QTimer::singleShot(0, [&] {
      QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 30000);
      QWidget *popup = QApplication::activePopupWidget();
      if (!popup || popup->objectName() != "BookmarkColourMenu") {
        if (popup) popup->close();
        return;
      }
      shown = true;
      for (QToolButton *b : popup->findChildren<QToolButton *>())
        if (b->text() == c.button) {
          b->click();
          return;
        }
      popup->close();
    });
    const int y = c.line * e.edit.lineHeight() + e.edit.lineHeight() / 2;
    QTest::mouseClick(&e.edit, Qt::LeftButton, Qt::AltModifier, QPoint(8, y));
    EXPECT_TRUE(shown) << c.button;
    EXPECT_EQ(TolmCodeEdit::bookmarkLine(), c.line);
    const int flags = e.edit.document()->buffer().lineFlags(c.line) &
                      (CodeEditBuffer::Bookmarked | CodeEditBuffer::BookmarkColourMask);
    EXPECT_EQ(flags, c.flags) << c.button;
  }
  // A click below the last line opens nothing.
  EXPECT_EQ(e.edit.bookmarkColourMenu(e.edit.document()->lineCount() + 3), nullptr);
  // The swatch of the red bookmark is drawn in its row.
  e.edit.setLineBookmark(0, TolmLinearGradient::Orange);
  QApplication::processEvents();
  e.edit.grab().save(screensDirectory() + "/code-edit-bookmark-colours.png");
}

// The actions behind the method and include searches open the popups.
TEST(CodeEditOptionsMenu, TheFindMethodAndIncludeActionsOpenTheirPopups) {
  Editor e;
  struct Case {
    const char *action;
    const char *placeholder;
  } cases[] = {{"EditFindMethod", "Search Methods"}, {"EditFindInclude", "Search Includes"}};
  for (const Case &c : cases) {
    e.edit.action(c.action)->trigger();
    QWidget *popup = e.edit.openMatchPopupWidget();
    ASSERT_TRUE(popup) << c.action;
    EXPECT_TRUE(popup->isVisible());
    EXPECT_NE(popup->findChild<QWidget *>(), nullptr);
    bool found = false;
    for (TolmLineEdit *l : popup->findChildren<TolmLineEdit *>())
      found = found || l->placeholderText() == c.placeholder;
    EXPECT_TRUE(found) << c.action;
    popup->close();
    QApplication::processEvents();
  }
}

// The debugger's entries follow the session: run to the cursor and the
// next-statement entries only at a break, quick watch and memory only while
// debugging, the watch entries whenever there is a word.
TEST(CodeEditOptionsMenu, TheDebugEntriesFollowTheSession) {
  Editor e;
  struct Case {
    bool debugging, stopped, word;
    QStringList present, absent;
  };
  const QStringList atBreak{"Run To &Cursor", "Set Ne&xt Statement", "Show &Next Statement"};
  const Case cases[] = {
      {false, false, true, {"Add \"main\" to &Watch"}, atBreak + QStringList{"&Quick Watch \"main\"", "Locate in &Memory"}},
      {true, false, true, {"&Quick Watch \"main\"", "Add \"main\" to &Watch", "Locate in &Memory"}, atBreak},
      {true, true, true, atBreak + QStringList{"&Quick Watch \"main\"", "Locate in &Memory"}, {}},
      {true, true, false, atBreak, {"Locate in &Memory", "&Quick Watch"}},
  };
  for (const Case &c : cases) {
    TolmCodeEdit::services().debugging = [&] { return c.debugging; };
    TolmCodeEdit::services().stopped = [&] { return c.stopped; };
    e.edit.document()->setCaret(c.word ? 0 : 1, c.word ? 5 : 1);
    std::unique_ptr<QMenu> menu(e.edit.contextMenu(QPoint()));
    const QStringList shown = texts(menu.get());
    for (const QString &t : c.present) EXPECT_TRUE(shown.contains(t)) << t.toStdString() << " in " << shown.join('|').toStdString();
    for (const QString &t : c.absent)
      EXPECT_FALSE(std::any_of(shown.begin(), shown.end(), [&](const QString &s) { return s.startsWith(t); }))
          << t.toStdString() << " in " << shown.join('|').toStdString();
    QMetaObject::invokeMethod(menu.get(), "aboutToHide");
  }
  TolmCodeEdit::services().debugging = nullptr;
  TolmCodeEdit::services().stopped = nullptr;
}
