#include "ClangTestSupport.h"

#include "DocGenSourceBrowserCParser.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {

struct Tag
{
  QString kind; // macro, function, typedef, variable, class, namespace
  QString name;
  int line;
  bool operator==(const Tag &o) const { return kind == o.kind && name == o.name && line == o.line; }
};

uint qHash(const Tag &t, uint seed = 0)
{
  return ::qHash(t.kind, seed) ^ ::qHash(t.name, seed) ^ uint(t.line);
}

// What Universal Ctags finds at file scope, in the kinds the model keeps.
QSet<Tag> ctagsTags(const QString &path, bool cpp)
{
  QStringList arguments = {QStringLiteral("--output-format=json"), QStringLiteral("--fields=+nK"),
                           QStringLiteral("-f"), QStringLiteral("-")};
  if (cpp)
    arguments << QStringLiteral("--language-force=C++") << QStringLiteral("--kinds-c++=+px");
  else
    arguments << QStringLiteral("--language-force=C") << QStringLiteral("--kinds-c=+px");
  arguments << path;
  QProcess p;
  p.start(QStringLiteral(LANGUAGE_CTAGS), arguments);
  p.waitForFinished(60000);
  QSet<Tag> tags;
  for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
    const QJsonObject o = QJsonDocument::fromJson(line).object();
    if (o.isEmpty() || o.value(QStringLiteral("_type")).toString() != QLatin1String("tag"))
      continue;
    QString kind = o.value(QStringLiteral("kind")).toString();
    const bool scoped = o.contains(QStringLiteral("scope"));
    if (kind == QLatin1String("prototype"))
      kind = QStringLiteral("function");
    if (kind == QLatin1String("externvar"))
      kind = QStringLiteral("variable");
    if (kind == QLatin1String("struct") || kind == QLatin1String("union") || kind == QLatin1String("class"))
      kind = QStringLiteral("typedef");
    QString name = o.value(QStringLiteral("name")).toString();
    if (scoped && cpp) {
      // In C++ types are compared by qualified name, and functions of
      // namespaces with theirs; members of classes are not compared.
      const QString scopeKind = o.value(QStringLiteral("scopeKind")).toString();
      const bool type = kind == QLatin1String("typedef") && scopeKind == QLatin1String("namespace");
      const bool namespaceFunction = kind == QLatin1String("function") && scopeKind == QLatin1String("namespace");
      if (!type && !namespaceFunction)
        continue;
      // The model names an operator function by its symbol.
      if (name.startsWith(QLatin1String("operator ")))
        name = name.mid(9);
      name = o.value(QStringLiteral("scope")).toString() + QStringLiteral("::") + name;
    } else if (scoped && kind != QLatin1String("macro")) {
      continue;
    }
    if (o.value(QStringLiteral("name")).toString().startsWith(QLatin1String("__anon")))
      continue;
    if (kind != QLatin1String("macro") && kind != QLatin1String("function") && kind != QLatin1String("typedef") &&
        kind != QLatin1String("variable"))
      continue;
    const int at = o.value(QStringLiteral("line")).toInt();
    if (cpp && name.contains(QLatin1String("__anon")))
      continue;
    tags.insert({kind, name, at});
  }
  return tags;
}

QSet<Tag> ourTags(const QString &path, QMultiHash<QString, int> *endLines = nullptr)
{
  SourceBrowserContainer root;
  DocGenSourceBrowserCParser parser(&root, nullptr);
  EXPECT_TRUE(parser.parseFile(path, {}));
  QSet<Tag> tags;
  for (const SourceBrowserMacro *m : root.macrosList())
    if (!m->name.isEmpty())
      tags.insert({QStringLiteral("macro"), m->name, m->declarationLine + 1});
  for (const SourceBrowserMethod *f : root.functionsList()) {
    if (f->declarationLine >= 0)
      tags.insert({QStringLiteral("function"), f->name, f->declarationLine + 1});
    if (f->definitionLine >= 0)
      tags.insert({QStringLiteral("function"), f->name, f->definitionLine + 1});
  }
  for (const SourceBrowserVariable *t : root.typedefsList())
      tags.insert({QStringLiteral("typedef"), t->name, t->declarationLine + 1});
  // A structure named by a typedef is also placed at its name after the body.
  for (const SourceBrowserContainer *c : root.structsList()) {
    const QString name = c->qualifiedName().replace(QLatin1Char('.'), QStringLiteral("::"));
    tags.insert({QStringLiteral("typedef"), name, c->declarationLine + 1});
    if (endLines)
      endLines->insert(QStringLiteral("typedef|") + name, c->declarationEndLine + 1);
  }
  for (const SourceBrowserContainer *c : root.classesList())
    tags.insert({QStringLiteral("typedef"), c->qualifiedName().replace(QLatin1Char('.'), QStringLiteral("::")),
                 c->declarationLine + 1});
  // Functions of namespaces, by qualified name.
  QList<const SourceBrowserContainer *> spaces;
  for (const SourceBrowserContainer *n : root.namespacesList())
    spaces.append(n);
  while (!spaces.isEmpty()) {
    const SourceBrowserContainer *n = spaces.takeFirst();
    for (const SourceBrowserContainer *inner : n->namespacesList())
      spaces.append(inner);
    const QString prefix = n->qualifiedName().replace(QLatin1Char('.'), QStringLiteral("::")) + QStringLiteral("::");
    for (const SourceBrowserVariable *t : n->typedefsList())
      tags.insert({QStringLiteral("typedef"), prefix + t->name, t->declarationLine + 1});
    for (const SourceBrowserMethod *f : n->functionsList()) {
      if (f->declarationLine >= 0)
        tags.insert({QStringLiteral("function"), prefix + f->name, f->declarationLine + 1});
      if (f->definitionLine >= 0)
        tags.insert({QStringLiteral("function"), prefix + f->name, f->definitionLine + 1});
    }
  }
  for (const SourceBrowserVariable *v : root.variablesList())
    tags.insert({QStringLiteral("variable"), v->name, v->declarationLine + 1});
  return tags;
}

// The intended differences: "file|kind|name|missing or extra|reason" lines.
QSet<QString> intendedDifferences()
{
  QSet<QString> known;
  QFile f(QStringLiteral(MORVALEN_TEST_DATA "/ctags-differences.txt"));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  for (const QByteArray &line : f.readAll().split('\n')) {
    if (line.isEmpty() || line.startsWith('#'))
      continue;
    const QList<QByteArray> fields = line.split('|');
    EXPECT_EQ(fields.size(), 5) << line.constData();
    if (fields.size() == 5)
      known.insert(QString::fromUtf8(fields[0] + '|' + fields[1] + '|' + fields[2] + '|' + fields[3]));
  }
  return known;
}

struct Header
{
  const char *label;
  QString path;
  bool cpp;
};

QList<Header> headers()
{
  const QString newlib = QStringLiteral("/usr/lib/arm-none-eabi/include/");
  const QString repository = QStringLiteral(LANGUAGE_SOURCE_DIR "/");
  QString libstdcxx;
  for (const QString &version : QDir(QStringLiteral("/usr/lib/arm-none-eabi/include/c++")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    libstdcxx = QStringLiteral("/usr/lib/arm-none-eabi/include/c++/") + version + QLatin1Char('/');
  return {{"newlib/stdio.h", newlib + "stdio.h", false},
          {"newlib/string.h", newlib + "string.h", false},
          {"newlib/stdlib.h", newlib + "stdlib.h", false},
          {"newlib/time.h", newlib + "time.h", false},
          {"newlib/sys/reent.h", newlib + "sys/reent.h", false},
          {"usr/stdio.h", QStringLiteral("/usr/include/stdio.h"), false},
          {"repo/blink.c", repository + "engine/targets/tests/fixtures/blink.c", false},
          {"repo/rig_program.c", repository + "engine/elf/tests/rig/rig_program.c", false},
          {"repo/variables.c", repository + "engine/elf/tests/fixtures/variables.c", false},
          {"repo/crash.c", repository + "engine/language/tests/fakeclang/crash.c", false},
          {"libstdc++/stl_pair.h", libstdcxx + "bits/stl_pair.h", true},
          {"libstdc++/stl_algobase.h", libstdcxx + "bits/stl_algobase.h", true},
          {"libstdc++/stl_vector.h", libstdcxx + "bits/stl_vector.h", true},
          {"repo/declarations.cpp", repository + "engine/language/tests/fixtures/declarations.cpp", true},
          {"repo/IndexBlock.h", repository + "engine/language/IndexBlock.h", true}};
}

// Names of macros, functions, typedefs and structures, and file-scope
// variables, equal those Universal Ctags finds, up to the differences
// listed with their reasons.  A name the model keeps once (a macro, typedef
// or function declared again in another branch of a conditional) keeps one
// of the places ctags names; a declaration is placed at the line it starts
// on, which may lie a few lines above its name.
TEST(SourceBrowserCtagsTest, NamesKindsAndLinesEqualCtags)
{
  const QSet<QString> known = intendedDifferences();
  QSet<QString> used;
  for (const Header &h : headers()) {
    ASSERT_TRUE(QFile::exists(h.path)) << h.path.toStdString();
    const QSet<Tag> theirs = ctagsTags(h.path, h.cpp);
    ASSERT_FALSE(theirs.isEmpty()) << h.label;
    QMultiHash<QString, int> endLines;
    const QSet<Tag> ours = ourTags(h.path, &endLines);
    QMultiHash<QString, int> theirLines, ourLines;
    QSet<QString> theirNames, ourNames;
    for (const Tag &t : theirs) {
      theirLines.insert(t.kind + '|' + t.name, t.line);
      theirNames.insert(t.kind + '|' + t.name);
    }
    for (const Tag &t : ours) {
      ourLines.insert(t.kind + '|' + t.name, t.line);
      ourNames.insert(t.kind + '|' + t.name);
    }
    const QString prefix = QString::fromLatin1(h.label) + '|';
    for (const QString &n : theirNames - ourNames) {
      const QString key = prefix + n + QStringLiteral("|missing");
      used.insert(key);
      EXPECT_TRUE(known.contains(key)) << key.toStdString();
    }
    for (const QString &n : ourNames - theirNames) {
      const QString key = prefix + n + QStringLiteral("|extra");
      used.insert(key);
      EXPECT_TRUE(known.contains(key)) << key.toStdString();
    }
    for (const QString &n : ourNames & theirNames) {
      const QList<int> lines = theirLines.values(n);
      for (int ourLine : ourLines.values(n)) {
        bool placed = false;
        for (int theirLine : lines)
          placed |= (ourLine <= theirLine && theirLine - ourLine <= 3) || endLines.values(n).contains(theirLine);
        const QString key = prefix + n + QStringLiteral("|line ") + QString::number(ourLine);
        if (!placed)
          used.insert(key);
        EXPECT_TRUE(placed || known.contains(key)) << key.toStdString();
      }
    }
  }
  // Every listed difference still occurs.
  for (const QString &k : known)
    EXPECT_TRUE(used.contains(k)) << "listed but not seen: " << k.toStdString();
}

} // namespace
