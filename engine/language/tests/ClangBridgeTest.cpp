#include "ClangTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

namespace {

class ClangBridgeTest : public ::testing::TestWithParam<BridgeKind>
{
protected:
  void SetUp() override
  {
    bridge = makeBridge(GetParam());
    ASSERT_TRUE(bridge);
  }
  ClangTranslationUnit parseFile(const QString &path, const QStringList &extra = {}, bool detailed = false,
                                 const QList<ClangUnsavedFile> &unsaved = {})
  {
    return bridge->parse(0, unsaved, QStringList(extra) << path, detailed, false);
  }
  std::unique_ptr<ClangInterface> bridge;
};

struct Diagnostic
{
  QString file;
  int line, column;
  QString text;
  bool operator==(const Diagnostic &o) const
  {
    return file == o.file && line == o.line && column == o.column && text == o.text;
  }
};

std::ostream &operator<<(std::ostream &out, const Diagnostic &d)
{
  return out << d.file.toStdString() << ":" << d.line << ":" << d.column << ": " << d.text.toStdString();
}

TEST_P(ClangBridgeTest, DiagnosticsEqualTheCompilers)
{
  const QString path = fixture("diagnostics.c");
  const QStringList options = {QStringLiteral("-Wall")};
  const QByteArray output = runReference(QStringLiteral(LANGUAGE_CLANG),
                                         QStringList(options) << QStringLiteral("-fsyntax-only")
                                                              << QStringLiteral("-fno-caret-diagnostics")
                                                              << QStringLiteral("-fno-diagnostics-show-option")
                                                              << QStringLiteral("-fno-color-diagnostics") << path);
  // The compiler counts columns in bytes; the bridge in the editor's
  // characters.
  const QList<QByteArray> lines = fileLines(path);
  QList<Diagnostic> expected;
  const QRegularExpression form(QStringLiteral("^(.*):(\\d+):(\\d+): (warning|error|fatal error): (.*)$"));
  for (const QByteArray &l : output.split('\n')) {
    const auto m = form.match(QString::fromUtf8(l));
    if (!m.hasMatch())
      continue;
    const int line = m.captured(2).toInt();
    expected.append({m.captured(1), line, characterColumn(lines.value(line - 1), m.captured(3).toInt()),
                     m.captured(5)});
  }
  ASSERT_GE(expected.size(), 5) << output.constData();

  const ClangTranslationUnit unit = parseFile(path, options);
  ASSERT_NE(unit, 0u);
  QList<Diagnostic> actual;
  const int count = bridge->beginDiagnostics(unit);
  while (const ClangDiagnostic *d = bridge->nextDiagnostic())
    if (d->severity >= 2)
      actual.append({d->fileName, d->line, d->column, d->message});
  EXPECT_GE(count, actual.size());
  EXPECT_EQ(actual, expected);
  bridge->disposeTranslationUnit(unit);
}

// The notes a compiler prints under an error ("previous definition is here",
// "declared here", "expanded from macro") follow their diagnostic, each at its
// own place, with the severity the compiler names.
TEST_P(ClangBridgeTest, NotesFollowTheirDiagnosticAsTheCompilerPrintsThem)
{
  const QString path = fixture("notes.c");
  const QStringList options = {QStringLiteral("-Wall")};
  const QByteArray output = runReference(QStringLiteral(LANGUAGE_CLANG),
                                         QStringList(options) << QStringLiteral("-fsyntax-only")
                                                              << QStringLiteral("-fno-caret-diagnostics")
                                                              << QStringLiteral("-fno-diagnostics-show-option")
                                                              << QStringLiteral("-fno-color-diagnostics") << path);
  const QStringList severities = {QStringLiteral("ignored"), QStringLiteral("note"), QStringLiteral("warning"),
                                  QStringLiteral("error"), QStringLiteral("fatal error")};
  QList<Diagnostic> expected;
  const QRegularExpression form(QStringLiteral("^(.*):(\\d+):(\\d+): (note|warning|error|fatal error): (.*)$"));
  int notes = 0;
  for (const QByteArray &l : output.split('\n')) {
    const auto m = form.match(QString::fromUtf8(l));
    if (!m.hasMatch())
      continue;
    notes += m.captured(4) == QLatin1String("note");
    expected.append({m.captured(1), m.captured(2).toInt(), m.captured(3).toInt(),
                     m.captured(4) + QStringLiteral(": ") + m.captured(5)});
  }
  ASSERT_GE(notes, 4) << output.constData();

  const ClangTranslationUnit unit = parseFile(path, options);
  ASSERT_NE(unit, 0u);
  QList<Diagnostic> actual;
  const int count = bridge->beginDiagnostics(unit);
  while (const ClangDiagnostic *d = bridge->nextDiagnostic()) {
    ASSERT_TRUE(d->severity >= 0 && d->severity < severities.size()) << d->severity;
    actual.append({d->fileName, d->line, d->column, severities[d->severity] + QStringLiteral(": ") + d->message});
  }
  EXPECT_EQ(count, actual.size());
  EXPECT_EQ(actual, expected);
  bridge->disposeTranslationUnit(unit);
}

// An unsaved text with letters beyond Latin-1 before the faults: its columns
// come back in characters, and its contents reach libclang intact.
TEST_P(ClangBridgeTest, UnsavedTextGoesToLibclangAsUtf8)
{
  const QString path = QStringLiteral("/nonexistent/unsaved.c");
  const QString text = QStringLiteral("const char *s = \"\u4e16\u754c\u2603\"; int a = missing_one;\n"
                                      "char t[] = \"\u00e9\u00e8\"; int n[sizeof(t) == 5 ? 1 : -1];\n");
  const ClangTranslationUnit unit = parseFile(path, {}, false, {ClangUnsavedFile(path, text)});
  ASSERT_NE(unit, 0u);
  QList<Diagnostic> actual;
  bridge->beginDiagnostics(unit);
  while (const ClangDiagnostic *d = bridge->nextDiagnostic())
    actual.append({d->fileName, d->line, d->column, d->message});
  // The one fault is the undeclared name; its column is where the name
  // stands in the editor's text.  (The array of size -1 would be an error if
  // the two letters had not arrived as four bytes of UTF-8.)
  ASSERT_EQ(actual.size(), 1) << (actual.isEmpty() ? std::string() : actual[0].text.toStdString());
  EXPECT_EQ(actual[0].line, 1);
  EXPECT_EQ(actual[0].column, text.indexOf(QStringLiteral("missing_one")) + 1);
  EXPECT_EQ(actual[0].text, QStringLiteral("use of undeclared identifier 'missing_one'"));

  // A cursor asked for at a character column finds the identifier there.
  const int column = text.indexOf(QStringLiteral("int a")) + 5;
  const ClangCursor c = bridge->cursorAt(unit, path, 1, column);
  EXPECT_EQ(bridge->cursorSpelling(c), QStringLiteral("a"));
  int line = 0, col = 0;
  EXPECT_EQ(bridge->cursorLocation(c, line, col), path);
  EXPECT_EQ(line, 1);
  EXPECT_EQ(col, column);
  bridge->disposeTranslationUnit(unit);
}

struct Declaration
{
  QString name;
  int kind, line, column;
  bool definition;
  bool operator<(const Declaration &o) const
  {
    return std::tie(line, column, kind, name) < std::tie(o.line, o.column, o.kind, o.name);
  }
  bool operator==(const Declaration &o) const
  {
    return name == o.name && kind == o.kind && line == o.line && column == o.column && definition == o.definition;
  }
};

std::ostream &operator<<(std::ostream &out, const Declaration &d)
{
  return out << d.name.toStdString() << " kind " << d.kind << " at " << d.line << ":" << d.column
             << (d.definition ? " definition" : " declaration");
}

// Walks clang's JSON dump the way the declaration visitor walks the unit.
// The dump leaves out a location's line when it is the line of the location
// written just before, so every location is read in the dump's order.
class DumpWalker
{
public:
  QList<Declaration> found;
  void walk(const QJsonObject &node, const QString &parentKind)
  {
    int line = 0, column = 0;
    readLocation(node.value(QStringLiteral("loc")).toObject(), line, column);
    const QJsonObject range = node.value(QStringLiteral("range")).toObject();
    int ignored1 = 0, ignored2 = 0;
    readLocation(range.value(QStringLiteral("begin")).toObject(), ignored1, ignored2);
    readLocation(range.value(QStringLiteral("end")).toObject(), ignored1, ignored2);

    const QString kind = node.value(QStringLiteral("kind")).toString();
    const bool implicit = node.value(QStringLiteral("isImplicit")).toBool();
    const QJsonArray inner = node.value(QStringLiteral("inner")).toArray();
    int cursorKind = 0;
    if (kind == QLatin1String("CXXRecordDecl") && node.value(QStringLiteral("tagUsed")).toString() == "class" &&
        parentKind != QLatin1String("ClassTemplateDecl"))
      cursorKind = 4;
    else if (kind == QLatin1String("FunctionDecl"))
      cursorKind = 8;
    else if (kind == QLatin1String("VarDecl"))
      cursorKind = 9;
    else if (kind == QLatin1String("TypedefDecl"))
      cursorKind = 20;
    else if (kind == QLatin1String("CXXMethodDecl"))
      cursorKind = 21;
    else if (kind == QLatin1String("CXXConstructorDecl"))
      cursorKind = 24;
    else if (kind == QLatin1String("CXXDestructorDecl"))
      cursorKind = 25;
    else if (kind == QLatin1String("CXXConversionDecl"))
      cursorKind = 26;
    else if (kind == QLatin1String("FunctionTemplateDecl"))
      cursorKind = 30;
    if (cursorKind && !implicit)
      found.append({node.value(QStringLiteral("name")).toString(), cursorKind, line, column,
                    isDefinition(node, kind, parentKind)});
    // Recorded declarations other than classes are not entered, and
    // statements hold no declarations the visitor reaches.
    const bool enter = !implicit && (cursorKind == 0 || cursorKind == 4) && !kind.endsWith(QLatin1String("Stmt"));
    for (const QJsonValue &child : inner) {
      if (enter)
        walk(child.toObject(), kind);
      else
        skip(child.toObject());
    }
  }

private:
  static bool hasBody(const QJsonObject &node)
  {
    for (const QJsonValue &c : node.value(QStringLiteral("inner")).toArray())
      if (c.toObject().value(QStringLiteral("kind")).toString() == QLatin1String("CompoundStmt"))
        return true;
    return false;
  }
  static bool isDefinition(const QJsonObject &node, const QString &kind, const QString &parentKind)
  {
    if (kind == QLatin1String("CXXRecordDecl"))
      return node.value(QStringLiteral("completeDefinition")).toBool();
    if (kind == QLatin1String("TypedefDecl"))
      return true;
    if (kind == QLatin1String("VarDecl")) {
      if (parentKind == QLatin1String("CXXRecordDecl"))
        return false; // a static member declared in its class
      return !(node.value(QStringLiteral("storageClass")).toString() == QLatin1String("extern") &&
               !node.contains(QStringLiteral("init")));
    }
    if (kind == QLatin1String("FunctionTemplateDecl")) {
      for (const QJsonValue &c : node.value(QStringLiteral("inner")).toArray())
        if (c.toObject().value(QStringLiteral("kind")).toString().endsWith(QLatin1String("Decl")) &&
            !c.toObject().value(QStringLiteral("kind")).toString().startsWith(QLatin1String("TemplateType")))
          return hasBody(c.toObject());
      return false;
    }
    return hasBody(node);
  }
  // Reads the locations of a subtree that is not entered, so that the lines
  // written after it are known.
  void skip(const QJsonObject &node)
  {
    int a = 0, b = 0;
    readLocation(node.value(QStringLiteral("loc")).toObject(), a, b);
    const QJsonObject range = node.value(QStringLiteral("range")).toObject();
    readLocation(range.value(QStringLiteral("begin")).toObject(), a, b);
    readLocation(range.value(QStringLiteral("end")).toObject(), a, b);
    for (const QJsonValue &child : node.value(QStringLiteral("inner")).toArray())
      skip(child.toObject());
  }
  void readLocation(QJsonObject where, int &line, int &column)
  {
    if (where.contains(QStringLiteral("spellingLoc")))
      where = where.value(QStringLiteral("spellingLoc")).toObject();
    if (where.isEmpty())
      return;
    if (where.contains(QStringLiteral("line")))
      lastLine = where.value(QStringLiteral("line")).toInt();
    line = lastLine;
    column = where.value(QStringLiteral("col")).toInt();
  }
  int lastLine = 0;
};

QString plainName(QString displayName)
{
  const int paren = displayName.indexOf(QLatin1Char('('));
  if (paren > 0)
    displayName.truncate(paren);
  const int angle = displayName.indexOf(QLatin1Char('<'));
  if (angle > 0 && !displayName.startsWith(QLatin1String("operator")))
    displayName.truncate(angle);
  return displayName;
}

TEST_P(ClangBridgeTest, DeclarationsEqualTheAstDump)
{
  const QString path = fixture("declarations.cpp");
  const QByteArray dump = runReference(QStringLiteral(LANGUAGE_CLANG),
                                       {QStringLiteral("-fsyntax-only"), QStringLiteral("-Xclang"),
                                        QStringLiteral("-ast-dump=json"), path});
  const QJsonDocument document = QJsonDocument::fromJson(dump);
  ASSERT_TRUE(document.isObject());
  DumpWalker walker;
  walker.walk(document.object(), QString());
  QList<Declaration> expected = walker.found;
  ASSERT_GE(expected.size(), 12);

  const ClangTranslationUnit unit = parseFile(path);
  ASSERT_NE(unit, 0u);
  bridge->findDeclarations(unit, false);
  QList<Declaration> actual;
  QList<Declaration> definitions;
  while (const ClangDeclaration *d = bridge->nextDeclaration()) {
    if (d->fileName != path)
      continue;
    EXPECT_FALSE(d->usr.isEmpty()) << d->displayName.toStdString();
    actual.append({plainName(d->displayName), d->cursorKind, d->line, d->column, d->isDefinition});
  }
  std::sort(expected.begin(), expected.end());
  std::sort(actual.begin(), actual.end());
  EXPECT_EQ(actual, expected);

  // Definitions only: the functions with bodies, never anything inside one.
  bridge->findDeclarations(unit, true);
  QList<Declaration> expectedDefinitions;
  for (const Declaration &d : expected)
    if (d.definition && (d.kind == 8 || d.kind == 21 || d.kind == 24 || d.kind == 25 || d.kind == 26 || d.kind == 30))
      expectedDefinitions.append(d);
  while (const ClangDeclaration *d = bridge->nextDeclaration())
    if (d->fileName == path)
      definitions.append({plainName(d->displayName), d->cursorKind, d->line, d->column, d->isDefinition});
  std::sort(definitions.begin(), definitions.end());
  EXPECT_EQ(definitions, expectedDefinitions);
  bridge->disposeTranslationUnit(unit);
}

TEST_P(ClangBridgeTest, DefinitionAndReferencesOfAFunction)
{
  const QString path = fixture("references.c");
  const QList<QByteArray> lines = fileLines(path);
  const ClangTranslationUnit unit = parseFile(path, {}, true);
  ASSERT_NE(unit, 0u);
  // The call of bump in run() refers to the definition on line 3.
  const int line = 4;
  const int column = lines[line - 1].indexOf("bump") + 1;
  ClangCursor use = bridge->cursorAt(unit, path, line, column);
  ClangCursor target = bridge->referencedCursor(use);
  ASSERT_FALSE(bridge->isNullCursor(target));
  EXPECT_EQ(bridge->cursorSpelling(target), QStringLiteral("bump"));
  const QString usr = bridge->cursorUSR(target);
  EXPECT_TRUE(usr.endsWith(QStringLiteral("@F@bump"))) << usr.toStdString();
  ClangCursor found = target;
  EXPECT_TRUE(bridge->findDefinition(unit, found));
  int l = 0, c = 0;
  EXPECT_EQ(bridge->cursorLocation(found, l, c), path);
  EXPECT_EQ(l, 3);
  EXPECT_EQ(c, lines[2].indexOf("bump") + 1);
  EXPECT_TRUE(bridge->isCursorDefinition(found));
  EXPECT_TRUE(bridge->equalCursors(found, bridge->cursorDefinition(target)));

  // References of counter: every place the text names it.
  int counterLine = 0;
  ClangCursor counter = bridge->cursorAt(unit, path, 2, lines[1].indexOf("counter") + 1);
  bridge->findReferences(unit, bridge->cursorUSR(counter).toUtf8());
  QList<QPair<int, int>> expected, actual;
  for (int i = 0; i < lines.size(); ++i)
    for (int at = lines[i].indexOf("counter"); at >= 0; at = lines[i].indexOf("counter", at + 1))
      expected.append({i + 1, at + 1});
  while (const ClangLocation *r = bridge->nextLocation()) {
    EXPECT_EQ(r->fileName, path);
    actual.append({r->line, r->column});
    counterLine = r->line;
  }
  EXPECT_EQ(actual, expected);
  EXPECT_EQ(counterLine, 4);

  // The declaration text of a macro's use.
  ClangCursor macroUse = bridge->cursorAt(unit, path, 4, lines[3].indexOf("LIMIT") + 1);
  EXPECT_EQ(bridge->cursorText(unit, macroUse), QStringLiteral("#define LIMIT 10 "));
  EXPECT_EQ(bridge->cursorText(unit, found), QString());
  bridge->disposeTranslationUnit(unit);
}

TEST_P(ClangBridgeTest, EveryInclusionIsFoundAlsoAfterFunctionBodies)
{
  const QString path = fixture("inclusions.c");
  const ClangTranslationUnit unit = parseFile(path, {}, true);
  ASSERT_NE(unit, 0u);
  QList<int> expected, actual;
  const QList<QByteArray> lines = fileLines(path);
  for (int i = 0; i < lines.size(); ++i)
    if (lines[i].startsWith("#include"))
      expected.append(i + 1);
  ASSERT_EQ(expected.size(), 4);
  bridge->findInclusions(unit);
  // The headers' own inclusions come too; those of the file are the ones
  // asked about.
  int others = 0;
  while (const ClangLocation *l = bridge->nextLocation()) {
    if (l->fileName == path)
      actual.append(l->line);
    else
      ++others;
  }
  EXPECT_GT(others, 0);
  EXPECT_EQ(actual, expected);
  bridge->disposeTranslationUnit(unit);
}

TEST_P(ClangBridgeTest, CompletionAtAMemberAccessListsTheMembers)
{
  const QString path = fixture("completion.cpp");
  const QList<QByteArray> lines = fileLines(path);
  const int line = 6;
  const int column = lines[line - 1].indexOf("p.") + 3;
  const QByteArray output =
      runReference(QStringLiteral(LANGUAGE_CLANG),
                   {QStringLiteral("-fsyntax-only"), QStringLiteral("-Xclang"),
                    QStringLiteral("-code-completion-at=%1:%2:%3").arg(path).arg(line).arg(column), path});
  QSet<QString> expected;
  for (const QByteArray &l : output.split('\n'))
    if (l.startsWith("COMPLETION: "))
      expected.insert(QString::fromUtf8(l.mid(12, l.indexOf(" : ") - 12)));
  ASSERT_TRUE(expected.contains(QStringLiteral("alpha")) && expected.contains(QStringLiteral("move")))
      << output.constData();

  const ClangTranslationUnit unit = parseFile(path);
  ASSERT_NE(unit, 0u);
  bridge->startCompletion(unit, path, line, column, {}, QString(), true, false);
  for (int i = 0; i < 20000 && bridge->pollCompletion(); ++i)
    usleep(1000);
  ASSERT_TRUE(bridge->beginCompletionResults());
  QSet<QString> actual;
  QString text, marked;
  QStringList parameters;
  int current = 0, kind = 0;
  QString moveMarked;
  while (bridge->nextCompletionResult(text, marked, parameters, current, kind)) {
    // The typed text is the completion text up to its first parenthesis or
    // qualifier.
    QString typed = text;
    static const QRegularExpression tail(QStringLiteral("(\\(|::).*$"));
    typed.remove(tail);
    actual.insert(typed);
    if (typed == QLatin1String("move"))
      moveMarked = marked;
  }
  EXPECT_EQ(actual, expected);
  EXPECT_EQ(moveMarked, QStringLiteral("move(||)"));

  // A prefix in capitals keeps the members it begins, in any case.
  bridge->startCompletion(unit, path, line, column, {}, QStringLiteral("AL"), false, false);
  for (int i = 0; i < 20000 && bridge->pollCompletion(); ++i)
    usleep(1000);
  QStringList filtered;
  if (bridge->beginCompletionResults())
    while (bridge->nextCompletionResult(text, marked, parameters, current, kind))
      filtered << text;
  EXPECT_EQ(filtered, QStringList{QStringLiteral("alpha")});

  // Inside a call's arguments: the parameters, with the one being written.
  const int callLine = 7;
  const int callColumn = lines[callLine - 1].indexOf("2)") + 1;
  const QByteArray calls =
      runReference(QStringLiteral(LANGUAGE_CLANG),
                   {QStringLiteral("-fsyntax-only"), QStringLiteral("-Xclang"),
                    QStringLiteral("-code-completion-at=%1:%2:%3").arg(path).arg(callLine).arg(callColumn), path});
  QString overload;
  for (const QByteArray &l : calls.split('\n'))
    if (l.startsWith("OVERLOAD: "))
      overload = QString::fromUtf8(l.mid(10));
  ASSERT_FALSE(overload.isEmpty()) << calls.constData();
  const QRegularExpression marker(QStringLiteral("<#(.*)#>"));
  const QString currentText = marker.match(overload).captured(1);
  QString plain = overload;
  plain.remove(QRegularExpression(QStringLiteral("\\[#[^#]*#\\]"))).remove(QStringLiteral("<#")).remove(QStringLiteral("#>"));
  bridge->startCompletion(unit, path, callLine, callColumn, {}, QString(), true, false);
  for (int i = 0; i < 20000 && bridge->pollCompletion(); ++i)
    usleep(1000);
  ASSERT_TRUE(bridge->beginCompletionResults());
  bool found = false;
  while (bridge->nextCompletionResult(text, marked, parameters, current, kind))
    if (current >= 0) {
      found = true;
      ASSERT_LT(current, parameters.size());
      EXPECT_EQ(parameters[current], currentText) << overload.toStdString();
      EXPECT_EQ(parameters.join(QString()), plain);
    }
  EXPECT_TRUE(found);
  bridge->disposeTranslationUnit(unit);
}

TEST_P(ClangBridgeTest, ReparseKeepsTheUnitAndStaleHandlesAreNoUnits)
{
  const QString path = QStringLiteral("/nonexistent/edited.c");
  ClangTranslationUnit unit = parseFile(path, {}, false, {ClangUnsavedFile(path, QStringLiteral("int a = b;\n"))});
  ASSERT_NE(unit, 0u);
  EXPECT_EQ(bridge->beginDiagnostics(unit), 1);
  const ClangTranslationUnit again = bridge->parse(unit, {ClangUnsavedFile(path, QStringLiteral("int a = 1;\n"))},
                                                   {path}, false, false);
  EXPECT_EQ(again, unit);
  EXPECT_EQ(bridge->beginDiagnostics(unit), 0);
  bridge->disposeTranslationUnit(unit);
  // A unit already freed is none: nothing is answered for it.
  EXPECT_EQ(bridge->beginDiagnostics(unit), 0);
  bridge->findDeclarations(unit, false);
  EXPECT_EQ(bridge->nextDeclaration(), nullptr);
  EXPECT_EQ(bridge->beginDiagnostics(0x1234), 0);
}

INSTANTIATE_TEST_SUITE_P(Bridges, ClangBridgeTest, ::testing::Values(BridgeKind::inProcess, BridgeKind::server),
                         [](const ::testing::TestParamInfo<BridgeKind> &info) {
                           return std::string(info.param == BridgeKind::inProcess ? "InProcess" : "Server");
                         });

TEST(ClangDLLTest, ALibraryThatLacksEntryPointsIsUnusable)
{
  ClangDLL partial{QByteArray(FAKECLANG_PARTIAL)};
  EXPECT_FALSE(partial.usable());
  EXPECT_TRUE(partial.missingEntryPoints().contains(QStringLiteral("clang_parseTranslationUnit")));
  EXPECT_FALSE(partial.missingEntryPoints().contains(QStringLiteral("clang_createIndex")));
  EXPECT_TRUE(partial.problem().contains(QStringLiteral("clang_disposeTranslationUnit"))) << partial.problem().toStdString();
  // Nothing is called through a missing entry point.
  EXPECT_EQ(partial.parse(0, {}, {QStringLiteral("x.c")}, false, false), 0u);
  EXPECT_EQ(partial.beginDiagnostics(1), 0);
  EXPECT_EQ(partial.cursorUSR(ClangCursor()), QString());
  EXPECT_FALSE(partial.isCursorDefinition(ClangCursor()));

  setClangConfiguration(false, QStringLiteral(FAKECLANG_PARTIAL));
  QString message;
  EXPECT_EQ(createClangBridge(&message), nullptr);
  EXPECT_TRUE(message.contains(QStringLiteral("unusable"))) << message.toStdString();

  ClangDLL absent{QByteArray("/nonexistent/libclang.so")};
  EXPECT_FALSE(absent.usable());
  EXPECT_TRUE(absent.problem().startsWith(QStringLiteral("can't load libclang /nonexistent/libclang.so")));

  setClangConfiguration(false, QStringLiteral(MORVALEN_LIBCLANG));
  ClangInterface *bridge = createClangBridge(&message);
  ASSERT_NE(bridge, nullptr);
  EXPECT_NE(dynamic_cast<ClangDLL *>(bridge), nullptr);
  delete bridge;
  setClangConfiguration(true, QString());
  EXPECT_EQ(createClangBridge(), nullptr);
}

} // namespace
