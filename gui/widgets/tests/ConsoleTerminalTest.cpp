// The console widget's input line, history and completion, and the terminal
// widget over a pseudo-terminal whose line discipline echoes what it gets.

#include "AutocompleteInterface.h"
#include "ConsoleWidget.h"
#include "PropertyClass.h"
#include "SimplePropertyValue.h"
#include "TerminalWidget.h"
#include "TestApplication.h"
#include "TolmListBox.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct ConsoleTest : ::testing::Test {
  void SetUp() override { testApplication(); }
};

class FakeCompletions : public AutocompleteInterface {
public:
  QStringList words;
  QString asked;
  QStringList completions(const QString &prefix) override {
    asked = prefix;
    QStringList out;
    for (const QString &w : words)
      if (w.startsWith(prefix, Qt::CaseInsensitive))
        out.append(w);
    return out;
  }
};

void type(QWidget *w, const QString &text) { QTest::keyClicks(w, text); }

TEST_F(ConsoleTest, InputLineEditsAndEndsWithReturn) {
  ConsoleWidget console;
  QSignalSpy ready(&console, &ConsoleWidget::inputReady);
  console.append("output");
  console.startInput(">");
  EXPECT_EQ(console.lineCount(), 2) << "a prompt on a non-empty line starts a new line";
  type(&console, "1+3");
  QTest::keyClick(&console, Qt::Key_Left);
  QTest::keyClick(&console, Qt::Key_Backspace);
  type(&console, "-");
  EXPECT_EQ(console.line(1), ">1-3");
  EXPECT_EQ(console.cursorPosition().column, 3);
  QTest::keyClick(&console, Qt::Key_Home);
  QTest::keyClick(&console, Qt::Key_Delete);
  EXPECT_EQ(console.input(), "-3");
  QTest::keyClick(&console, Qt::Key_Tab); // no provider: nothing
  QTest::keyClick(&console, Qt::Key_Escape);
  QTest::keyClick(&console, Qt::Key_Return);
  ASSERT_EQ(ready.size(), 1);
  EXPECT_EQ(ready.at(0).at(0).toString(), "-3");
  EXPECT_FALSE(console.inputActive());
  EXPECT_EQ(console.text(), "output\n>-3\n");
  // Keys while no input is active change nothing.
  type(&console, "zz");
  EXPECT_EQ(console.text(), "output\n>-3\n");
}

TEST_F(ConsoleTest, HistoryStoresOnceAndNavigates) {
  PropertyClass cls("Environment/Pellisk/Console History", PropertyClass::StringList);
  SimplePropertyValue store(&cls);
  store.setStringList({"first"});
  ConsoleWidget console(nullptr, &store);
  EXPECT_EQ(console.history(), QStringList{"first"});
  for (const char *line : {"a", "a", "b"}) {
    console.startInput(">");
    type(&console, line);
    QTest::keyClick(&console, Qt::Key_Return);
  }
  EXPECT_EQ(console.history(), (QStringList{"first", "a", "b"}));
  EXPECT_EQ(store.stringListValue(), (QStringList{"first", "a", "b"}));
  console.startInput(">");
  QTest::keyClick(&console, Qt::Key_Up);
  EXPECT_EQ(console.input(), "b");
  for (int i = 0; i < 5; ++i)
    QTest::keyClick(&console, Qt::Key_Up);
  EXPECT_EQ(console.input(), "first") << "Up at the oldest entry stays there";
  QTest::keyClick(&console, Qt::Key_Down);
  EXPECT_EQ(console.input(), "a");
  QTest::keyClick(&console, Qt::Key_Down);
  QTest::keyClick(&console, Qt::Key_Down);
  EXPECT_EQ(console.input(), "") << "Down past the newest entry empties the input";
  EXPECT_EQ(console.historyIndex(), 3);
  QMenu menu;
  console.addHistoryMenu(&menu);
  ASSERT_EQ(menu.actions().size(), 1);
  QMenu *sub = menu.actions().at(0)->menu();
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(menu.actions().at(0)->text(), "History");
  ASSERT_EQ(sub->actions().size(), 3);
  EXPECT_EQ(sub->actions().at(0)->text(), "b") << "newest first";
  sub->actions().at(2)->trigger();
  EXPECT_EQ(console.input(), "first");
}

TEST_F(ConsoleTest, CompletionExtendsCompletesAndOffersAList) {
  FakeCompletions words;
  words.words = {"DUMP", "DUPLICATE", "DUPLEX", "SWAP"};
  ConsoleWidget console(nullptr, nullptr, &words);
  console.resize(400, 200);
  console.show();
  console.startInput("");
  type(&console, "1 du");
  QTest::keyClick(&console, Qt::Key_Tab);
  EXPECT_EQ(words.asked, "du");
  EXPECT_EQ(console.input(), "1 du") << "DUMP, DUPLICATE and DUPLEX share only DU";
  ASSERT_NE(console.completionList(), nullptr) << "the typed word is the common prefix: the list opens";
  EXPECT_EQ(console.completionList()->count(), 3);
  console.completionSelected("DUPLEX");
  EXPECT_EQ(console.input(), "1 DUPLEX ");
  QApplication::processEvents();
  EXPECT_EQ(console.completionList(), nullptr);

  type(&console, "dup");
  QTest::keyClick(&console, Qt::Key_Tab);
  EXPECT_EQ(console.input(), "1 DUPLEX DUPL") << "a longer shared prefix extends the word without a list";
  EXPECT_EQ(console.completionList(), nullptr);
  type(&console, "i");
  QTest::keyClick(&console, Qt::Key_Tab);
  EXPECT_EQ(console.input(), "1 DUPLEX DUPLICATE ") << "one candidate completes and adds a blank";
  type(&console, "xyz");
  QTest::keyClick(&console, Qt::Key_Tab);
  EXPECT_EQ(console.input(), "1 DUPLEX DUPLICATE xyz");
}

// A connection over the master side of a pseudo-terminal.
class PtyIO : public TerminalWidgetIOInterface {
public:
  int master = -1;
  bool failWrites = false;
  int opens = 0;
  bool open(const QString &) override {
    ++opens;
    return master >= 0;
  }
  void close() override {}
  int read() override {
    unsigned char c;
    return ::read(master, &c, 1) == 1 ? c : -1;
  }
  int write(int c) override {
    if (failWrites)
      return -1;
    const unsigned char b = static_cast<unsigned char>(c);
    return ::write(master, &b, 1) == 1 ? 1 : -1;
  }
};

struct Pty {
  int master = -1, slave = -1;
  explicit Pty(bool echo) {
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
      return;
    termios t;
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    if (echo)
      t.c_lflag |= ECHO;
    t.c_lflag &= ~(ECHOCTL | ECHONL);
    tcsetattr(slave, TCSANOW, &t);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  }
  ~Pty() {
    if (master >= 0)
      ::close(master);
    if (slave >= 0)
      ::close(slave);
  }
  void send(const QByteArray &bytes) { ASSERT_EQ(::write(slave, bytes.constData(), bytes.size()), bytes.size()); }
};

// Polls until the widget has taken in everything waiting (bounded).
void drain(TerminalWidget &t) {
  for (int i = 0; i < 50; ++i) {
    QTest::qWait(5);
    t.poll();
  }
}

TEST_F(ConsoleTest, TerminalReceivesTheCharacterTable) {
  struct Case {
    QByteArray received;
    bool crIsNewline;
    QString text;
  };
  const QList<Case> cases = {
      {"ab\rc", false, "c"},
      {"ab\rc", true, "ab\nc"},
      {"ab\r\ncd", false, "ab\ncd"},
      {"ab\n\bx", false, "abx"},
      {"a\x01\x7f" "b", false, "a\x7f" "b"},
      {"\033[31mred", false, "\033[31mred"},
      {"12345\r\033[2Kok", false, "ok"},
  };
  for (const Case &c : cases) {
    Pty pty(false);
    ASSERT_GE(pty.master, 0);
    PtyIO io;
    io.master = pty.master;
    TerminalWidget term;
    term.setIO(&io);
    term.setCarriageReturnIsNewline(c.crIsNewline);
    ASSERT_TRUE(term.openConnection("/dev/pts"));
    pty.send(c.received);
    drain(term);
    EXPECT_EQ(term.text(), c.text) << c.received.toStdString();
  }
}

TEST_F(ConsoleTest, TerminalOverAnEchoingPty) {
  Pty pty(true);
  ASSERT_GE(pty.master, 0);
  PtyIO io;
  io.master = pty.master;
  TerminalWidget term;
  term.setIO(&io);
  type(&term, "x");
  EXPECT_EQ(term.text(), "") << "nothing is sent before the connection opens";
  ASSERT_TRUE(term.openConnection("pty"));
  EXPECT_FALSE(term.openConnection("pty")) << "a second open changes nothing";
  EXPECT_EQ(io.opens, 1);
  EXPECT_TRUE(term.pollTimer()->isActive());
  EXPECT_EQ(term.pollTimer()->interval(), 100);
  EXPECT_EQ(term.pollTimer()->objectName(), "terminal-sense-timer");
  type(&term, "hi");
  QTest::keyClick(&term, Qt::Key_Backspace);
  type(&term, "o");
  drain(term);
  // The line discipline echoes h, i, BS and o.
  EXPECT_EQ(term.text(), "ho");
  QTest::keyClick(&term, Qt::Key_Return);
  type(&term, "z");
  drain(term);
  // The echoed carriage return makes z replace the line.
  EXPECT_EQ(term.text(), "z");

  // Local echo with a failing write shows nothing.
  term.clear();
  term.setLocalEcho(true);
  io.failWrites = true;
  type(&term, "q");
  EXPECT_EQ(term.text(), "");
  io.failWrites = false;
  EXPECT_TRUE(term.closeConnection());
  EXPECT_FALSE(term.closeConnection());
  EXPECT_FALSE(term.pollTimer()->isActive());
}

TEST_F(ConsoleTest, TerminalTakesAHundredBytesPerPoll) {
  Pty pty(false);
  PtyIO io;
  io.master = pty.master;
  TerminalWidget term;
  term.setIO(&io);
  ASSERT_TRUE(term.openConnection("pty"));
  term.pollTimer()->stop();
  pty.send(QByteArray(150, 'a'));
  QTest::qWait(20);
  term.poll();
  EXPECT_EQ(term.text().size(), 100);
  term.poll();
  EXPECT_EQ(term.text().size(), 150);
}

} // namespace
