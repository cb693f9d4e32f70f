// The console engine: its answers, completion and the IDE words.
#include "ForthTestSupport.h"
#include "PelliskConsole.h"
#include "PelliskIdeInterface.h"
#include "HException.h"
#include "WordList.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {
class FakeIde : public PelliskIdeInterface
{
public:
  bool editorOperation(EditorOperation operation) override
  {
    calls.append(QStringLiteral("edit %1").arg(int(operation)));
    return haveEditor;
  }
  bool editorInsert(const QString &text) override
  {
    calls.append(QStringLiteral("insert ") + text);
    return haveEditor;
  }
  bool isDebugging() override { return debugging; }
  void activateAction(const QString &actionName) override
  {
    if (actionName == QLatin1String("Debug.Stop"))
      throw HException("no debug session");
    calls.append(QStringLiteral("action ") + actionName);
  }
  QString localVariablesText() override { return locals; }
  void externalBrowserShowURL(const QString &url) override { calls.append(QStringLiteral("browse ") + url); }
  void focusConsoleWindow() override { focused++; }

  bool haveEditor = true;
  bool debugging = false;
  QString locals;
  QStringList calls;
  int focused = 0;
};
} // namespace

TEST(PelliskConsole, AnswersLines)
{
  FakeIde ide;
  PelliskConsole console(&ide);
  EXPECT_TRUE(console.banner().startsWith(QStringLiteral("Tarvik Pellisk Interpreter v1.0.0\n")));
  EXPECT_TRUE(console.banner().endsWith(QStringLiteral("\n\nOK\n")));
  EXPECT_EQ(console.process(QStringLiteral("1 2 + .")), QStringLiteral(" 3  OK"));
  EXPECT_EQ(console.prompt(), QString());
  EXPECT_EQ(console.process(QStringLiteral(": SQ DUP *")), QStringLiteral(" "));
  EXPECT_EQ(console.prompt(), QStringLiteral(">"));
  EXPECT_EQ(console.process(QStringLiteral(";")), QStringLiteral("  OK"));
  EXPECT_EQ(console.prompt(), QString());
  EXPECT_EQ(console.process(QStringLiteral("7 SQ .")), QStringLiteral(" 49  OK"));
  EXPECT_EQ(console.process(QStringLiteral("FOO")), QStringLiteral(" undefined word: FOO\n OK"));
  EXPECT_EQ(console.lastError(), QStringLiteral("undefined word: FOO"));
  EXPECT_EQ(console.process(QStringLiteral(": DUP 1 ;")), QStringLiteral(" redefining built-in DUP in vocabulary FORTH\n OK"));
  EXPECT_EQ(console.process(QString()), QStringLiteral("  OK"));
  EXPECT_EQ(ide.focused, 7);
  EXPECT_EQ(QString::fromLatin1(PelliskConsole::historySetting), QStringLiteral("Environment/Pellisk/Console History"));
}

TEST(PelliskConsole, CompletesWordNames)
{
  PelliskConsole console;
  EXPECT_EQ(console.completions(QStringLiteral("du")), QStringList{QStringLiteral("DUP")});
  console.process(QStringLiteral(": DUMMY ;"));
  EXPECT_EQ(console.completions(QStringLiteral("Du")), (QStringList{QStringLiteral("DUMMY"), QStringLiteral("DUP")}));
  EXPECT_EQ(console.completions(QStringLiteral("EDIT-UN")), (QStringList{QStringLiteral("EDIT-UNDO"), QStringLiteral("EDIT-UNDO-ALL")}));
  EXPECT_TRUE(console.completions(QStringLiteral("ZZZ")).isEmpty());
  console.process(QStringLiteral("PREVIOUS"));
  EXPECT_TRUE(console.completions(QStringLiteral("d")).isEmpty());
}

TEST(PelliskConsole, IdeWordsRunAgainstTheInterface)
{
  FakeIde ide;
  PelliskConsole console(&ide);
  EXPECT_EQ(console.interpreter().forthWordList->names.size(), 191 + 43);
  console.process(QStringLiteral("EDIT-UNDO EDIT-FIND-DIALOG S\" text\" EDIT-INSERT DEBUG-GO HELP-FAQ S\" http://x/\" LAUNCH-BROWSER"));
  EXPECT_EQ(ide.calls, (QStringList{QStringLiteral("edit %1").arg(int(PelliskIdeInterface::Undo)),
                                    QStringLiteral("edit %1").arg(int(PelliskIdeInterface::FindDialog)), QStringLiteral("insert text"),
                                    QStringLiteral("action Debug.Go"), QStringLiteral("action HelpFAQ"), QStringLiteral("browse http://x/")}));
  EXPECT_EQ(console.interpreter().dataStack.depth(), 0);
  // Without an editor the editor words do nothing and EDIT-INSERT still
  // consumes its string.
  ide.haveEditor = false;
  console.process(QStringLiteral("EDIT-UNDO S\" t\" EDIT-INSERT DEPTH"));
  EXPECT_EQ(console.interpreter().dataStack.pop().asInteger(), 0);
  EXPECT_EQ(console.process(QStringLiteral("DEBUGGING? .")), QStringLiteral(" 0  OK"));
  ide.debugging = true;
  EXPECT_EQ(console.process(QStringLiteral("DEBUGGING? .")), QStringLiteral(" 1  OK"));
  EXPECT_EQ(console.process(QStringLiteral(".LOCALS")), QStringLiteral("  OK"));
  ide.locals = QStringLiteral("i = 3\n");
  EXPECT_EQ(console.process(QStringLiteral(".LOCALS")), QStringLiteral(" i = 3\n OK"));
  EXPECT_EQ(console.process(QStringLiteral("5 LAUNCH-BROWSER")), QStringLiteral(" invalid argument: string required\n OK"));
  EXPECT_EQ(console.process(QStringLiteral("LAUNCH-BROWSER")), QStringLiteral(" stack underflow\n OK"));
  // A failing IDE operation is shown and the console goes on.
  for (int i = 0; i < 20; i++)
    EXPECT_EQ(console.process(QStringLiteral("DEBUG-STOP")), QStringLiteral(" no debug session\n OK"));
  EXPECT_EQ(console.interpreter().interpretDepth, 0);
  EXPECT_EQ(console.process(QStringLiteral("' EDIT-UNDO >BODY")), QStringLiteral(" >BODY not allowed on imported word EDIT-UNDO\n OK"));
  EXPECT_EQ(console.process(QStringLiteral("1 2 + .")), QStringLiteral(" 3  OK"));
}

TEST(PelliskConsole, RunnerReadsPipedInput)
{
  QProcess p;
  p.start(QStringLiteral(MORVALEN_FORTHRUN), QStringList());
  ASSERT_TRUE(p.waitForStarted());
  p.write(": SQ DUP *\n; 6 SQ .\r\nNOPE\n10 0 DO\n");
  p.closeWriteChannel();
  ASSERT_TRUE(p.waitForFinished(30000));
  EXPECT_EQ(QString::fromLatin1(p.readAllStandardOutput()),
            QStringLiteral(" \n 36  OK\n undefined word: NOPE\n OK\n no current definition\n OK\n"));
  EXPECT_EQ(p.exitCode(), 1);

  QProcess e;
  e.start(QStringLiteral(MORVALEN_FORTHRUN), {QStringLiteral("-steps"), QStringLiteral("10000"), QStringLiteral("-e"),
                                               QStringLiteral(": T BEGIN AGAIN ; 1 . T 2 .")});
  ASSERT_TRUE(e.waitForFinished(30000));
  EXPECT_EQ(QString::fromLatin1(e.readAllStandardOutput()), QStringLiteral("1 "));
  EXPECT_EQ(QString::fromLatin1(e.readAllStandardError()), QStringLiteral("error: user interrupt: run stopped after 10000 steps\n"));
  EXPECT_EQ(e.exitCode(), 1);

  QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("prog.fs"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(": SQ DUP * ;\n3 SQ .\nNOPE\n");
  f.close();
  QProcess file;
  file.start(QStringLiteral(MORVALEN_FORTHRUN), {path});
  ASSERT_TRUE(file.waitForFinished(30000));
  EXPECT_EQ(QString::fromLatin1(file.readAllStandardOutput()), QStringLiteral("9 "));
  EXPECT_EQ(QString::fromLatin1(file.readAllStandardError()), QStringLiteral("error: %1:3: undefined word: NOPE\n").arg(path));
  EXPECT_EQ(file.exitCode(), 1);
  QProcess missing;
  missing.start(QStringLiteral(MORVALEN_FORTHRUN), {dir.filePath(QStringLiteral("absent.fs"))});
  ASSERT_TRUE(missing.waitForFinished(30000));
  EXPECT_TRUE(QString::fromLatin1(missing.readAllStandardError()).startsWith(QStringLiteral("error: can't open file"))) ;
  EXPECT_EQ(missing.exitCode(), 1);
}
