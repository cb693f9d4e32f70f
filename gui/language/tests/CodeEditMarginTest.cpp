#include "TolmCodeEdit.h"

#include <QApplication>
#include <QDir>
#include <QMap>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QApplication *application() {
  if (auto *a = qobject_cast<QApplication *>(QCoreApplication::instance())) return a;
  static int argc = 1;
  static char name[] = "guilanguage_tests";
  static char *argv[] = {name, nullptr};
  return new QApplication(argc, argv);
}

// A breakpoint list keyed by (path, 1-based line) that counts its queries.
struct Breakpoints : EditorBreakpoints {
  QMap<QPair<QString, int>, int> states;
  QMap<QPair<QString, int>, bool> traces;
  int queries = 0;
  int breakpointState(const QString &path, int line, bool *trace) override {
    ++queries;
    *trace = traces.value({path, line});
    return states.value({path, line}, 1);
  }
  void setBreakpointState(const QString &path, int line, int state) override {
    if (state == 1)
      states.remove({path, line});
    else
      states[{path, line}] = state;
  }
};

class CodeEditMargin : public ::testing::Test {
protected:
  void SetUp() override {
    TolmCodeEdit::setBreakpoints(&list);
    edit.resize(900, 400);
    ASSERT_TRUE(edit.loadFile(Path(file)));
    edit.show();
    QApplication::processEvents();
  }
  void TearDown() override { TolmCodeEdit::setBreakpoints(nullptr); }
  QPoint margin(int line) const {
    return QPoint(edit.iconGutterWidth() / 2, (line - edit.topLine()) * edit.lineHeight() + edit.lineHeight() / 2);
  }
  QApplication *app = application();
  Breakpoints list;
  const QString file = QDir::cleanPath(MORVALEN_TEST_DATA "/../../../engine/language/tests/fixtures/board/board.c");
  TolmCodeEdit edit;
};

TEST_F(CodeEditMargin, ClicksInTheMarginToggleBreakpoints) {
  // A click sets a breakpoint on the line, in the debugger's list.
  QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, margin(6));
  EXPECT_EQ(list.states.value({file, 7}), 2);
  EXPECT_EQ(edit.breakpointState(6), 2);
  EXPECT_EQ(edit.breakpointLines(), QList<int>{6});
  // Control disables and enables it again.
  QTest::mouseClick(&edit, Qt::LeftButton, Qt::ControlModifier, margin(6));
  EXPECT_EQ(list.states.value({file, 7}), 3);
  QTest::mouseClick(&edit, Qt::LeftButton, Qt::ControlModifier, margin(6));
  EXPECT_EQ(list.states.value({file, 7}), 2);
  // Control on a line without one makes none.
  QTest::mouseClick(&edit, Qt::LeftButton, Qt::ControlModifier, margin(8));
  EXPECT_FALSE(list.states.contains({file, 9}));
  // A plain click removes it.
  QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, margin(6));
  EXPECT_TRUE(list.states.isEmpty());
  EXPECT_EQ(edit.breakpointState(6), 1);
  // A click in the text moves the caret and sets nothing.
  QTest::mouseClick(&edit, Qt::LeftButton, Qt::NoModifier, QPoint(edit.gutterWidth() + 30, margin(3).y()));
  EXPECT_TRUE(list.states.isEmpty());
  EXPECT_EQ(edit.document()->caret().line, 3);
}

TEST_F(CodeEditMargin, StatesAreCachedUntilForgotten) {
  list.states[{file, 3}] = 2;
  list.traces[{file, 3}] = true;
  edit.forgetBreakpointStates();  // the first paint asked already
  bool trace = false;
  EXPECT_EQ(edit.breakpointState(2, &trace), 2);
  EXPECT_TRUE(trace);
  const int asked = list.queries;
  EXPECT_EQ(edit.breakpointState(2, &trace), 2);
  EXPECT_EQ(list.queries, asked);
  // Other flags of the line stay as they were.
  const int others = edit.document()->buffer().lineFlags(2) & ~(0x80 | 0x700 | 0x8000);
  // A changed list is seen once the editor forgets the states.
  list.states[{file, 3}] = 3;
  EXPECT_EQ(edit.breakpointState(2), 2);
  edit.forgetBreakpointState(3);
  EXPECT_EQ(edit.breakpointState(2), 3);
  EXPECT_EQ(edit.document()->buffer().lineFlags(2) & ~(0x80 | 0x700 | 0x8000), others);
  // Inserting a line forgets every state.
  list.states[{file, 3}] = 4;
  edit.document()->insertText(CodeBufferPosition(0, 0), "\n");
  EXPECT_EQ(edit.breakpointState(2), 4);
  // Without a breakpoint list nothing is known.
  TolmCodeEdit::setBreakpoints(nullptr);
  edit.forgetBreakpointStates();
  EXPECT_EQ(edit.breakpointState(2), -1);
}

TEST_F(CodeEditMargin, PictureWithBreakpoints) {
  list.states[{file, 7}] = 2;
  list.states[{file, 8}] = 3;
  list.states[{file, 14}] = 2;
  list.traces[{file, 14}] = true;
  edit.document()->setCaret(6, 2);
  edit.setFocus();
  edit.forgetBreakpointStates();
  QApplication::processEvents();
  for (const QString &dir : {QStringLiteral(MORVALEN_BUILD_DIR "/screens"), QStringLiteral(MORVALEN_BUILD_DIR "/screens/codeedit")}) {
    QDir().mkpath(dir);
    ASSERT_TRUE(edit.grab().save(dir + "/code-edit-breakpoints.png"));
  }
  EXPECT_EQ(edit.breakpointLines(), (QList<int>{6, 7, 13}));
}

} // namespace
