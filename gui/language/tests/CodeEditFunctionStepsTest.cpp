// Ctrl+PageDown and Ctrl+PageUp step through the functions the index finds
// in the file, at the lines ctags gives; past the last one the editor says
// so and stays.

#include "ClangDLL.h"
#include "MethodMatcher.h"
#include "TolmCodeEdit.h"

#include "GuiTestSupport.h"

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {
QApplication *application() {
  if (auto *a = qobject_cast<QApplication *>(QCoreApplication::instance())) return a;
  return testApplication();
}
} // namespace

TEST(CodeEditFunctionSteps, ControlPageKeysStepThroughTheFunctions) {
  application();
  ClangDLL bridge(defaultLibclangPath().toUtf8());
  ASSERT_TRUE(bridge.usable());
  clangBridge = &bridge;
  MethodMatcher::setCompileArguments([](const QString &path) { return QStringList{path}; });
  const QString file = QStringLiteral(GUILANGUAGE_FIXTURES "/uart.c");
  QProcess ctags;
  ctags.start("ctags", {"-x", "--c-kinds=f", "--language-force=C", file});
  ASSERT_TRUE(ctags.waitForFinished(60000));
  QList<int> lines;
  for (const QString &row : QString::fromUtf8(ctags.readAllStandardOutput()).split('\n')) {
    const QStringList cells = row.simplified().split(' ');
    if (cells.size() >= 3) lines << cells[2].toInt() - 1;
  }
  std::sort(lines.begin(), lines.end());
  ASSERT_GE(lines.size(), 2);
  {
    TolmCodeEdit edit;
    edit.resize(700, 400);
    ASSERT_TRUE(edit.loadFile(Path(file)));
    edit.show();
    edit.setFocus();
    QApplication::processEvents();
    QSignalSpy messages(&edit, &CodeEdit::message);
    edit.document()->setCaret(0, 0);
    for (int expected : lines) {
      QTest::keyClick(&edit, Qt::Key_PageDown, Qt::ControlModifier);
      EXPECT_EQ(edit.document()->caret().line, expected);
    }
    EXPECT_TRUE(messages.isEmpty());
    QTest::keyClick(&edit, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(edit.document()->caret().line, lines.back());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.front().front().toString(), "No next procedure");
    for (int i = int(lines.size()) - 2; i >= 0; --i) {
      QTest::keyClick(&edit, Qt::Key_PageUp, Qt::ControlModifier);
      EXPECT_EQ(edit.document()->caret().line, lines[i]);
    }
    QTest::keyClick(&edit, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(edit.document()->caret().line, lines.front());
    EXPECT_EQ(messages.size(), 2);
  }
  MethodMatcher::setCompileArguments({});
  clangBridge = nullptr;
}
