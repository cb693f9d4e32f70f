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
