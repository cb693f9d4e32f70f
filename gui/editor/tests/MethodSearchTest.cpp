// The method and include search popups over the symbol index: the methods
// of real C files equal what ctags lists, the include lines what grep
// finds; narrowing, the "%1 of %2" badge, moving through the list and
// choosing a row, the missing-include box, and the next and previous
// function lines.

#include "ClangDLL.h"
#include "CodeEdit.h"
#include "CodeEditFindMethodDialog.h"
#include "MethodMatcher.h"
#include "TolmLineEdit.h"
#include "TolmListBox.h"
#include "TolmMessageBox.h"

#include "GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <climits>

namespace {

QString repo(const QString &relative) { return QStringLiteral(MORVALEN_TEST_DATA "/../../../") + relative; }

QString run(const QString &program, const QStringList &arguments) {
  QProcess p;
  p.start(program, arguments);
  if (!p.waitForFinished(60000)) return QString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

class MethodSearch : public ::testing::Test {
protected:
  void SetUp() override {
    testApplication();
    bridge = new ClangDLL(defaultLibclangPath().toUtf8());
    ASSERT_TRUE(bridge->usable());
    clangBridge = bridge;
    // Every file is part of the project, compiled as C.
    MethodMatcher::setCompileArguments([](const QString &path) { return QStringList{"-xc", path}; });
  }
  void TearDown() override {
    CodeEditFindMethodDialog::setIncludeFinder({});
    CodeEditFindMethodDialog::setPlaceOpener({});
    MethodMatcher::setCompileArguments({});
    clangBridge = nullptr;
    delete bridge;
  }
  void load(CodeEdit &edit, const QString &path) {
    ASSERT_TRUE(edit.load(Path(path))) << path.toStdString();
  }
  ClangDLL *bridge = nullptr;
};

} // namespace

// The methods of each file are the functions ctags finds defined in it, at
// the same lines; the include entries are the lines grep finds.
TEST_F(MethodSearch, EntriesEqualCtagsAndGrepOnRealSources) {
  QStringList files = QDir(repo("bench/simulator/table")).entryList({"*.c"}, QDir::Files, QDir::Name);
  for (QString &f : files) f = repo("bench/simulator/table/") + f;
  files << repo("gui/language/tests/fixtures/main.c") << repo("gui/language/tests/fixtures/uart.c")
        << repo("bench/simulator/workload.c");
  ASSERT_GE(files.size(), 8);
  for (const QString &file : files) {
    CodeEdit edit;
    load(edit, file);
    QSet<QString> expected, got;
    for (const QString &row : run("ctags", {"-x", "--c-kinds=f", "--language-force=C", file}).split('\n')) {
      const QStringList cells = row.simplified().split(' ');
      if (cells.size() >= 3 && cells[1] == "function") expected << cells[0] + ":" + cells[2];
    }
    ASSERT_FALSE(expected.isEmpty()) << file.toStdString();
    MethodMatcher methods(1, &edit);
    for (const MethodMatcher::Entry &e : methods.entries()) {
      EXPECT_TRUE(e.lineText.isEmpty());
      got << e.name.section('(', 0, 0) + ":" + QString::number(e.line + 1);
    }
    EXPECT_EQ(got, expected) << file.toStdString();

    QSet<QString> includes, found;
    for (const QString &row : run("grep", {"-n", "^[[:space:]]*#[[:space:]]*include", file}).split('\n'))
      if (!row.isEmpty()) includes << row;
    MethodMatcher lines(0, &edit);
    for (const MethodMatcher::Entry &e : lines.entries()) found << QString::number(e.line + 1) + ":" + e.lineText;
    EXPECT_EQ(found, includes) << file.toStdString();
  }
}

// Narrowing: the key is found case-insensitively, the shown text has its
// blank runs reduced to one and the match column points at the key.
TEST_F(MethodSearch, TypingNarrowsTheIncludesAndMethods) {
  QTemporaryDir dir;
  for (const char *h : {"config_ini.h", "Initial.h", "uart.h", "other.h"}) {
    QFile f(dir.filePath(h));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QFile c(dir.filePath("m.c"));
  ASSERT_TRUE(c.open(QIODevice::WriteOnly));
  c.write("#include   \"config_ini.h\"\n#include \"uart.h\"\n#include\t\"Initial.h\"\n#include \"other.h\"\n"
          "static int init_board(void) { return 0; }\nint Mini(int a) { return a; }\nint main(void) { return 0; }\n");
  c.close();
  CodeEdit edit;
  load(edit, c.fileName());
  struct Case {
    int mode;
    const char *key;
    QStringList texts;
    QList<int> columns, lines;
  };
  const Case cases[] = {
      {0, "ini", {"#include \"config_ini.h\"", "#include \"Initial.h\""}, {17, 10}, {1, 3}},
      {0, "", {"#include \"config_ini.h\"", "#include \"uart.h\"", "#include \"Initial.h\"", "#include \"other.h\""},
       {0, 0, 0, 0}, {1, 2, 3, 4}},
      {0, "zzz", {}, {}, {}},
      {1, "ini", {"init_board()", "Mini(int)"}, {0, 1}, {5, 6}},
      {1, "MAIN", {"main()"}, {0}, {7}},
  };
  for (const Case &k : cases) {
    MethodMatcher m(k.mode, &edit);
    QStringList texts;
    QList<int> columns, lines;
    for (const MatchData &d : m.matches(k.key)) {
      texts << d.text;
      columns << d.matchStart;
      lines << d.first;
      EXPECT_EQ(d.matchLength, int(strlen(k.key))) << k.key;
    }
    EXPECT_EQ(texts, k.texts) << k.mode << " " << k.key;
    EXPECT_EQ(columns, k.columns) << k.mode << " " << k.key;
    EXPECT_EQ(lines, k.lines) << k.mode << " " << k.key;
  }
}

// Outside the project there is no index data: empty popups, no function
// lines; in the project the lookups go to the neighbouring functions.
TEST_F(MethodSearch, FunctionLinesAndFilesOutsideTheProject) {
  const QString file = repo("gui/language/tests/fixtures/main.c");
  CodeEdit edit;
  load(edit, file);
  // ctags's lines of main.c's functions, in order.
  QList<int> functions;
  for (const QString &row : run("ctags", {"-x", "--c-kinds=f", "--language-force=C", file}).split('\n')) {
    const QStringList cells = row.simplified().split(' ');
    if (cells.size() >= 3) functions << cells[2].toInt() - 1;
  }
  std::sort(functions.begin(), functions.end());
  ASSERT_GE(functions.size(), 3);
  edit.document()->setCaret(functions[0], 0);
  EXPECT_EQ(MethodMatcher::functionLine(&edit, false), -1);
  EXPECT_EQ(MethodMatcher::functionLine(&edit, true), functions[1]);
  edit.document()->setCaret(functions[1] + 1, 0);
  EXPECT_EQ(MethodMatcher::functionLine(&edit, false), functions[1]);
  EXPECT_EQ(MethodMatcher::functionLine(&edit, true), functions[2]);
  edit.document()->setCaret(edit.document()->lineCount() - 1, 0);
  EXPECT_EQ(MethodMatcher::functionLine(&edit, true), INT_MAX);

  MethodMatcher::setCompileArguments([](const QString &) { return QStringList(); });
  EXPECT_EQ(MethodMatcher::functionLine(&edit, true), 2147483647);
  EXPECT_EQ(MethodMatcher::functionLine(&edit, false), -1);
  EXPECT_TRUE(MethodMatcher(1, &edit).entries().isEmpty());
  EXPECT_TRUE(MethodMatcher(0, &edit).entries().isEmpty());
}

// The popup as a user runs it: placeholder, narrowing by keys, moving
// through the rows shows each method with its name selected and counts the
// rows, Return goes to the chosen place.
TEST_F(MethodSearch, ThePopupShowsEachMethodAndGoesToTheChosenOne) {
  const QString file = repo("gui/language/tests/fixtures/uart.c");
  CodeEdit edit;
  edit.resize(800, 500);
  load(edit, file);
  edit.show();
  QApplication::processEvents();
  QStringList opened;
  CodeEditFindMethodDialog::setPlaceOpener([&](const QString &path, int line, const QString &select) {
    opened << QFileInfo(path).fileName() + ":" + QString::number(line) + ":" + select;
  });
  edit.findMethod();
  auto *popup = qobject_cast<CodeEditFindMethodDialog *>(edit.openMatchPopupWidget());
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->lineEdit()->placeholderText(), "Search Methods");
  EXPECT_EQ(popup->width(), 350);
  EXPECT_EQ(popup->x(), edit.mapToGlobal(QPoint(edit.width() - 380, 0)).x());
  ASSERT_EQ(popup->list()->count(), 3);
  QTest::keyClicks(popup->lineEdit(), "uart_");
  ASSERT_EQ(popup->list()->count(), 3);
  popup->grab().save(MORVALEN_BUILD_DIR "/screens/editor-rest/method-popup.png");
  popup->grab().save(screensDirectory() + "/editor-method-popup.png");
  // Down moves to the second row: the editor shows uart_put selected.
  QTest::keyClick(popup->lineEdit(), Qt::Key_Down);
  EXPECT_EQ(popup->list()->currentRow(), 1);
  EXPECT_EQ(popup->lineEdit()->badgeText(), "2 of 3");
  EXPECT_EQ(edit.document()->caret().line, 15);
  EXPECT_EQ(edit.document()->selectedText(), "uart_put");
  QTest::keyClicks(popup->lineEdit(), "wr");
  ASSERT_EQ(popup->list()->count(), 1);
  QTest::keyClick(popup->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(opened, QStringList{"uart.c:24:uart_write"});
  QApplication::processEvents();
  EXPECT_FALSE(edit.openMatchPopupWidget() && edit.openMatchPopupWidget()->isVisible());
}

// Choosing an include line opens the file the project finds, searching
// from the editor's directory for a quoted name and from none for an
// angled one; a name nobody finds gets the box.
TEST_F(MethodSearch, ChoosingAnIncludeOpensItsFileOrSaysItCantBeFound) {
  QTemporaryDir dir;
  QFile h(dir.filePath("local.h"));
  ASSERT_TRUE(h.open(QIODevice::WriteOnly));
  h.close();
  QFile c(dir.filePath("m.c"));
  ASSERT_TRUE(c.open(QIODevice::WriteOnly));
  c.write("#include <stddef.h>\n#include \"local.h\"\nint main(void) { return 0; }\n");
  c.close();
  CodeEdit edit;
  load(edit, c.fileName());
  edit.show();
  QList<QStringList> asked;
  QStringList opened, boxes;
  CodeEditFindMethodDialog::setIncludeFinder([&](const QString &name, bool angle, const QString &from) {
    asked << QStringList{name, angle ? "<" : "\"", from};
    return angle ? QString() : QDir(from).filePath(name);
  });
  CodeEditFindMethodDialog::setPlaceOpener([&](const QString &path, int line, const QString &select) {
    opened << path + ":" + QString::number(line) + ":" + select;
  });
  const auto previous = TolmMessageBox::setAnswerer([&](TolmMessageBox &box) {
    boxes << box.windowTitle() + "|" + box.text();
    return int(TolmDialog::Ok);
  });
  for (int row = 0; row < 2; ++row) {
    edit.findInclude();
    auto *popup = qobject_cast<CodeEditFindMethodDialog *>(edit.openMatchPopupWidget());
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->lineEdit()->placeholderText(), "Search Includes");
    ASSERT_EQ(popup->list()->count(), 2);
    popup->list()->setCurrentRow(row);
    QTest::keyClick(popup->lineEdit(), Qt::Key_Return);
    QApplication::processEvents();
  }
  TolmMessageBox::setAnswerer(previous);
  ASSERT_EQ(asked.size(), 2);
  EXPECT_EQ(asked[0], (QStringList{"stddef.h", "<", ""}));
  EXPECT_EQ(asked[1], (QStringList{"local.h", "\"", QFileInfo(c.fileName()).absolutePath()}));
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0].contains("Can't find the file 'stddef.h' for reading in any directory.")) << boxes[0].toStdString();
  EXPECT_EQ(opened, QStringList{QDir(QFileInfo(c.fileName()).absolutePath()).filePath("local.h") + ":1:"});
}

namespace {

// The index as the IDE's bridge is while it answers another call (the
// solution's parse, say): every call made meanwhile would be refused.
class BusyClang : public ClangDLL {
public:
  using ClangDLL::ClangDLL;
  bool isBusy() override { return busy; }
  bool busy = true;
};

} // namespace

// The popup opened while the index is busy lists the methods once it is
// free, narrowed by what was typed meanwhile: the functions ctags finds
// whose names hold the text, and Return goes to the one left.
TEST_F(MethodSearch, APopupOpenedWhileTheIndexIsBusyFillsWhenItIsFree) {
  const QString file = repo("gui/language/tests/fixtures/uart.c");
  QStringList expected;
  for (const QString &row : run("ctags", {"-x", "--c-kinds=f", "--language-force=C", file}).split('\n')) {
    const QStringList cells = row.simplified().split(' ');
    if (cells.size() >= 3 && cells[1] == "function" && cells[0].contains("wr"))
      expected << "uart.c:" + cells[2] + ":" + cells[0];
  }
  ASSERT_EQ(expected.size(), 1) << expected.join(' ').toStdString();
  BusyClang busy(defaultLibclangPath().toUtf8());
  ASSERT_TRUE(busy.usable());
  clangBridge = &busy;
  CodeEdit edit;
  edit.resize(800, 500);
  load(edit, file);
  edit.show();
  QApplication::processEvents();
  QStringList opened;
  CodeEditFindMethodDialog::setPlaceOpener([&](const QString &path, int line, const QString &select) {
    opened << QFileInfo(path).fileName() + ":" + QString::number(line) + ":" + select;
  });
  edit.findMethod();
  auto *popup = qobject_cast<CodeEditFindMethodDialog *>(edit.openMatchPopupWidget());
  ASSERT_TRUE(popup);
  QTest::keyClicks(popup->lineEdit(), "wr");
  QApplication::processEvents();
  EXPECT_EQ(popup->list()->count(), 0);
  busy.busy = false;
  EXPECT_TRUE(QTest::qWaitFor([&] { return popup->list()->count() == 1; }, 10000))
    << "rows: " << popup->list()->count();
  QTest::keyClick(popup->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(opened, expected);
  edit.hide();
  clangBridge = bridge;
}
