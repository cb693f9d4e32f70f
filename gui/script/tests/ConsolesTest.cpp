// The JavaScript and Forth consoles as a user types into them.

#include "FSConsole.h"
#include "JavaScriptConsole.h"
#include "MyESContext.h"
#include "PelliskConsole.h"
#include "PropertyClass.h"
#include "ScriptTestApplication.h"
#include "ScriptWindow.h"
#include "SimplePropertyValue.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"

#include <QMenu>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct ConsolesTest : ::testing::Test {
  void SetUp() override { scriptTestApplication(); }
};

// Types a line and Return; returns the lines the log gained after the
// input line, up to the new prompt.
QString enter(ConsoleWidget &console, const QString &line) {
  const int before = console.lineCount();
  QTest::keyClicks(&console, line);
  QTest::keyClick(&console, Qt::Key_Return);
  QStringList out;
  for (int i = before; i < console.lineCount() - 1; ++i)
    out.append(console.line(i));
  return out.join(QLatin1Char('\n'));
}

TEST_F(ConsolesTest, JavaScriptInputsShareOneContext) {
  JavaScriptConsole console;
  EXPECT_EQ(console.line(0), ">");
  struct Case {
    const char *input;
    const char *output;
  };
  const Case cases[] = {
      {"1+2", "3"},
      {"var x = 5", "5"},
      {"var y", ""},
      {"x", "5"},
      {"x * 2 + 'px'", "10px"},
      {"function sq(n) { return n * n; }", ""},
      {"sq(12)", "144"},
      {"never_declared", ""},
      {"[1, 2, 3].join('-')", "1-2-3"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(enter(console, c.input), c.output) << c.input;
  EXPECT_EQ(console.line(console.lineCount() - 1), ">");
}

TEST_F(ConsolesTest, JavaScriptErrorsAreWrittenAndTheConsoleGoesOn) {
  JavaScriptConsole console;
  const QString syntax = enter(console, "1 +* 2");
  const QStringList lines = syntax.split('\n');
  ASSERT_EQ(lines.size(), 2) << syntax;
  EXPECT_FALSE(lines[0].isEmpty());
  EXPECT_EQ(lines[1], "line:1");
  EXPECT_EQ(enter(console, "null.f()").split('\n').size(), 2);
  // An engine failure ends the input, not the program.
  const QString fatal = enter(console, "function f() { return f(); } f()");
  EXPECT_EQ(fatal, "Fatal error: virtual machine stack too small");
  EXPECT_EQ(enter(console, "6*7"), "42") << "the context survives";
  EXPECT_EQ(enter(console, "typeof f"), "function");
  console.deleteContext();
  EXPECT_EQ(enter(console, "typeof f"), "undefined") << "a new context knows nothing of the old";
}

TEST_F(ConsolesTest, StopEndsALoopAndANestedInputDoesNotEndTheFirst) {
  JavaScriptConsole console;
  // A nested input typed while the first runs completes and leaves the
  // first running.
  bool nestedDone = false;
  QTimer::singleShot(0, &console, [&] {
    EXPECT_TRUE(console.isRunning());
    QMenu menu;
    console.fillContextMenu(&menu);
    EXPECT_EQ(menu.actions().last()->text(), "Stop");
    QMetaObject::invokeMethod(&console, "process", Q_ARG(QString, "40+2"));
    nestedDone = true;
  });
  const QString out = enter(console, "var n = 0; while (n < 20000) n++; n");
  EXPECT_TRUE(nestedDone);
  EXPECT_TRUE(out.contains("42")) << out;
  EXPECT_TRUE(out.endsWith("20000")) << out;

  // Stop from the context menu ends an endless loop without an error.
  QTimer::singleShot(50, &console, [&] {
    QMenu menu;
    console.fillContextMenu(&menu);
    menu.actions().last()->trigger();
  });
  EXPECT_EQ(enter(console, "while (true) {}"), "Stopped");
  EXPECT_FALSE(console.isRunning());
  EXPECT_EQ(enter(console, "n"), "20000");
  QMenu menu;
  console.fillContextMenu(&menu);
  ASSERT_NE(menu.actions().last()->menu(), nullptr);
  EXPECT_EQ(menu.actions().last()->text(), "History");
}

TEST_F(ConsolesTest, ForthLinesAnswerOnTheSameLine) {
  PropertyClass cls(PelliskConsole::historySetting, PropertyClass::StringList);
  SimplePropertyValue history(&cls);
  FSConsole console(nullptr, &history);
  EXPECT_TRUE(console.text().startsWith("Tarvik Pellisk Interpreter v1.0.0\n"));
  const int at = console.lineCount() - 1;
  QTest::keyClicks(&console, "1 2 + .");
  QTest::keyClick(&console, Qt::Key_Return);
  EXPECT_EQ(console.line(at), "1 2 + . 3  OK");
  EXPECT_EQ(console.prompt(), "");
  QTest::keyClicks(&console, ": SQ DUP *");
  QTest::keyClick(&console, Qt::Key_Return);
  EXPECT_EQ(console.line(at + 1), ": SQ DUP * ");
  EXPECT_EQ(console.prompt(), ">") << "a definition continues on the next line";
  QTest::keyClicks(&console, ";");
  QTest::keyClick(&console, Qt::Key_Return);
  EXPECT_EQ(console.line(at + 2), ">;  OK");
  QTest::keyClicks(&console, "7 SQ .");
  QTest::keyClick(&console, Qt::Key_Return);
  EXPECT_EQ(console.line(at + 3), "7 SQ . 49  OK");
  QTest::keyClicks(&console, "FOO");
  QTest::keyClick(&console, Qt::Key_Return);
  EXPECT_EQ(console.line(at + 4), "FOO undefined word: FOO");
  EXPECT_EQ(console.line(at + 5), " OK");
  EXPECT_EQ(history.stringListValue(), (QStringList{"1 2 + .", ": SQ DUP *", ";", "7 SQ .", "FOO"}));
  // Completion from the interpreter's word list.
  QTest::keyClicks(&console, "1 sq");
  QTest::keyClick(&console, Qt::Key_Tab);
  EXPECT_EQ(console.input(), "1 SQ ");
}

TEST_F(ConsolesTest, ScriptWindowHoldsTheConsolePages) {
  ScriptWindow window("&Script Console", "ScriptWindow", nullptr, "$ide_script_console_window");
  EXPECT_EQ(JavaScriptConsole::instance(), window.javaScriptConsole());
  EXPECT_EQ(window.pageCount(), 1);
  EXPECT_FALSE(window.tabs()->isVisibleTo(&window));
  auto *forth = new FSConsole;
  EXPECT_EQ(window.addPage(forth, "Forth"), 1);
  EXPECT_TRUE(window.tabs()->isVisibleTo(&window));
  window.raiseWidget(1);
  EXPECT_EQ(window.stack()->currentWidget(), forth);
  EXPECT_EQ(window.tabs()->currentIndex(), 1);
}

} // namespace

namespace {
class NoSave : public EnvironmentSettings::SaveScheduler {
public:
  void start(int, std::function<void()>) override {}
};
} // namespace

// With the program's environment settings, each console keeps its input
// history in its own hidden setting, and a console made later (the next
// run) starts with it.
TEST_F(ConsolesTest, InputHistoriesAreKeptInTheirSettings) {
  QTemporaryDir root;
  const QString before = EnvironmentSettings::rootUserDirectory();
  EnvironmentSettings::setRootUserDirectory(root.path());
  {
    EnvironmentSettings settings(new NoSave);
    settings.setSaveEnabled(false);
    settings.defineSettings();
    ASSERT_EQ(EnvironmentSettings::instance(), &settings);
    {
      JavaScriptConsole js;
      enter(js, QStringLiteral("1 + 2"));
      FSConsole forth;
      enter(forth, QStringLiteral("1 2 + ."));
    }
    auto stored = [&](const char *key) {
      EnvironmentPropertyValue *v = settings.option(QString::fromLatin1(key));
      return v ? settings.value(v) : QString();
    };
    EXPECT_TRUE(stored("Environment/JavaScript/Console History").contains(QStringLiteral("1 + 2")));
    EXPECT_TRUE(stored("Environment/Pellisk/Console History").contains(QStringLiteral("1 2 + .")));
    EXPECT_FALSE(stored("Environment/Pellisk/Console History").contains(QStringLiteral("1 + 2")));
    JavaScriptConsole next;
    EXPECT_EQ(next.history(), QStringList{QStringLiteral("1 + 2")});
    FSConsole nextForth;
    EXPECT_EQ(nextForth.history(), QStringList{QStringLiteral("1 2 + .")});
  }
  EnvironmentSettings::setRootUserDirectory(before);
}
