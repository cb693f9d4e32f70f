// The IDE script system: error boxes with "Go To", nesting, stopping, the
// run-script command's file kinds and the approval of solution scripts.

#include "ESContext.h"
#include "HException.h"
#include "MVSysESClass.h"
#include "PunctuationProvider.h"
#include "ScriptApprovalHook.h"
#include "ScriptTestApplication.h"
#include "TolmDialog.h"
#include "MessageBoxTitleLabel.h"
#include "TolmMessageBox.h"
#include "TolmScriptSystem.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct Box {
  QString heading, text;
  bool goTo = false;
};

// Records each box and answers it with a given code.
struct BoxRecorder {
  QList<Box> boxes;
  int answer = 1;
  TolmMessageBox::Answerer before;
  BoxRecorder() {
    before = TolmMessageBox::setAnswerer([this](TolmMessageBox &box) {
      Box b;
      b.heading = box.headingLabel() ? box.headingLabel()->text() : QString();
      b.text = box.text();
      b.goTo = box.button(23) != nullptr;
      boxes.append(b);
      return box.button(answer) ? answer : 1;
    });
  }
  ~BoxRecorder() { TolmMessageBox::setAnswerer(before); }
};

class Recording : public ScriptApprovalHook {
public:
  bool allow = false;
  QStringList asked;
  bool approve(const QString &operation, const QStringList &arguments) override {
    asked.append(operation + ' ' + arguments.join(','));
    return allow;
  }
};

struct ScriptSystemTest : ::testing::Test {
  void SetUp() override { scriptTestApplication(); }
  QTemporaryDir dir;
  QString write(const QString &name, const QByteArray &text) {
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return dir.filePath(name);
  }
};

TEST_F(ScriptSystemTest, ErrorOnALineOffersGoTo) {
  BoxRecorder boxes;
  boxes.answer = 23;
  TolmScriptSystem system;
  QString openedFile;
  int openedLine = -1;
  system.setLocator([&](const QString &file, int line, const QString &) {
    openedFile = file;
    openedLine = line;
  });
  EXPECT_FALSE(system.run("var a = 1;\nvar b = 2;\nvar c = ;\n", false, "/work/./scripts//boot.js"));
  ASSERT_EQ(boxes.boxes.size(), 1);
  const Box &b = boxes.boxes[0];
  EXPECT_TRUE(b.heading.startsWith("Script runtime error " + PunctuationProvider::global().dash() + " "))
      << b.heading;
  EXPECT_TRUE(b.text.startsWith("At line 3 of /work/scripts/boot.js")) << b.text;
  EXPECT_TRUE(b.goTo);
  EXPECT_EQ(openedFile, "/work/scripts/boot.js");
  EXPECT_EQ(openedLine, 2);
  EXPECT_FALSE(system.isRunning());
}

TEST_F(ScriptSystemTest, ResultsNestingAndFatalErrors) {
  BoxRecorder boxes;
  TolmScriptSystem system;
  QAction runAction(nullptr), stopAction(nullptr);
  system.setActions(&runAction, &stopAction);
  bool seenRunning = false;
  system.setContextInitialiser([&](ESContext *) {
    seenRunning = system.isRunning();
  });
  EXPECT_EQ(system.evaluate("({a: 1, b: 'two'})", false, "x.js"), (QStringList{"a", "1", "b", "two"}));
  EXPECT_EQ(system.evaluate("6*7", false, "x.js"), QStringList{"42"});
  EXPECT_TRUE(seenRunning);
  EXPECT_TRUE(runAction.isEnabled());
  EXPECT_FALSE(stopAction.isEnabled());
  EXPECT_TRUE(boxes.boxes.isEmpty());

  EXPECT_FALSE(system.run("function f() { return f(); } f()", false, "deep.js"));
  ASSERT_EQ(boxes.boxes.size(), 1);
  EXPECT_EQ(boxes.boxes[0].heading, "Script Fatal Error");
  EXPECT_EQ(boxes.boxes[0].text, "virtual machine stack too small");

}

TEST_F(ScriptSystemTest, FifthNestedRunRaises) {
  BoxRecorder boxes;
  TolmScriptSystem system;
  // A host callback in the context makes each run start the next one.
  int level = 0;
  QString raised;
  std::function<void(ESContext *)> noop = [](ESContext *) {};
  system.setContextInitialiser(noop);
  std::function<void()> runInside = [&] {
    ++level;
    try {
      if (level < 5)
        QTimer::singleShot(0, [&] { runInside(); });
      system.run("var i = 0; while (i < 2000) i++;", true, "nest.js");
    } catch (const HException &e) {
      raised = QString::fromStdString(e.message);
    }
  };
  runInside();
  EXPECT_EQ(raised, "script recursion limit reached");
  EXPECT_FALSE(system.isRunning());
  EXPECT_EQ(system.nestingDepth(), 0);
  EXPECT_EQ(level, 5);
}

TEST_F(ScriptSystemTest, StopRequestEndsTheLoopWithoutAMessage) {
  BoxRecorder boxes;
  TolmScriptSystem system;
  QAction stopAction(nullptr);
  system.setActions(nullptr, &stopAction);
  QTimer::singleShot(30, [&] { stopAction.trigger(); });
  EXPECT_FALSE(system.run("while (true) {}", true, "loop.js"));
  EXPECT_TRUE(boxes.boxes.isEmpty());
  EXPECT_FALSE(system.isRunning());
  // The next outermost run starts afresh.
  EXPECT_TRUE(system.run("1", false, "after.js"));
}

TEST_F(ScriptSystemTest, RunFileNamesTheFileAndRunsForthAsForth) {
  BoxRecorder boxes;
  TolmScriptSystem system;
  const QString js = write("bad.js", "var ok = 1;\nnull.f();\n");
  EXPECT_FALSE(system.runFile(js));
  ASSERT_EQ(boxes.boxes.size(), 1);
  EXPECT_TRUE(boxes.boxes[0].text.startsWith("At line 2 of " + js)) << boxes.boxes[0].text;
  EXPECT_FALSE(boxes.boxes[0].text.contains("undefined"));

  const QString fs = write("words.fs", ": SQ DUP * ;\n3 SQ .\nNOSUCHWORD\n");
  EXPECT_FALSE(system.runFile(fs));
  ASSERT_EQ(boxes.boxes.size(), 2);
  EXPECT_TRUE(boxes.boxes[1].heading.endsWith("undefined word: NOSUCHWORD")) << boxes.boxes[1].heading;
  EXPECT_EQ(boxes.boxes[1].text, "At line 3 of " + fs);
  const QString good = write("good.fs", ": SQ DUP * ;\n3 SQ .\n");
  EXPECT_TRUE(system.runFile(good)) << "a Forth file is not compiled as JavaScript";
  EXPECT_EQ(boxes.boxes.size(), 2);
}

TEST_F(ScriptSystemTest, SolutionScriptsAskBeforeChangingFiles) {
  BoxRecorder boxes;
  TolmScriptSystem system;
  const QString target = dir.filePath("made.txt");
  const QString script = QString("MVSys.writeStringToFile('%1', 'x')").arg(target);
  // With no hook installed, a solution script may not write.
  EXPECT_EQ(system.evaluateFromSolution(script, "project.js"), QStringList{"false"});
  EXPECT_FALSE(QFile::exists(target));
  Recording hook;
  system.setSolutionApprovalHook(&hook);
  EXPECT_EQ(system.evaluateFromSolution(script, "project.js"), QStringList{"false"});
  EXPECT_EQ(hook.asked, QStringList{"MVSys.writeStringToFile " + target});
  hook.allow = true;
  EXPECT_EQ(system.evaluateFromSolution(script, "project.js"), QStringList{"true"});
  EXPECT_TRUE(QFile::exists(target));
  QFile::remove(target);
  // The user's own scripts are not asked about.
  hook.asked.clear();
  EXPECT_EQ(system.evaluate(script, false, "mine.js"), QStringList{"true"});
  EXPECT_TRUE(hook.asked.isEmpty());
}

} // namespace
