#include "ClangNavigator.h"
#include "ClangTestSupport.h"
#include "CodeCompletion.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

namespace {

QString boardFile(const char *name)
{
  return QStringLiteral(MORVALEN_TEST_DATA "/fixtures/board/") + QString::fromLatin1(name);
}

// The names clang itself offers at a 1-based place, keeping those whose name
// begins with prefix in any case.
QSet<QString> clangCompletions(const QString &path, int line, int column, const QString &prefix)
{
  const QByteArray out = runReference(
      QStringLiteral(LANGUAGE_CLANG),
      {QStringLiteral("-fsyntax-only"), QStringLiteral("-Xclang"),
       QStringLiteral("-code-completion-at=%1:%2:%3").arg(path).arg(line).arg(column), path});
  QSet<QString> names;
  for (const QByteArray &l : out.split('\n')) {
    if (!l.startsWith("COMPLETION: "))
      continue;
    const int colon = l.indexOf(" : ");
    const QString name = QString::fromUtf8(colon < 0 ? l.mid(12) : l.mid(12, colon - 12));
    if (name != QLatin1String("Pattern") && name.startsWith(prefix, Qt::CaseInsensitive))
      names.insert(name);
  }
  return names;
}

// The declarations clang's AST dump gives for a name: one JSON object each,
// top-level objects start and end at the start of a line.
QList<QJsonObject> clangDeclarations(const QString &path, const QString &name)
{
  const QByteArray out = runReference(QStringLiteral(LANGUAGE_CLANG),
                                      {QStringLiteral("-fsyntax-only"), QStringLiteral("-Xclang"),
                                       QStringLiteral("-ast-dump=json"), QStringLiteral("-Xclang"),
                                       QStringLiteral("-ast-dump-filter=") + name, path});
  QList<QJsonObject> decls;
  QByteArray current;
  for (const QByteArray &l : out.split('\n')) {
    if (l == "{")
      current.clear();
    current += l + '\n';
    if (l == "}") {
      const QJsonObject o = QJsonDocument::fromJson(current).object();
      if (o.value(QStringLiteral("name")).toString() == name)
        decls << o;
    }
  }
  return decls;
}

bool isDefinition(const QJsonObject &decl)
{
  for (const QJsonValue &v : decl.value(QStringLiteral("inner")).toArray())
    if (v.toObject().value(QStringLiteral("kind")).toString() == QLatin1String("CompoundStmt"))
      return true;
  return false;
}

// The place of a declaration as clang reports it: file made absolute,
// 1-based line and column.
ClangLocation placeOf(const QJsonObject &decl)
{
  const QJsonObject loc = decl.value(QStringLiteral("loc")).toObject();
  return ClangLocation{QFileInfo(loc.value(QStringLiteral("file")).toString()).absoluteFilePath(),
                       loc.value(QStringLiteral("line")).toInt(), loc.value(QStringLiteral("col")).toInt()};
}

class CodeCompletionTest : public ::testing::TestWithParam<BridgeKind>
{
protected:
  void SetUp() override
  {
    bridge = makeBridge(GetParam());
    ASSERT_TRUE(bridge);
  }
  // Runs a request to its answer (no answer within 30 s fails) and collates.
  bool complete(const QString &path, int line, int caretColumn, CodeCompletionState &state)
  {
    CodeCompletion completion(bridge.get());
    const QString text = QString::fromUtf8(fileLines(path).value(line));
    bool member = false;
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QList<ClangUnsavedFile> unsaved{ClangUnsavedFile(path, QString::fromUtf8(f.readAll()))};
    if (!completion.start(path, {path}, unsaved, text, line, caretColumn, true, state, &member))
      return false;
    QDeadlineTimer deadline(30000);
    while (completion.pending()) {
      if (deadline.hasExpired()) {
        ADD_FAILURE() << "no completion answer within 30 s";
        return false;
      }
      usleep(1000);
    }
    completion.collate(state, member, false);
    completion.releaseUnit();
    return true;
  }
  std::unique_ptr<ClangInterface> bridge;
};

TEST(CodeCompletionContext, WhereCompletionIsAskedFor)
{
  struct Case
  {
    const char *line;
    bool wanted, member;
    const char *word;
    int column;
  } cases[] = {
      {"  p->", true, true, "", 6},
      {"  p->po", true, true, "po", 6},
      {"  green.", true, true, "", 9},
      {"  std::", true, true, "", 8},
      {"#", true, true, "", 2},
      {"x = 12", false, false, "12", 4},
      {"a = foo", true, false, "foo", 4},
      {"f(a, ", true, false, "", 5},
      {"  case 1:", true, false, "", 10},
      {"  ", false, false, "", 1},
      {"strc", true, false, "strc", 1},
      {"a > b", true, false, "b", 4},
  };
  for (const Case &c : cases) {
    const QString line = QString::fromLatin1(c.line);
    const CodeCompletion::Context got = CodeCompletion::context(line, int(line.size()));
    EXPECT_EQ(got.wanted, c.wanted) << c.line;
    EXPECT_EQ(got.memberAccess, c.member) << c.line;
    EXPECT_EQ(got.typedWord, QString::fromLatin1(c.word)) << c.line;
    EXPECT_EQ(got.column, c.column) << c.line;
  }
  // A caret past the end of the line (virtual space) counts from the end.
  EXPECT_EQ(CodeCompletion::context(QStringLiteral("p->"), 40).column, 4);
}

TEST_P(CodeCompletionTest, CompletionEqualsClangsOwn)
{
  const QString path = boardFile("main.c");
  const QList<QByteArray> lines = fileLines(path);
  struct Place
  {
    int line;           // 0-based
    const char *after;  // the caret stands after this text of the line
    const char *word;   // the word typed so far
  } places[] = {
      {10, "p->", ""},          // members of a struct through a pointer
      {12, "green.", ""},       // members of a struct
      {12, "green.pi", "pi"},   // a member begun
      {11, "str", "str"},       // functions of <string.h>
      {11, "strc", "strc"},
      {9, "board_", "board_"},  // functions of the project's header
  };
  for (const Place &p : places) {
    const QByteArray &text = lines[p.line];
    const int caret = text.indexOf(p.after) + int(strlen(p.after));
    const int wordStart = caret - int(strlen(p.word));
    const QSet<QString> expected = clangCompletions(path, p.line + 1, wordStart + 1, QString::fromLatin1(p.word));
    ASSERT_FALSE(expected.isEmpty()) << p.after;
    CodeCompletionState state;
    ASSERT_TRUE(complete(path, p.line, caret, state)) << p.after;
    EXPECT_EQ(state.typedWord, QString::fromLatin1(p.word));
    QSet<QString> actual;
    static const QRegularExpression tail(QStringLiteral("(\\(|::).*$"));
    for (const Suggestion &s : state.suggestions) {
      QString typed = s.insertionText;
      typed.remove(tail);
      actual.insert(typed);
      EXPECT_EQ(s.replaceLength, int(strlen(p.word)));
    }
    EXPECT_EQ(actual, expected) << p.after;
  }
  // strcpy comes with its signature and the template text of its call.
  CodeCompletionState state;
  const int caret = lines[11].indexOf("strcpy") + 6;
  ASSERT_TRUE(complete(path, 11, caret, state));
  bool seen = false;
  for (const Suggestion &s : state.suggestions)
    if (s.insertionText.startsWith(QLatin1String("strcpy"))) {
      seen = true;
      EXPECT_EQ(CodeCompletion::iconKind(s.cursorKind), 3);
      EXPECT_TRUE(s.templateText.startsWith(QLatin1String("strcpy(|"))) << s.templateText.toStdString();
    }
  EXPECT_TRUE(seen);
  // Nothing is asked for after a number.
  CodeCompletion none(bridge.get());
  CodeCompletionState empty;
  empty.suggestions.append(Suggestion());
  EXPECT_FALSE(none.start(path, {path}, {}, QStringLiteral("  x = 12"), 5, 8, true, empty));
  EXPECT_TRUE(empty.isEmpty());
}

TEST_P(CodeCompletionTest, GoToDefinitionAcrossBoardSources)
{
  const QString main = boardFile("main.c");
  const QString board = boardFile("board.c");
  const QString header = boardFile("board.h");
  const QList<QByteArray> lines = fileLines(main);
  const ClangTranslationUnit unit = bridge->parse(0, {}, {main}, false, false);
  ASSERT_NE(unit, 0u);
  ClangNavigator navigator(bridge.get());
  const QList<ClangNavigator::ProjectSource> sources{{main, {main}}, {board, {board}}};

  // The references: where clang's AST dump puts the declaration (in the
  // header, seen from main.c) and the definition (in board.c).
  struct Symbol
  {
    const char *name;
    int line;  // 0-based line of main.c that uses it
  } symbols[] = {{"board_init", 9}, {"board_read", 10}};
  for (const Symbol &s : symbols) {
    const QString name = QString::fromLatin1(s.name);
    const QList<QJsonObject> seenFromMain = clangDeclarations(main, name);
    const QList<QJsonObject> seenFromBoard = clangDeclarations(board, name);
    ASSERT_FALSE(seenFromMain.isEmpty());
    ClangLocation declaration = placeOf(seenFromMain.front()), definition;
    for (const QJsonObject &d : seenFromBoard)
      if (isDefinition(d))
        definition = placeOf(d);
    ASSERT_EQ(declaration.fileName, header);
    ASSERT_EQ(definition.fileName, board);

    const int column = lines[s.line].indexOf(s.name) + 2;
    ClangLocation place;
    QString usr;
    ASSERT_TRUE(navigator.goTo(unit, main, s.line + 1, column, true, sources, &place, &usr)) << s.name;
    EXPECT_EQ(place.fileName, definition.fileName);
    EXPECT_EQ(place.line, definition.line);
    EXPECT_EQ(place.column, definition.column);
    EXPECT_TRUE(usr.endsWith(QStringLiteral("@F@") + name)) << usr.toStdString();

    ASSERT_TRUE(navigator.goTo(unit, main, s.line + 1, column, false, sources, &place)) << s.name;
    EXPECT_EQ(place.fileName, declaration.fileName);
    EXPECT_EQ(place.line, declaration.line);
    EXPECT_EQ(place.column, declaration.column);

    // Without board.c among the sources there is no definition to go to.
    EXPECT_FALSE(navigator.goTo(unit, main, s.line + 1, column, true, {{main, {main}}}, &place));
  }

  // strlen's declaration lies in the system's <string.h>.
  const QList<QJsonObject> strlenDecls = clangDeclarations(main, QStringLiteral("strlen"));
  ASSERT_FALSE(strlenDecls.isEmpty());
  const ClangLocation strlenDecl = placeOf(strlenDecls.front());
  ClangLocation place;
  ASSERT_TRUE(navigator.goTo(unit, main, 13, lines[12].indexOf("strlen") + 1, false, sources, &place));
  EXPECT_EQ(QFileInfo(place.fileName).canonicalFilePath(), QFileInfo(strlenDecl.fileName).canonicalFilePath());
  EXPECT_EQ(place.line, strlenDecl.line);
  EXPECT_TRUE(place.fileName.endsWith(QLatin1String("/string.h"))) << place.fileName.toStdString();

  // A struct member's definition is its field in the header.
  ASSERT_TRUE(navigator.goTo(unit, main, 11, lines[10].indexOf("port") + 1, true, sources, &place));
  const QList<QByteArray> headerLines = fileLines(header);
  EXPECT_EQ(place.fileName, header);
  ASSERT_GE(place.line, 1);
  EXPECT_EQ(place.column, headerLines[place.line - 1].indexOf("port") + 1);
  EXPECT_TRUE(headerLines[place.line - 1].contains("int port;"));

  // A place on nothing goes nowhere.
  EXPECT_FALSE(navigator.goTo(unit, main, 3, 1, true, sources, &place));
  bridge->disposeTranslationUnit(unit);
}

INSTANTIATE_TEST_SUITE_P(Bridges, CodeCompletionTest, ::testing::Values(BridgeKind::inProcess, BridgeKind::server),
                         [](const ::testing::TestParamInfo<BridgeKind> &i) {
                           return i.param == BridgeKind::inProcess ? "InProcess" : "Server";
                         });

TEST(ClangNavigatorTest, IncludeOperands)
{
  struct Case
  {
    const char *line, *operand;
  } cases[] = {
      {"#include \"board.h\"", "\"board.h\""},
      {"  #include <string.h> /* <x> */", "<string.h>"},
      {"#include\"a.h\" // \"b\"", "\"a.h\""},
      {"#define X 1", ""},
      {"x = 1; #include <a.h>", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ClangNavigator::includeOperand(QString::fromLatin1(c.line)), QString::fromLatin1(c.operand)) << c.line;
}

TEST(CodeCompletionTemplates, TemplatesMatchTheTextBeforeTheCaret)
{
  const QList<CodeTemplate> templates{{QStringLiteral("for"), QStringLiteral("for loop"), QStringLiteral("for (|;;) {\n}")},
                                      {QStringLiteral("#if"), QStringLiteral("#if block"), QStringLiteral("#if |\n#endif")},
                                      {QString(), QStringLiteral("comment"), QStringLiteral("/* | */")}};
  struct Case
  {
    const char *before;
    QStringList offered;
    int replace;
  } cases[] = {
      {"  fo", {QStringLiteral("for")}, 2},
      {"fo", {}, 0},
      {"xfo", {}, 0},
      {"  f", {}, 0},   // one character is fewer than two
      {"  #i", {QStringLiteral("#if")}, 2},
      {"x = /*", {QStringLiteral("/* | */")}, 2},
  };
  for (const Case &c : cases) {
    CodeCompletionState state;
    CodeCompletion::addTemplates(state, templates, QString::fromLatin1(c.before), 2);
    QStringList offered;
    for (const Suggestion &s : state.suggestions) {
      offered << s.insertionText;
      EXPECT_EQ(s.replaceLength, c.replace) << c.before;
      EXPECT_EQ(CodeCompletion::iconKind(s.cursorKind), 5);
    }
    EXPECT_EQ(offered, c.offered) << c.before;
  }
  // The whole name typed becomes the typed word.
  CodeCompletionState state;
  CodeCompletion::addTemplates(state, templates, QStringLiteral("  for"), 2);
  EXPECT_EQ(state.typedWord, QStringLiteral("for"));
}

TEST(CodeCompletionTemplates, SortingAndTheCurrentRow)
{
  QList<Suggestion> list;
  for (const char *t : {"zFoo", "afoo", "Foo", "barfoo", "foobar", "_x"}) {
    Suggestion s;
    s.displayText = QString::fromLatin1(t);
    list << s;
  }
  CodeCompletion::sort(list);
  QStringList texts;
  for (const Suggestion &s : list)
    texts << s.displayText;
  EXPECT_EQ(texts, (QStringList{"Foo", "_x", "afoo", "barfoo", "foobar", "zFoo"}));
  // foo in this case at the smallest place: foobar; FOO only in any case.
  EXPECT_EQ(list[CodeCompletion::currentIndex(list, QStringLiteral("foo"))].displayText, QStringLiteral("foobar"));
  EXPECT_EQ(list[CodeCompletion::currentIndex(list, QStringLiteral("FOO"))].displayText, QStringLiteral("Foo"));
  EXPECT_EQ(CodeCompletion::currentIndex(list, QStringLiteral("qq")), -1);
}

} // namespace
