#include "ClangDLL.h"
#include "ClangServer.h"
#include "SuggestionPopup.h"
#include "TolmCodeEdit.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QToolTip>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

inline void PrintTo(const QString &s, std::ostream *out) { *out << '"' << s.toStdString() << '"'; }
inline void PrintTo(const CodeBufferPosition &p, std::ostream *out) { *out << p.line << ":" << p.column; }

namespace {

QApplication *application() {
  if (QApplication *a = qobject_cast<QApplication *>(QCoreApplication::instance())) return a;
  static int argc = 1;
  static char name[] = "guilanguage_tests";
  static char *argv[] = {name, nullptr};
  return new QApplication(argc, argv);
}

QString board(const char *name) {
  return QDir::cleanPath(QStringLiteral(MORVALEN_TEST_DATA "/../../../engine/language/tests/fixtures/board/") +
                         QLatin1String(name));
}

// Runs the event loop until the condition holds; false after 30 s.
template <typename F> bool waitFor(F condition) {
  QDeadlineTimer deadline(30000);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

QStringList rows(QListWidget *list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text().trimmed();
  return out;
}

// The editor with the popup drawn where it stands on the screen.
void shootWithPopup(QWidget &editor, QWidget *popup, const QString &name) {
  QImage image = editor.grab().toImage();
  if (popup) {
    QPainter p(&image);
    p.drawPixmap(editor.mapFromGlobal(popup->pos()), popup->grab());
  }
  for (const QString &dir : {QStringLiteral(MORVALEN_BUILD_DIR "/screens"), QStringLiteral(MORVALEN_BUILD_DIR "/screens/codeedit")}) {
    QDir().mkpath(dir);
    ASSERT_TRUE(image.save(dir + "/" + name + ".png"));
  }
}

class CodeEditClang : public ::testing::Test {
protected:
  void SetUp() override {
    application();
    bridge = new ClangDLL(defaultLibclangPath().toUtf8());
    ASSERT_TRUE(bridge->usable());
    clangBridge = bridge;
    TolmCodeEdit::services().projectSources = [](const QString &) {
      return QList<ClangNavigator::ProjectSource>{{board("main.c"), {board("main.c")}},
                                                  {board("board.c"), {board("board.c")}}};
    };
    TolmCodeEdit::completionSettings().templates = {{"for", "for loop", "for (|;;) {\n}"}};
    edit.resize(900, 420);
    ASSERT_TRUE(edit.loadFile(Path(board("main.c"))));
    edit.show();
    QApplication::processEvents();
  }
  void TearDown() override {
    SuggestionPopup::closePopup();
    QApplication::processEvents();
    clangBridge = nullptr;
    delete bridge;
    TolmCodeEdit::services() = TolmCodeEdit::Services();
    TolmCodeEdit::completionSettings() = TolmCodeEdit::CompletionSettings();
  }
  void caretAt(int line, const char *after) {
    const QString text = edit.document()->buffer().lineText(line);
    edit.document()->setCaret(line, int(text.indexOf(QLatin1String(after))) + int(strlen(after)));
  }
  QApplication *app_ = application();
  ClangDLL *bridge = nullptr;
  TolmCodeEdit edit;
};

TEST_F(CodeEditClang, TypingAMemberAccessOpensTheMemberList) {
  // A new line "  p->" before the call of strcpy, typed as a user types it.
  edit.document()->insertText(CodeBufferPosition(11, 0), "\n");
  edit.document()->setCaret(11, 0);
  edit.setFocus();
  QTest::keyClicks(&edit, "  p-");
  EXPECT_FALSE(SuggestionPopup::isOpen());
  QTest::keyClick(&edit, '>');
  ASSERT_TRUE(waitFor([] { return SuggestionPopup::isOpen(); })) << "no popup after p->";
  EXPECT_TRUE(edit.memberAccess());
  SuggestionPopup *popup = SuggestionPopup::current();
  EXPECT_EQ(rows(popup->suggestionsList()), (QStringList{"brightness", "pin", "port"}));
  // The popup stands under the word's start, just below the caret's row.
  const QPoint local = edit.mapFromGlobal(popup->pos());
  EXPECT_EQ(local.y(), (11 - edit.topLine()) * edit.lineHeight() + edit.lineHeight() + 1);
  EXPECT_EQ(local.x(), edit.gutterWidth() + edit.characterWidth() * 5);
  shootWithPopup(edit, popup, "code-edit-completion");

  // Typing narrows the list; the row that holds the typed word is current.
  QTest::keyClick(&edit, 'p');
  ASSERT_TRUE(waitFor([] { return SuggestionPopup::isOpen() && rows(SuggestionPopup::current()->suggestionsList()).size() == 2; }));
  popup = SuggestionPopup::current();
  EXPECT_EQ(rows(popup->suggestionsList()), (QStringList{"pin", "port"}));
  EXPECT_EQ(popup->suggestionsList()->currentRow(), 0);
  QTest::keyClick(&edit, Qt::Key_Down);
  EXPECT_EQ(popup->suggestionsList()->currentRow(), 1);
  QTest::keyClick(&edit, Qt::Key_Return);
  EXPECT_FALSE(SuggestionPopup::isOpen());
  EXPECT_EQ(edit.document()->buffer().lineText(11), QStringLiteral("  p->port"));
  EXPECT_EQ(edit.document()->caret(), CodeBufferPosition(11, 9));
  // The insertion is one undo step.
  edit.undo();
  EXPECT_EQ(edit.document()->buffer().lineText(11), QStringLiteral("  p->p"));

  // A number asks for nothing and closes the popup.
  edit.document()->setCaret(11, 6);
  QTest::keyClicks(&edit, " = 1");
  QApplication::processEvents();
  EXPECT_FALSE(edit.completionRequested());
  EXPECT_FALSE(SuggestionPopup::isOpen());
}

TEST_F(CodeEditClang, FunctionsOfAHeaderWithTheirSignatures) {
  // "str" at the strcpy call: the functions of <string.h>; the insertion
  // leaves the caret between the parentheses.
  edit.document()->setCaret(11, 0);
  edit.document()->insertText(CodeBufferPosition(11, 0), "  strc\n");
  edit.document()->setCaret(11, 6);
  edit.findSuggestions();
  ASSERT_TRUE(waitFor([] { return SuggestionPopup::isOpen(); }));
  const QStringList list = rows(SuggestionPopup::current()->suggestionsList());
  for (const char *f : {"strcat(", "strchr(", "strcmp(", "strcpy(", "strcspn("})
    EXPECT_TRUE(std::any_of(list.begin(), list.end(), [&](const QString &r) { return r.startsWith(QLatin1String(f)); }))
        << f << " in " << list.join(' ').toStdString();
  for (const QString &r : list) EXPECT_TRUE(r.startsWith(QLatin1String("strc"), Qt::CaseInsensitive)) << r.toStdString();
  QListWidget *l = SuggestionPopup::current()->suggestionsList();
  for (int i = 0; i < l->count(); ++i)
    if (l->item(i)->text().trimmed().startsWith(QLatin1String("strcpy("))) l->setCurrentRow(i);
  ASSERT_TRUE(edit.insertCurrentSuggestion());
  EXPECT_EQ(edit.document()->buffer().lineText(11), QStringLiteral("  strcpy()"));
  EXPECT_EQ(edit.document()->caret(), CodeBufferPosition(11, 9));

  // Inside the call's parentheses: the signature with the first parameter.
  edit.findSuggestions();
  ASSERT_TRUE(waitFor([] { return SuggestionPopup::isOpen(); }));
  SuggestionPopup *popup = SuggestionPopup::current();
  ASSERT_GT(popup->signatureCount(), 0);
  EXPECT_FALSE(popup->headerWidget()->isHidden());
  EXPECT_TRUE(popup->header()->text().contains(QLatin1String("<b>char *"))) << popup->header()->text().toStdString();
  EXPECT_TRUE(popup->header()->text().contains(QLatin1String("strcpy")));
  shootWithPopup(edit, popup, "code-edit-signature");
}

TEST_F(CodeEditClang, ThroughTheIndexServerAMovedCaretAsksAgain) {
  ClangServer server(defaultLibclangPath().toUtf8(), QStringLiteral(MORVALEN_INSTALL_TREE "/bin/index"));
  clangBridge = &server;
  edit.document()->insertText(CodeBufferPosition(11, 0), "  p->;\n  strc\n");
  edit.document()->setCaret(11, 5);
  edit.findSuggestions();
  ASSERT_TRUE(edit.completionRequested());
  // The caret moves before the answer is read: the editor asks again there.
  edit.document()->setCaret(12, 6);
  ASSERT_TRUE(waitFor([&] { return SuggestionPopup::isOpen() && !edit.completionRequested(); }));
  const QStringList list = rows(SuggestionPopup::current()->suggestionsList());
  EXPECT_FALSE(list.contains("pin"));
  EXPECT_TRUE(std::any_of(list.begin(), list.end(), [](const QString &r) { return r.startsWith("strcpy("); }))
      << list.join(' ').toStdString();
  EXPECT_FALSE(edit.memberAccess());
  SuggestionPopup::closePopup();
  // And a plain request through the server lists the members.
  edit.document()->setCaret(11, 5);
  edit.findSuggestions();
  ASSERT_TRUE(waitFor([&] { return SuggestionPopup::isOpen() && !edit.completionRequested(); }));
  EXPECT_EQ(rows(SuggestionPopup::current()->suggestionsList()), (QStringList{"brightness", "pin", "port"}));
  SuggestionPopup::closePopup();
  clangBridge = bridge;
}

TEST_F(CodeEditClang, GoToDefinitionOpensTheRightPlace) {
  QSignalSpy opened(&edit, &TolmCodeEdit::openFileRequested);
  // An include line opens the header without libclang.
  edit.document()->setCaret(1, 3);
  clangBridge = nullptr;
  edit.goToDefinition();
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0][0].toString(), board("board.h"));
  EXPECT_EQ(opened[0][1].toInt(), 1);
  clangBridge = bridge;

  // A function declared in board.h and defined in board.c.
  caretAt(9, "  board_i");
  edit.goToDefinition();
  ASSERT_EQ(opened.size(), 2);
  EXPECT_EQ(opened[1][0].toString(), board("board.c"));
  QFile f(board("board.c"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = f.readAll().split('\n');
  const int line = opened[1][1].toInt(), column = opened[1][2].toInt();
  ASSERT_GE(line, 1);
  EXPECT_EQ(lines[line - 1].mid(column - 1, 10), QByteArray("board_init"));
  EXPECT_TRUE(lines[line - 1].startsWith("void board_init("));
  // Its declaration is in the header.
  edit.goToDeclaration();
  ASSERT_EQ(opened.size(), 3);
  EXPECT_EQ(opened[2][0].toString(), board("board.h"));

  // A definition in the same file moves the caret there.
  caretAt(11, "strcpy(na");
  QSignalSpy messages(&edit, &CodeEdit::message);
  edit.goToDefinition();
  EXPECT_EQ(messages.size(), 0) << (messages.isEmpty() ? std::string() : messages[0][0].toString().toStdString());
  EXPECT_EQ(opened.size(), 3);
  EXPECT_EQ(edit.document()->caret(), CodeBufferPosition(3, 12));

  // Nothing to find: a message, the caret stays.
  messages.clear();
  edit.document()->setCaret(11, 17);  // inside the string literal "green"
  edit.goToDefinition();
  EXPECT_EQ(opened.size(), 3);
  EXPECT_EQ(edit.document()->caret(), CodeBufferPosition(11, 17));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0][0].toString(), QStringLiteral("Definition of 'green' not found"));
}

} // namespace

namespace {

// Go to definition where no definition exists: a macro goes to its
// #define, a function only declared (in the C library's header) to its
// declaration, as clang's cursor gives them; the places are those the
// files themselves show.
TEST_F(CodeEditClang, GoToDefinitionOfAMacroOrAnOnlyDeclaredFunction) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString source = dir.filePath("leds.c");
  {
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#include <string.h>\n"
            "#include <stdbool.h>\n"
            "#define LED_COUNT 4\n"
            "static int table[LED_COUNT];\n"
            "bool clear(void)\n"
            "{\n"
            "  memset(table, 0, sizeof table);\n"
            "  return true;\n"
            "}\n");
  }
  TolmCodeEdit::services().projectSources = [source](const QString &) {
    return QList<ClangNavigator::ProjectSource>{{source, {source}}};
  };
  TolmCodeEdit leds;
  leds.resize(600, 300);
  ASSERT_TRUE(leds.loadFile(Path(source)));
  leds.show();
  QSignalSpy opened(&leds, &TolmCodeEdit::openFileRequested);
  QSignalSpy messages(&leds, &CodeEdit::message);

  // The macro: the caret moves to the name of its #define.
  leds.document()->setCaret(3, int(QStringLiteral("static int table[LED_").size()));
  leds.goToDefinition();
  EXPECT_EQ(messages.size(), 0) << (messages.isEmpty() ? std::string() : messages[0][0].toString().toStdString());
  EXPECT_EQ(leds.document()->caret(), CodeBufferPosition(2, int(QStringLiteral("#define ").size())));

  // memset: the line of string.h that declares it, at its name.
  leds.document()->setCaret(6, 4);
  leds.goToDefinition();
  ASSERT_EQ(opened.size(), 1) << (messages.isEmpty() ? std::string() : messages.last()[0].toString().toStdString());
  const QString header = opened[0][0].toString();
  EXPECT_EQ(QFileInfo(header).fileName(), "string.h");
  QFile h(header);
  ASSERT_TRUE(h.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = h.readAll().split('\n');
  const int line = opened[0][1].toInt(), column = opened[0][2].toInt();
  ASSERT_GE(line, 1);
  ASSERT_LE(line, lines.size());
  EXPECT_EQ(lines[line - 1].mid(column - 1, 7), QByteArray("memset "));
  EXPECT_NE(lines[line - 1].indexOf("void *memset"), -1) << lines[line - 1].constData();

  // true (a macro of stdbool.h): its #define there.
  leds.document()->setCaret(7, 10);
  leds.goToDefinition();
  ASSERT_EQ(opened.size(), 2);
  EXPECT_EQ(QFileInfo(opened[1][0].toString()).fileName(), "stdbool.h");
  QFile b(opened[1][0].toString());
  ASSERT_TRUE(b.open(QIODevice::ReadOnly));
  const QList<QByteArray> boolLines = b.readAll().split('\n');
  const int boolLine = opened[1][1].toInt();
  ASSERT_GE(boolLine, 1);
  ASSERT_LE(boolLine, boolLines.size());
  EXPECT_TRUE(boolLines[boolLine - 1].simplified().startsWith("#define true")) << boolLines[boolLine - 1].constData();
}

} // namespace

namespace {

// A point of the editor over the text position, found as the editor maps
// points to positions.
QPoint pointOver(TolmCodeEdit &edit, int line, int column) {
  for (int y = 0; y < edit.height(); y += 2)
    for (int x = edit.gutterWidth(); x < edit.width(); x += 2)
      if (edit.positionFromPoint(QPoint(x, y)) == CodeBufferPosition(line, column)) return QPoint(x, y);
  return QPoint(-1, -1);
}

// The hover text over a symbol is its declaration as the header writes it;
// in the gutter, inside a string and with the setting off there is none.
TEST_F(CodeEditClang, HoverTextShowsTheDeclarationOfTheSymbol) {
  QFile f(board("board.h"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QByteArray declaration;
  for (const QByteArray &line : f.readAll().split('\n'))
    if (line.startsWith("void board_init(")) declaration = line;
  ASSERT_FALSE(declaration.isEmpty());
  declaration.chop(1);  // the ';'

  const QPoint call = pointOver(edit, 9, 4);  // "  board_init(&green);"
  ASSERT_NE(call, QPoint(-1, -1));
  // The bridge joins the declaration's tokens: the same text but for the
  // spaces between them.
  auto tokens = [](QString text) { return text.remove(QLatin1Char(' ')); };
  EXPECT_EQ(tokens(edit.symbolTipAt(call)), tokens(QString::fromLatin1(declaration)));
  // The tool tip event shows it.
  QHelpEvent help(QEvent::ToolTip, call, edit.mapToGlobal(call));
  QApplication::sendEvent(&edit, &help);
  EXPECT_TRUE(waitFor([] { return QToolTip::isVisible(); }));
  EXPECT_EQ(tokens(QToolTip::text()), tokens(QString::fromLatin1(declaration)));
  QToolTip::hideText();

  EXPECT_EQ(edit.symbolTipAt(QPoint(1, call.y())), QString()) << "the gutter";
  const QPoint literal = pointOver(edit, 11, 17);  // inside "green"
  ASSERT_NE(literal, QPoint(-1, -1));
  EXPECT_EQ(edit.symbolTipAt(literal), QString());
  // While debugging the debugger's tips take over.
  TolmCodeEdit::services().debugging = [] { return true; };
  EXPECT_EQ(edit.symbolTipAt(call), QString());
}

} // namespace
