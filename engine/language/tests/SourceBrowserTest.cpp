#include "CPreviewOutliner.h"
#include "DocGenSourceBrowserCParser.h"
#include "SourceBrowserLexer.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

inline void PrintTo(const QString &s, std::ostream *out)
{
  *out << '"' << s.toStdString() << '"';
}

class Lines : public SourceBrowserLineIterator
{
public:
  explicit Lines(const QString &text) : lines(text.split(QLatin1Char('\n'))) {}
  bool readLine(QString &line) override
  {
    if (next >= lines.size())
      return false;
    line = lines[next++];
    return true;
  }
  QStringList lines;
  int next = 0;
};

struct Recorder : SourceBrowserEventInterface
{
  QStringList events;
  void preprocessorLine(const QString &text, int line) override
  {
    events << QStringLiteral("pp %1 %2").arg(line).arg(text);
  }
  void commentTag(const QString &tag, int line) override { events << QStringLiteral("tag %1 %2").arg(line).arg(tag); }
  void scopeBegin(int kind, const QString &name, const QString &text, const QString &scope, int line) override
  {
    events << QStringLiteral("begin %1 %2 [%3] %4 %5").arg(kind).arg(name, text, scope).arg(line);
  }
  void scopeEnd() override { events << QStringLiteral("end"); }
  void declaration(int kind, const QString &name, const QString &, int line) override
  {
    events << QStringLiteral("decl %1 %2 %3").arg(kind).arg(name).arg(line);
  }
  void accessSpecifier(int access, int line) override { events << QStringLiteral("access %1 %2").arg(access).arg(line); }
};

QList<int> tokens(const QString &text, const QStringList &tags = {}, Recorder *recorder = nullptr,
                  SourceBrowserContainer *model = nullptr)
{
  Lines lines(text);
  Recorder quiet;
  SourceBrowserContainer root;
  SourceBrowserLexer lexer(&lines, recorder ? recorder : &quiet, model ? model : &root, tags);
  QList<int> codes;
  for (int t = lexer.nextToken(); t != 0 && codes.size() < 1000; t = lexer.nextToken())
    codes << t;
  return codes;
}

TEST(SourceBrowserLexerTest, Tokens)
{
  struct Case
  {
    const char *text;
    QList<int> codes;
  } cases[] = {
      {"public slots:", {258, 258, 58}},
      {"signals:", {258, 58}},
      {"a ||b", {277, 277}},
      {"1.5", {279, '.', 279}},
      {"x = \"// not /* a comment\"; y", {277, '=', 280, ';', 277}},
      {"c = 'a' + '\\'' + '\\x41'", {277, '=', 279, '+', 279, '+', 279}},
      {"L'a' L\"s\" ::", {279, 280, 278}},
      {"f(...)", {277, '(', 276, ')'}},
      {"inline int Q_OBJECT k", {277, 277}},
      {"a % b @ $c # d", {277, 277, 277, 277}},
      {"Const const", {277, 261}},
      {"x /* never closed", {277}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(tokens(QString::fromUtf8(c.text)), c.codes) << c.text;
}

TEST(SourceBrowserLexerTest, DirectivesMacrosTagsAndRegions)
{
  Recorder r;
  SourceBrowserContainer root;
  tokens(QStringLiteral("#define F(a, b) \\\n   a + b\n  #define X 1\n# define Y 2\n"
                        "// FIXME later\n//FIXME: soon\n// fixme never\n/*! \\region Hardware setup */\nint z;\n"
                        "/*! \\endregion */"),
         {QStringLiteral("FIXME")}, &r, &root);
  EXPECT_EQ(r.events, QStringList({"pp 0 #define F(a, b) \\", "pp 2   #define X 1", "pp 3 # define Y 2",
                                   "tag 4 FIXME", "tag 5 FIXME", "pp 7 #region Hardware setup", "pp 9 #endregion"}));
  // Indented directives and "# define" define macros too, as the
  // preprocessor reads them.
  ASSERT_EQ(root.macrosList().size(), 3);
  EXPECT_NE(root.macro(QStringLiteral("X")), nullptr);
  EXPECT_NE(root.macro(QStringLiteral("Y")), nullptr);
  const SourceBrowserMacro *f = root.macro(QStringLiteral("F"));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->definition, QStringLiteral("#define F(a, b) \\\n   a + b"));
  EXPECT_EQ(f->access, 1);
}

struct Parsed
{
  SourceBrowserContainer root;
  Recorder events;
  QStringList warnings;
};

std::unique_ptr<Parsed> parse(const QString &text, const QString &path = QStringLiteral("/src/t.cpp"),
                              std::unique_ptr<Parsed> into = nullptr)
{
  auto p = into ? std::move(into) : std::make_unique<Parsed>();
  DocGenSourceBrowserCParser parser(&p->root, &p->events);
  parser.setText(text);
  EXPECT_TRUE(parser.parseFile(path, {}));
  p->warnings += parser.warnings;
  return p;
}

TEST(SourceBrowserCParserTest, FunctionsAndStatic)
{
  auto p = parse(QStringLiteral("static int f(void); int g(void);\nint h() throw() { return 0; }\nint after;"));
  const auto functions = p->root.functionsList();
  ASSERT_EQ(functions.size(), 3);
  EXPECT_EQ(functions[0]->name, QStringLiteral("f"));
  EXPECT_TRUE(functions[0]->isStatic);
  EXPECT_FALSE(functions[1]->isStatic);
  EXPECT_TRUE(functions[0]->arguments.isEmpty());
  EXPECT_EQ(functions[0]->text(0), QStringLiteral("f (void)"));
  EXPECT_EQ(functions[0]->text(2), QStringLiteral("f(void)"));
  EXPECT_EQ(functions[2]->name, QStringLiteral("h"));
  EXPECT_EQ(functions[2]->definitionLine, 1);
  EXPECT_EQ(functions[2]->declarationLine, -1);
  ASSERT_NE(p->root.variable(QStringLiteral("after")), nullptr);
  EXPECT_EQ(p->root.variable(QStringLiteral("after"))->declarationLine, 2);
}

TEST(SourceBrowserCParserTest, DeclaratorsAndTheirTexts)
{
  auto p = parse(QStringLiteral("int f(int a, char *b);\nvoid (*handler)(int);\nint a, *b;\nint v(...);\n"
                                "const char *p;\nint table[4];\ntypedef unsigned long u32;\nx;"));
  SourceBrowserMethod *f = p->root.functionsNamed(QStringLiteral("f")).value(0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->text(0), QStringLiteral("f (int a, char *b)"));
  EXPECT_EQ(f->text(1), QStringLiteral("int f (int a, char *b)"));
  SourceBrowserVariable *handler = p->root.variable(QStringLiteral("handler"));
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->type, QStringLiteral("void ( * )(int )"));
  EXPECT_EQ(handler->namePosition, 9);
  EXPECT_EQ(handler->text(0), QStringLiteral("void (*handler)(int)"));
  // A list: the later declarator first in the model, no name positions;
  // the outline hears of each name in source order.
  QStringList names;
  for (SourceBrowserVariable *v : p->root.variablesList())
    names << v->name + QLatin1Char(':') + v->type;
  EXPECT_EQ(names, QStringList({"handler:void ( * )(int )", "b:int *", "a:int", "p:const char *", "table:int []"}));
  EXPECT_EQ(p->root.variable(QStringLiteral("p"))->text(0), QStringLiteral("const char *p"));
  EXPECT_EQ(p->root.variable(QStringLiteral("table"))->text(0), QStringLiteral("int table[]"));
  EXPECT_LT(p->events.events.indexOf(QStringLiteral("decl 3 a 2")),
            p->events.events.indexOf(QStringLiteral("decl 3 b 2")));
  EXPECT_TRUE(p->events.events.contains(QStringLiteral("decl 3 a 2")));
  SourceBrowserMethod *v = p->root.functionsNamed(QStringLiteral("v")).value(0);
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->arguments.size(), 1);
  EXPECT_EQ(v->arguments[0].type, QStringLiteral("..."));
  ASSERT_NE(p->root.typedefNamed(QStringLiteral("u32")), nullptr);
  EXPECT_EQ(p->root.typedefNamed(QStringLiteral("u32"))->text(0), QStringLiteral("typedef unsigned long u32"));
  // A lone identifier names a type: nothing is added, and no nameless
  // declaration reaches the outline.
  EXPECT_EQ(p->root.variable(QStringLiteral("x")), nullptr);
  EXPECT_FALSE(p->events.events.contains(QStringLiteral("decl 3  7")));
}

TEST(SourceBrowserCParserTest, ClassesBasesEnumerationsAndStructures)
{
  auto p = parse(QStringLiteral("class D : public ns::Base<T, U> { };\nenum E { A = 1, B };\n"
                                "typedef enum { C = 1, F } G;\nstruct S { int x; };\nclass K { int y; };\n"
                                "typedef struct { int z; } T;\n"));
  SourceBrowserContainer *d = p->root.classNamed(QStringLiteral("D"));
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->baseClassList().size(), 1);
  EXPECT_EQ(d->baseClassList()[0].name, QStringLiteral("ns::Base<T, U>"));
  EXPECT_EQ(d->baseClassList()[0].access, 258);
  EXPECT_EQ(p->root.typedefNamed(QStringLiteral("E")), nullptr);
  auto *g = dynamic_cast<SourceBrowserEnum *>(p->root.typedefNamed(QStringLiteral("G")));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->values, QStringList({"C", "F"}));
  EXPECT_EQ(g->text(0), QStringLiteral("typedef enum {\n  C,\n  F\n} G"));
  // Members of a struct are public, of a class private.
  SourceBrowserContainer *s = p->root.structure(QStringLiteral("S"));
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->variable(QStringLiteral("x")), nullptr);
  EXPECT_EQ(s->variable(QStringLiteral("x"))->access, 1);
  SourceBrowserContainer *k = p->root.classNamed(QStringLiteral("K"));
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->variable(QStringLiteral("y"))->access, 4);
  SourceBrowserContainer *t = p->root.structure(QStringLiteral("T"));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->variable(QStringLiteral("z"))->access, 1);
  EXPECT_EQ(t->text(1), QStringLiteral("typedef struct {\n  int z;\n} T"));
}

TEST(SourceBrowserCParserTest, ADestructorIsAFunctionOfItsOwn)
{
  auto p = parse(QStringLiteral("class Foo {\npublic:\n  Foo();\n  ~Foo();\n  virtual ~Foo2();\n};\n"
                                "Foo::~Foo() { }\n"));
  SourceBrowserContainer *foo = p->root.classNamed(QStringLiteral("Foo"));
  ASSERT_NE(foo, nullptr);
  QStringList names;
  for (SourceBrowserMethod *m : foo->functionsList())
    names << m->name;
  EXPECT_EQ(names, QStringList({"Foo", "~Foo", "~Foo2"}));
  // The out-of-class definition reaches the destructor, not the constructor.
  EXPECT_EQ(foo->functionsNamed(QStringLiteral("~Foo"))[0]->definitionLine, 6);
  EXPECT_EQ(foo->functionsNamed(QStringLiteral("Foo"))[0]->definitionLine, -1);
  EXPECT_TRUE(p->warnings.isEmpty()) << p->warnings.join('\n').toStdString();
}

// Braces inside a constructor's initialisers, and member functions with
// bodies inside a union, leave the class going on.
TEST(SourceBrowserCParserTest, InitialisersAndMemberBodiesDoNotEndTheClass)
{
  auto p = parse(QStringLiteral("class V {\npublic:\n  V(int a) : b(a, T{}), c{1} { }\n"
                                "  union U { U() : x() { } int x; };\n  void last();\n};\nint outside;"));
  SourceBrowserContainer *v = p->root.classNamed(QStringLiteral("V"));
  ASSERT_NE(v, nullptr);
  QStringList names;
  for (SourceBrowserMethod *m : v->functionsList())
    names << m->name;
  EXPECT_EQ(names, QStringList({"V", "last"}));
  EXPECT_EQ(v->declarationEndLine, 5);
  EXPECT_TRUE(p->root.functionsList().isEmpty());
  EXPECT_NE(p->root.variable(QStringLiteral("outside")), nullptr);
}

TEST(SourceBrowserCParserTest, OutOfClassDefinitionsAndWarnings)
{
  auto p = parse(QStringLiteral("void N::A::f(int a) { }\nclass B { public: void g(int); };\n"
                                "void B::g(int b) { }\nvoid B::h() { }\nstd::string name(int a);\n"
                                "namespace fs = std::filesystem;\nint later;"));
  EXPECT_EQ(p->warnings, QStringList({"/src/t.cpp:1: Class N.A not found",
                                      "/src/t.cpp:4: Method h not found in class B"}));
  SourceBrowserMethod *g = p->root.classNamed(QStringLiteral("B"))->functionsNamed(QStringLiteral("g"))[0];
  EXPECT_EQ(g->declarationLine, 1);
  EXPECT_EQ(g->definitionLine, 2);
  EXPECT_EQ(g->definitionFile, QStringLiteral("/src/t.cpp"));
  // A return type with "::" is no qualified name, and a namespace alias
  // ends at its semicolon.
  EXPECT_EQ(p->root.functionsNamed(QStringLiteral("name")).size(), 1);
  EXPECT_NE(p->root.variable(QStringLiteral("later")), nullptr);
}

TEST(SourceBrowserCParserTest, CommentsAttachToTheDeclarationBelow)
{
  auto p = parse(QStringLiteral("/* one */\nint a(void);\n/* two */\n\nint b(void);\n/* three */\n\n\nint c(void);\n"
                                "/* four */ int d(void);"));
  EXPECT_EQ(p->root.functionsNamed(QStringLiteral("a"))[0]->comment, QStringLiteral(" one "));
  EXPECT_EQ(p->root.functionsNamed(QStringLiteral("b"))[0]->comment, QStringLiteral(" two "));
  EXPECT_EQ(p->root.functionsNamed(QStringLiteral("c"))[0]->comment, QString());
  EXPECT_EQ(p->root.functionsNamed(QStringLiteral("d"))[0]->comment, QString());
}

TEST(SourceBrowserModelTest, MatchingAndRemovingAFile)
{
  SourceBrowserMethod f1, f2, f3, f4;
  f1.name = f2.name = f3.name = f4.name = QStringLiteral("f");
  f1.arguments = {{QStringLiteral("a"), QStringLiteral("int"), -1}};
  f2.arguments = {{QStringLiteral("b"), QStringLiteral("int"), -1}};
  f3.arguments = {{QStringLiteral("a"), QStringLiteral("long"), -1}};
  f4.arguments = {{QStringLiteral("a"), QStringLiteral("int"), -1}, {QStringLiteral("b"), QStringLiteral("int"), -1}};
  EXPECT_TRUE(f1.matches(&f2));
  EXPECT_FALSE(f1.matches(&f3));
  EXPECT_FALSE(f1.matches(&f4));

  for (int which = 0; which < 3; ++which) {
    SourceBrowserContainer root;
    auto *m = new SourceBrowserMethod;
    m->name = QStringLiteral("m");
    m->declarationFile = QStringLiteral("A");
    m->declarationLine = 1;
    m->definitionFile = QStringLiteral("B");
    m->definitionLine = 7;
    root.addObject(m);
    if (which == 0) {
      root.removeFile(QStringLiteral("A"));
      ASSERT_EQ(root.functionsList().size(), 1);
      EXPECT_EQ(m->declarationLine, -1);
      EXPECT_EQ(m->definitionLine, 7);
    } else if (which == 1) {
      root.removeFile(QStringLiteral("B"));
      ASSERT_EQ(root.functionsList().size(), 1);
      EXPECT_EQ(m->declarationLine, 1);
      EXPECT_EQ(m->definitionFile, QString());
    } else {
      root.removeFile(QStringLiteral("A"));
      root.removeFile(QStringLiteral("B"));
      EXPECT_TRUE(root.functionsList().isEmpty());
    }
  }

  // A variable of a name already there replaces it at the end; two classes
  // of one name are both kept, the later one found.
  SourceBrowserContainer root;
  for (const char *name : {"x", "y", "x"}) {
    auto *v = new SourceBrowserVariable;
    v->name = QString::fromLatin1(name);
    root.addObject(v);
  }
  EXPECT_EQ(root.variablesList().size(), 2);
  EXPECT_EQ(root.variablesList().last()->name, QStringLiteral("x"));
  auto *c1 = new SourceBrowserContainer(SourceBrowserObject::Class);
  auto *c2 = new SourceBrowserContainer(SourceBrowserObject::Class);
  c1->name = c2->name = QStringLiteral("C");
  root.addObject(c1);
  root.addObject(c2);
  EXPECT_EQ(root.classesList().size(), 2);
  EXPECT_EQ(root.classNamed(QStringLiteral("C")), c2);
}

void dump(const CodeOutlineItem &item, int depth, QStringList &out)
{
  for (const auto &child : item.children) {
    out << QString(depth * 2, QLatin1Char(' ')) +
               QStringLiteral("%1 [%2] %3%4").arg(child->text).arg(child->kind).arg(child->line).arg(
                   child->open ? " open" : "");
    dump(*child, depth + 1, out);
  }
}

// An outline with every grouping setting on: includes and out-of-class
// methods folded under group rows, the class's access sections holding
// their members, the destructor and the operator rows of their own, the
// conditional's branches holding their rows.
TEST(CPreviewOutlinerTest, OutlineOfACppFile)
{
  QFile f(QStringLiteral(MORVALEN_TEST_DATA "/fixtures/outline.cpp"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  CPreviewOutliner outliner([](const QString &) { return true; });
  SourceBrowserContainer root;
  DocGenSourceBrowserCParser parser(&root, &outliner);
  parser.setText(QString::fromUtf8(f.readAll()));
  ASSERT_TRUE(parser.parseFile(QStringLiteral("outline.cpp"), {}));
  QStringList rows;
  dump(outliner.top(), 0, rows);
  const QStringList expected = {
      "#includes [10] 0",
      "  #include <stdint.h> [10] 0",
      "  #include \"board.h\" [10] 1",
      "#define LIMIT 4 [9] 2",
      "Uart [1] 4 open",
      "  public: [0] 5 open",
      "    Uart (void) [2] 6 open",
      "    ~Uart (void) [2] 7 open",
      "    == (const Uart &other) [2] 8 open",
      "  private: [0] 9 open",
      "    port [3] 10",
      "twice (T v) [2] 13 open",
      "Uart::Uart methods [2] 14 open",
      "  Uart::send (int c) [2] 14 open",
      "  Uart::flush (void) [2] 15 open",
      "#ifdef DEBUG [8] 16 open",
      "  trace [3] 17",
      "#else [8] 18 open",
      "  quiet [3] 19",
      "  #endif [8] 20",
  };
  EXPECT_EQ(rows, expected) << rows.join('\n').toStdString();
  EXPECT_EQ(outliner.top().children[0]->children[0]->name, QStringLiteral("<stdint.h>"));
  EXPECT_EQ(outliner.top().children[1]->name, QStringLiteral("LIMIT"));
  EXPECT_EQ(outliner.top().children[2]->children[0]->children[1]->name, QStringLiteral("~Uart"));

  // With the settings off nothing is grouped and members sit under the class.
  CPreviewOutliner plain;
  SourceBrowserContainer root2;
  DocGenSourceBrowserCParser parser2(&root2, &plain);
  f.seek(0);
  parser2.setText(QString::fromUtf8(f.readAll()));
  ASSERT_TRUE(parser2.parseFile(QStringLiteral("outline.cpp"), {}));
  QStringList top;
  for (const auto &child : plain.top().children)
    top << child->text;
  EXPECT_EQ(top.mid(0, 4), QStringList({"#include <stdint.h>", "#include \"board.h\"", "#define LIMIT 4", "Uart"}));
  QStringList members;
  for (const auto &child : plain.top().children[3]->children)
    members << child->text;
  EXPECT_EQ(members, QStringList({"Uart (void)", "~Uart (void)", "== (const Uart &other)", "port"}));
}

// Small outlines with one setting on, the rows written as "text [kind] line"
// with their depth.
TEST(CPreviewOutlinerTest, GroupingSettings)
{
  struct Case
  {
    const char *setting;
    const char *text;
    QStringList rows;
  } cases[] = {
      {"Windows/Outline/Group Includes", "#include <a.h>\nint x;", {"#include <a.h> [10] 0", "x [3] 1"}},
      {"Windows/Outline/Group Includes", "#include <a.h>\n#include <b.h>\n#include \"c.h\"\n",
       {"#includes [10] 0", "  #include <a.h> [10] 0", "  #include <b.h> [10] 1", "  #include \"c.h\" [10] 2"}},
      {"Windows/Outline/Group Top Level Items", "typedef int a;\ntypedef int b;\nint c;",
       {"File scope typedefs [4] 0", "  a [4] 0", "  b [4] 1", "c [3] 2"}},
      {"Windows/Outline/Hide Region Prefix", "/*! \\region Drivers */\nint uart;\n/*! \\endregion */\nint after;",
       {"Drivers [8] 0 open", "  uart [3] 1", "  #endregion [8] 2", "after [3] 3"}},
      {"Windows/Outline/Group Defines", "#define A 1\n#define B 2\n#undef A\n",
       {"#defines [9] 0", "  #define A 1 [9] 0", "  #define B 2 [9] 1", "  #undef A [9] 2"}},
      {"none", "#ifdef DEBUG\nint a;\n#else\nint b;\n#endif\nint c;",
       {"#ifdef DEBUG [8] 0 open", "  a [3] 1", "#else [8] 2 open", "  b [3] 3", "  #endif [8] 4", "c [3] 5"}},
      {"none", "// FIXME soon\nint d;", {"FIXME [11] 0", "d [3] 1"}},
  };
  for (const Case &c : cases) {
    const QString setting = QString::fromLatin1(c.setting);
    CPreviewOutliner outliner([&](const QString &name) { return name == setting; });
    SourceBrowserContainer root;
    DocGenSourceBrowserCParser parser(&root, &outliner);
    parser.setText(QString::fromUtf8(c.text));
    ASSERT_TRUE(parser.parseFile(QStringLiteral("t.c"), {QStringLiteral("FIXME")}));
    QStringList rows;
    dump(outliner.top(), 0, rows);
    EXPECT_EQ(rows, c.rows) << c.text;
  }
}

TEST(SourceBrowserCParserTest, AHugeFileIsReadInOnePassWithoutRunningAway)
{
  QString text;
  for (int i = 0; i < 20000; ++i)
    text += QStringLiteral("int f%1(int a) { if (a) { return a; } return 0; }\nstruct S%1 { int x; };\n").arg(i);
  text += QStringLiteral("{ { { unbalanced");
  auto p = parse(text);
  EXPECT_EQ(p->root.functionsList().size(), 20000);
  EXPECT_EQ(p->root.structsList().size(), 20000);
}

} // namespace

namespace
{
QString dumpNames(const SourceBrowserContainer &root)
{
  QString t;
  for (const SourceBrowserContainer *c : root.classesList() + root.structsList())
    t += QStringLiteral("class/struct ") + c->qualifiedName() + QLatin1Char('\n');
  for (const SourceBrowserVariable *v : root.typedefsList())
    t += QStringLiteral("typedef ") + v->name + QLatin1Char('\n');
  return t;
}
} // namespace

// Declarations the outline must hear of, each with the events it gives.
TEST(SourceBrowserCParserTest, DeclarationsTheOutlineLists)
{
  struct Case
  {
    const char *text;
    QStringList events; // in order, among all events
  };
  const Case cases[] = {
      {"extern unsigned _data_start, _data_end,\n  _bss_start;",
       {"decl 3 _data_start 0", "decl 3 _data_end 0", "decl 3 _bss_start 1"}},
      {"typedef struct uart_fifo {\n  int head;\n} uart_fifo_t;",
       {"begin 5 uart_fifo [uart_fifo]  0", "decl 3 head 1", "end", "decl 5 uart_fifo_t 2"}},
      {"typedef struct {\n  int head;\n} fifo_t;", {"begin 5  [struct]  0", "decl 3 head 1", "end", "decl 5 fifo_t 2"}},
      {"enum class Colour : unsigned char { Red, Green };", {"decl 4 Colour 0"}},
      {"enum mode { Off, On };\ntypedef enum { A, B } letter_t;", {"decl 4 mode 0", "decl 4 letter_t 1"}},
      {"using Buffer = Ring<int, 8>;\nusing namespace std;\nusing std::swap;\nint after;",
       {"decl 4 Buffer 0", "decl 3 after 3"}},
      {"template <typename T> using Vec = std::vector<T>;", {"decl 4 Vec 0"}},
      {"class A {\n  using size_type = unsigned;\n  size_type n;\n};", {"begin 1 A [A]  0", "decl 4 size_type 1", "decl 3 n 2", "end"}},
      {"template <> struct traits<int> {\n  int v;\n};\ntemplate struct traits<long>;",
       {"begin 1 traits [traits]  0", "decl 3 v 1", "end"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    auto p = parse(QString::fromUtf8(c.text));
    QStringList seen;
    for (const QString &e : p->events.events)
      if (e.startsWith(QLatin1String("decl")) || e.startsWith(QLatin1String("begin")) || e == QLatin1String("end"))
        seen << e;
    EXPECT_EQ(seen, c.events);
  }
  // The model keeps the alias and the specialisation.
  auto p = parse(QStringLiteral("using Buffer = Ring<int, N>;\ntemplate <> struct traits<int> { int v; };\n"
                                "namespace a::b {\nusing Word = unsigned;\n}"));
  ASSERT_NE(p->root.typedefNamed(QStringLiteral("Buffer")), nullptr);
  EXPECT_EQ(p->root.typedefNamed(QStringLiteral("Buffer"))->type, QStringLiteral("Ring<int, N>"));
  EXPECT_TRUE(dumpNames(p->root).contains(QStringLiteral("class/struct traits\n"))) << dumpNames(p->root).toStdString();
  // A nested namespace definition opens both namespaces.
  const SourceBrowserContainer *a = p->root.namespaceNamed(QStringLiteral("a"));
  ASSERT_NE(a, nullptr);
  const SourceBrowserContainer *b = a->namespaceNamed(QStringLiteral("b"));
  ASSERT_NE(b, nullptr);
  EXPECT_NE(b->typedefNamed(QStringLiteral("Word")), nullptr);
  EXPECT_EQ(b->qualifiedName(), QStringLiteral("a.b"));
}

namespace
{
QString commentOf(const SourceBrowserContainer &root, const QString &name)
{
  for (const SourceBrowserMethod *f : root.functionsList())
    if (f->name == name)
      return f->comment;
  for (const SourceBrowserVariable *v : root.variablesList())
    if (v->name == name)
      return v->comment;
  for (const SourceBrowserVariable *t : root.typedefsList())
    if (t->name == name)
      return t->comment;
  for (const SourceBrowserContainer *c : root.classesList() + root.structsList())
    if (c->name == name)
      return c->comment;
  if (const SourceBrowserMacro *m = root.macro(name))
    return m->comment;
  return QStringLiteral("(not found)");
}
} // namespace

// A comment documents the one declaration right below it (one line may lie
// between): not the declarations after that one, not a function's
// parameters, and it is not lost to comments inside a body.
TEST(SourceBrowserCParserTest, OneCommentForOneDeclaration)
{
  struct Case
  {
    const char *text;
    QStringList commented;   // names that take " c "
    QStringList uncommented; // names that take nothing
  };
  const Case cases[] = {
      {"/* c */\nint a;\nint b;\nint d;", {"a"}, {"b", "d"}},
      {"/* c */\nint f(int x);\nint g(void);", {"f"}, {"g"}},
      {"/* c */\nint f(void)\n{\n  /* inside */\n  return 0;\n}\nint g;", {"f"}, {"g"}},
      {"/* c */\nstruct S {\n  int a;\n};", {"S"}, {}},
      {"/* c */\ntypedef struct {\n  int a;\n} T;\nint after;", {"T"}, {"after"}},
      {"/* c */\nint a, b;\nint d;", {"a", "b"}, {"d"}},
      {"/* c */\n#define X 1\n#define Y 2", {"X"}, {"Y"}},
      {"/* c */\n\n\nint far;", {}, {"far"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    auto p = parse(QString::fromUtf8(c.text), QStringLiteral("/src/t.c"));
    for (const QString &name : c.commented)
      EXPECT_EQ(commentOf(p->root, name), QStringLiteral(" c ")) << name.toStdString();
    for (const QString &name : c.uncommented)
      EXPECT_EQ(commentOf(p->root, name), QString()) << name.toStdString();
  }
}
