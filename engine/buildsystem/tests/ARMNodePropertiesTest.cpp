#include "ARMNodeProperties.h"

#include <QMap>

#include <gtest/gtest.h>

#include <memory>

// Option lists of list values: made once for every node that shares the
// values when a value names no macro, expanded for each node when it does;
// either way exactly what each node's own reading of the list gives.
TEST(ARMNodePropertiesTest, ListOptionsEqualEachNodesOwnReading)
{
  const QMap<QString, QString> values = {
      {"c_user_include_directories", "include;;lib/include"},
      {"c_system_include_directories", "$(Dir)/include;sys"},
      {"c_preprocessor_definitions", "A=1;B=x\\;y;C"},
      {"c_preprocessor_undefinitions", ""},
  };
  auto shared = std::make_shared<ARMNodeProperties::Shared>();
  // Two files sharing their project's values, each with its own expansion
  // of $(Dir).
  auto node = [&](const QString &dir, std::shared_ptr<ARMNodeProperties::Shared> with) {
    return ARMNodeProperties([values](const QString &name) { return values.value(name); },
                             [dir](const QString &text) {
                               return QString(text).replace(QStringLiteral("$(Dir)"), dir);
                             },
                             std::move(with));
  };
  struct Case
  {
    const char *prefix;
    const char *name;
    bool escaped;
  };
  const Case cases[] = {{"-I", "c_user_include_directories", false},
                        {"-isystem", "c_system_include_directories", false},
                        {"-D", "c_preprocessor_definitions", true},
                        {"-U", "c_preprocessor_undefinitions", false}};
  for (const QString dir : {"/a", "/b", "/a"}) {
    const ARMNodeProperties sharing = node(dir, shared), alone = node(dir, nullptr);
    for (const Case &c : cases) {
      QStringList made = {"first"}, expected = {"first"};
      sharing.appendListOptions(made, c.prefix, c.name, c.escaped);
      for (const QString &item : c.escaped ? alone.escapedListValue(c.name) : alone.listValue(c.name))
        expected << c.prefix + item;
      EXPECT_EQ(made, expected) << c.name << " " << dir.toStdString();
    }
  }
  // What the readings are, for the record.
  QStringList made;
  node("/b", shared).appendListOptions(made, "-isystem", "c_system_include_directories", false);
  node("/b", shared).appendListOptions(made, "-D", "c_preprocessor_definitions", true);
  EXPECT_EQ(made, (QStringList{"-isystem/b/include", "-isystemsys", "-DA=1", "-DB=x;y", "-DC"}));
}

// Values read by name through shared values: the reader's answer for the
// name's text, whatever storage the name comes in (a literal asked for
// again and again, a name made anew for each reading, a name changed in
// place after a reading), and the reader asked once per name.
TEST(ARMNodePropertiesTest, SharedValuesFollowTheNamesText)
{
  QMap<QString, int> asked;
  auto shared = std::make_shared<ARMNodeProperties::Shared>();
  // Two nodes that read the same values (as the files of one project do).
  auto reader = [&asked](const QString &name) {
    ++asked[name];
    return name.isEmpty() ? QString("empty") : "value of " + name;
  };
  const ARMNodeProperties node(reader, ARMNodeProperties::Expander(), shared);
  const ARMNodeProperties other(reader, ARMNodeProperties::Expander(), shared);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(node.value(QStringLiteral("arm_core_type")), "value of arm_core_type");
    const QString fresh = QString::fromLatin1(i % 2 ? "gcc_optimization_level" : "gcc_optimization_levem");
    EXPECT_EQ(node.value(fresh), "value of " + fresh);
    EXPECT_EQ(other.value(QString::number(i % 7)), "value of " + QString::number(i % 7));
  }
  QString name = QStringLiteral("arm_fpu_type");
  name.detach();
  EXPECT_EQ(node.value(name), "value of arm_fpu_type");
  name[0] = QLatin1Char('b');
  EXPECT_EQ(node.value(name), "value of brm_fpu_type");
  EXPECT_EQ(node.value(QString()), "empty");
  EXPECT_EQ(node.value(QString("")), "empty");
  for (auto at = asked.cbegin(); at != asked.cend(); ++at)
    EXPECT_EQ(at.value(), 1) << at.key().toStdString();
  EXPECT_EQ(asked.size(), 1 + 2 + 7 + 2 + 1);
}

// List options of values that name macros, shared by the files of a
// parent: each file gets its own expansion wherever an item is not alike
// for them, and the parent's list where every item is; files of another
// parent make their own.
TEST(ARMNodePropertiesTest, AlikeListOptionsAreSharedByTheFilesOfAParent)
{
  const QMap<QString, QString> values = {
      {"c_system_include_directories", "$(Dir)/include;sys"},
      {"c_user_include_directories", "$(Dir)/inc;$(File)_dir"},
  };
  auto shared = std::make_shared<ARMNodeProperties::Shared>();
  int parents[2];
  // A file: its parent's $(Dir) and its own $(File); only $(File) differs
  // between files of one parent.
  auto file = [&](int parent, const QString &name) {
    ARMNodeProperties p([values](const QString &n) { return values.value(n); },
                        [parent, name](const QString &text) {
                          return QString(text)
                              .replace(QStringLiteral("$(Dir)"), QString("/p%1").arg(parent))
                              .replace(QStringLiteral("$(File)"), name);
                        },
                        shared);
    p.shareAlikeExpansions([](const QString &text) { return !text.contains(QStringLiteral("$(File)")); },
                           &parents[parent]);
    return p;
  };
  struct Case
  {
    int parent;
    const char *file;
    QStringList system, user;
  };
  const Case cases[] = {
      {0, "a", {"-isystem/p0/include", "-isystemsys"}, {"-I/p0/inc", "-Ia_dir"}},
      {0, "b", {"-isystem/p0/include", "-isystemsys"}, {"-I/p0/inc", "-Ib_dir"}},
      {1, "c", {"-isystem/p1/include", "-isystemsys"}, {"-I/p1/inc", "-Ic_dir"}},
      {0, "d", {"-isystem/p0/include", "-isystemsys"}, {"-I/p0/inc", "-Id_dir"}},
      {1, "e", {"-isystem/p1/include", "-isystemsys"}, {"-I/p1/inc", "-Ie_dir"}},
  };
  for (const Case &c : cases) {
    const ARMNodeProperties p = file(c.parent, c.file);
    QStringList system, user;
    p.appendListOptions(system, "-isystem", "c_system_include_directories", false);
    p.appendListOptions(user, "-I", "c_user_include_directories", false);
    EXPECT_EQ(system, c.system) << c.file;
    EXPECT_EQ(user, c.user) << c.file;
  }
}
