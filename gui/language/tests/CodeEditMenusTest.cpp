#include "ClangDLL.h"
#include "TolmCodeEdit.h"
#include "DiffDialog.h"
#include "DiffDisplayWidget.h"
#include "MessageBoxTitleLabel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

inline void PrintTo(const QString &s, std::ostream *out) { *out << '"' << s.toStdString() << '"'; }

namespace {

QApplication *application() {
  if (auto *a = qobject_cast<QApplication *>(QCoreApplication::instance())) return a;
  static int argc = 1;
  static char name[] = "guilanguage_tests";
  static char *argv[] = {name, nullptr};
  return new QApplication(argc, argv);
}

QString board(const char *name) {
  return QDir::cleanPath(QStringLiteral(MORVALEN_TEST_DATA "/../../../engine/language/tests/fixtures/board/") +
                         QLatin1String(name));
}

// The texts of a menu's entries, "-" for separators, "name>" for submenus.
QStringList entries(QMenu *menu) {
  QStringList out;
  for (QAction *a : menu->actions()) {
    if (a->isSeparator())
      out << "-";
    else if (a->menu())
      out << a->text() + ">";
    else
      out << a->text();
  }
  // Separators at the ends and doubled ones are not shown.
  while (!out.isEmpty() && out.front() == "-") out.removeFirst();
  while (!out.isEmpty() && out.back() == "-") out.removeLast();
  for (int i = int(out.size()) - 1; i > 0; --i)
    if (out[i] == "-" && out[i - 1] == "-") out.removeAt(i);
  return out;
}

QMenu *submenu(QMenu *menu, const QString &text) {
  for (QAction *a : menu->actions())
    if (a->menu() && a->text() == text) return a->menu();
  return nullptr;
}

struct Breakpoints : EditorBreakpoints {
  QMap<int, int> states;
  int breakpointState(const QString &, int line, bool *) override { return states.value(line, 1); }
  void setBreakpointState(const QString &, int line, int state) override {
    if (state == 1)
      states.remove(line);
    else
      states[line] = state;
  }
};

class CodeEditMenus : public ::testing::Test {
protected:
  void SetUp() override {
    edit.resize(800, 400);
    ASSERT_TRUE(edit.loadFile(Path(board("main.c"))));
    edit.show();
    QApplication::processEvents();
  }
  void TearDown() override {
    clangBridge = nullptr;
    TolmCodeEdit::setBreakpoints(nullptr);
  }
  QApplication *app = application();
  TolmCodeEdit edit;
};

TEST(CodeEditMenuArgument, CutAndQuoted) {
  EXPECT_EQ(TolmCodeEdit::menuArgument("abcdefghijklmnopqrstuvwxyz"), "\"abcdefghijklmnopqrst...\"");
  EXPECT_EQ(TolmCodeEdit::menuArgument("  green  "), "\"green\"");
  EXPECT_EQ(TolmCodeEdit::menuArgument("   "), "");
}

TEST_F(CodeEditMenus, TheContextMenuFollowsTheWordAndTheBridge) {
  // On "green" without libclang: no go-to entries, the watch entries name
  // the word.
  edit.document()->setCaret(12, 10);
  std::unique_ptr<QMenu> menu(edit.contextMenu(QPoint()));
  QStringList e = entries(menu.get());
  EXPECT_FALSE(e.contains("Go To &Definition"));
  EXPECT_TRUE(e.contains("Find Re&ferences \"green\"")) << e.join('|').toStdString();
  EXPECT_TRUE(e.contains("Find E&xtras>"));
  EXPECT_TRUE(e.contains("Add \"green\" to &Watch"));
  EXPECT_TRUE(e.contains("&Toggle Breakpoint"));
  QMenu *extras = submenu(menu.get(), "Find E&xtras");
  ASSERT_TRUE(extras);
  EXPECT_EQ(entries(extras), (QStringList{"Find \"green\" in &Document", "Find \"green\" in &Project",
                                          "Find \"green\" in &Solution"}));
  QMenu *options = submenu(menu.get(), "Option&s");
  ASSERT_TRUE(options);
  QMenu *syntax = submenu(options, "Syntax &Highlighting");
  ASSERT_TRUE(syntax);
  ASSERT_GT(syntax->actions().size(), 2);
  EXPECT_EQ(syntax->actions().front()->text(), "&None");
  EXPECT_FALSE(syntax->actions().front()->isChecked());
  // Closing the menu gives the actions their texts back.
  QMetaObject::invokeMethod(menu.get(), "aboutToHide");
  EXPECT_EQ(edit.action("DebugAddToWatch")->text(), "Add to &Watch");
  menu.reset();

  // No word at the caret: no find extras and no watch entries.
  edit.document()->setCaret(2, 0);
  menu.reset(edit.contextMenu(QPoint()));
  e = entries(menu.get());
  EXPECT_FALSE(e.contains("Find E&xtras>"));
  EXPECT_FALSE(std::any_of(e.begin(), e.end(), [](const QString &t) { return t.contains("Watch"); }));
  menu.reset();

  // With a bridge: definition, declaration and the two submenus first.
  ClangDLL bridge(defaultLibclangPath().toUtf8());
  clangBridge = &bridge;
  edit.document()->setCaret(12, 10);
  menu.reset(edit.contextMenu(QPoint()));
  e = entries(menu.get());
  ASSERT_GE(e.size(), 5);
  EXPECT_EQ(e.mid(0, 5), (QStringList{"Go To &Definition", "Go To Dec&laration", "Go to &Included File>",
                                      "Go to &Function>", "-"}));
  // The submenus list the file's includes and functions.
  edit.includeFilesMenuAboutToShow();
  EXPECT_EQ(entries(edit.includeFilesMenu()), (QStringList{"<string.h>", "\"board.h\""}));
  edit.gotoFunctionMenuAboutToShow();
  EXPECT_EQ(entries(edit.functionsMenu()), QStringList{"main()"});
  // Choosing "main()" goes to its line.
  edit.functionsMenu()->actions().front()->trigger();
  EXPECT_EQ(edit.document()->caret().line, 5);
  // The include entry on a system header names its file.
  QStringList opened;
  TolmCodeEdit::services().openFile = [&](const QString &path, int, int) { opened << path; };
  edit.includeFilesMenu()->actions().front()->trigger();
  TolmCodeEdit::services() = TolmCodeEdit::Services();
  ASSERT_EQ(opened.size(), 1);
  EXPECT_TRUE(opened[0].endsWith("/string.h")) << opened[0].toStdString();
}

TEST_F(CodeEditMenus, BookmarkAndBreakpointMenus) {
  Breakpoints list;
  TolmCodeEdit::setBreakpoints(&list);
  edit.gotoBookmarkMenuAboutToShow();
  EXPECT_EQ(entries(edit.bookmarksMenu()), (QStringList{"(No Bookmarks)", "-", "&Clear All Bookmarks"}));
  EXPECT_FALSE(edit.bookmarksMenu()->actions().front()->isEnabled());
  edit.gotoBreakpointMenuAboutToShow();
  EXPECT_EQ(entries(edit.breakpointsMenu()), (QStringList{"(No Breakpoints)", "-", "&Delete All Breakpoints"}));
  // A bookmark and two breakpoints from the margin menu's commands.
  edit.document()->setCaret(9, 0);
  edit.action("BookmarkToggle")->trigger();
  edit.action("BreakpointToggle")->trigger();
  edit.document()->setCaret(11, 0);
  edit.action("BreakpointToggle")->trigger();
  edit.gotoBookmarkMenuAboutToShow();
  EXPECT_EQ(entries(edit.bookmarksMenu()), (QStringList{"Line 10", "-", "&Clear All Bookmarks"}));
  edit.gotoBreakpointMenuAboutToShow();
  EXPECT_EQ(entries(edit.breakpointsMenu()), (QStringList{"Line 10", "Line 12", "-", "&Delete All Breakpoints"}));
  EXPECT_EQ(list.states, (QMap<int, int>{{10, 2}, {12, 2}}));
  // Choosing an entry goes to the line.
  edit.breakpointsMenu()->actions().front()->trigger();
  EXPECT_EQ(edit.document()->caret().line, 9);
  edit.action("BreakpointDeleteAll")->trigger();
  EXPECT_TRUE(list.states.isEmpty());
  edit.action("BookmarkClearAll")->trigger();
  edit.gotoBookmarkMenuAboutToShow();
  EXPECT_EQ(entries(edit.bookmarksMenu()).front(), "(No Bookmarks)");
  std::unique_ptr<QMenu> margin(edit.marginMenu());
  EXPECT_EQ(entries(margin.get()), (QStringList{"&Toggle Breakpoint", "Go to B&reakpoint>", "-", "Toggle &Bookmark",
                                                "Go to &Bookmark>"}));
}

TEST_F(CodeEditMenus, MarkUpAndTheMiniToolbar) {
  edit.setText("a word here\nx\n");
  edit.document()->setSelection(CodeBufferPosition(0, 2), CodeBufferPosition(0, 6));
  edit.bold();
  EXPECT_EQ(edit.document()->buffer().lineText(0), "a <b>word</b> here");
  EXPECT_EQ(edit.document()->selectedText(), "word");
  edit.undo();
  EXPECT_EQ(edit.document()->buffer().lineText(0), "a word here");
  edit.document()->clearSelection();
  edit.document()->setCaret(1, 1);
  edit.italic();
  EXPECT_EQ(edit.document()->buffer().lineText(1), "x<i></i>");
  EXPECT_EQ(edit.document()->caret(), CodeBufferPosition(1, 4));

  // A selection made with the mouse within one line brings up the HUD.
  const int y = edit.lineHeight() / 2;
  const int x0 = edit.gutterWidth() + edit.characterWidth() * 2 + 1;
  QTest::mousePress(&edit, Qt::LeftButton, Qt::NoModifier, QPoint(x0, y));
  QMouseEvent move(QEvent::MouseMove, QPointF(x0 + edit.characterWidth() * 4, y),
                   edit.mapToGlobal(QPointF(x0 + edit.characterWidth() * 4, y)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&edit, &move);
  QTest::mouseRelease(&edit, Qt::LeftButton, Qt::NoModifier, QPoint(x0 + edit.characterWidth() * 4, y));
  ASSERT_TRUE(edit.document()->hasSelection());
  ASSERT_TRUE(edit.miniToolbar());
  EXPECT_EQ(edit.miniToolbar()->objectName(), "EditorHUD");
  QStringList buttons;
  for (QToolButton *b : edit.miniToolbar()->findChildren<QToolButton *>()) buttons << b->defaultAction()->objectName();
  EXPECT_EQ(buttons, (QStringList{"EditGoToDefinition", "EditGoToDeclaration", "EditFindNextSelected", "HTMLBold",
                                  "HTMLItalic", "HTMLUnderline"}));
  EXPECT_TRUE(edit.miniToolbar()->isVisible());
  for (const QString &dir : {QStringLiteral(MORVALEN_BUILD_DIR "/screens"), QStringLiteral(MORVALEN_BUILD_DIR "/screens/codeedit")}) {
    QDir().mkpath(dir);
    ASSERT_TRUE(edit.miniToolbar()->grab().save(dir + "/code-edit-mini-toolbar.png"));
  }
}

} // namespace

// "Compare To Disk Copy": the editor's lines beside the file's, under the
// file's name; an unchanged document differs nowhere, an edited line is one
// difference, a deleted file an empty right side.
TEST_F(CodeEditMenus, CompareToDiskCopy) {
  QTemporaryDir dir;
  const QString path = dir.filePath("blink.c");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("int led;\n\nvoid blink(void)\n{\n  led = !led;\n}\n");
  }
  TolmCodeEdit copy;
  ASSERT_TRUE(copy.loadFile(Path(path)));
  std::unique_ptr<QMenu> menu(copy.contextMenu(QPoint()));
  const QStringList e = entries(menu.get());
  const int at = int(e.indexOf("Compare To Dis&k Copy"));
  ASSERT_GE(at, 1) << e.join('|').toStdString();
  menu.reset();

  struct Shown {
    QString heading, left, right;
    QStringList leftLines, rightLines;
    int differences = -1;
  };
  std::vector<Shown> shown;
  TolmCodeEdit::services().runDialog = [&](QDialog *dialog) {
    auto *d = qobject_cast<DiffDialog *>(dialog);
    EXPECT_TRUE(d);
    if (d)
      shown.push_back({d->headingLabel() ? d->headingLabel()->text() : QString(), d->leftLabel()->text(),
                       d->rightLabel()->text(), d->display()->leftLines(), d->display()->rightLines(),
                       d->display()->differenceCount()});
    return int(QDialog::Accepted);
  };
  copy.compareToDisk();
  copy.document()->setCaret(4, 0);
  copy.document()->insertText(CodeBufferPosition(4, 0), "  led = 1;\n");
  copy.compareToDisk();
  ASSERT_TRUE(QFile::remove(path));
  copy.compareToDisk();
  TolmCodeEdit::services() = TolmCodeEdit::Services();

  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].heading, "Comparing editor copy of blink.c and disk copy");
  EXPECT_EQ(shown[0].left, "blink.c (in editor)");
  EXPECT_EQ(shown[0].right, "blink.c (on disk)");
  EXPECT_EQ(shown[0].differences, 0) << shown[0].leftLines.join('|').toStdString() << " / "
                                     << shown[0].rightLines.join('|').toStdString();
  EXPECT_EQ(shown[1].differences, 1);
  EXPECT_EQ(shown[1].leftLines.size(), shown[1].rightLines.size() + 1);
  EXPECT_TRUE(shown[2].rightLines.isEmpty());
  // The comparison changes neither side.
  EXPECT_TRUE(copy.lines().contains("  led = 1;"));
  EXPECT_FALSE(QFile::exists(path));
}
