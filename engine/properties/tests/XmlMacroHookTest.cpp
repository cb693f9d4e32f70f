#include "SystemMacros.h"
#include "XMLElement.h"
#include "XMLPP2.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class Document : public XMLPP2
{
public:
  Document() : XMLPP2(false) {}
  void warning(const QString &message) override { warnings << message; }
  QStringList warnings;
};

// The tag of the first element below the document's root.
QString firstChildTag(const Document &doc)
{
  const XMLNode *root = doc.root;
  if (!root)
    return QString();
  for (const XMLNode *n = root->firstChild; n; n = n->nextSibling)
    if (const XMLElement *e = dynamic_cast<const XMLElement *>(n))
      return QString::fromUtf8(e->tagName);
  return QString();
}

} // namespace

// An include's file name is expanded with the system macros.  While a
// system macro table exists the preprocessors see it; without one a system
// name stays as written and the include finds nothing.
TEST(XmlMacroHook, IncludeNamesExpandThroughTheProcessTable)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  {
    QFile f(dir.filePath("peripheral.xml"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<uart/>");
  }
  const QString text = QStringLiteral("<r><include filename=\"$(BoardDir)/peripheral.xml\"/></r>");
  {
    SystemMacros macros;
    ASSERT_EQ(SystemMacros::instance(), &macros);
    macros.setMacro(QStringLiteral("BoardDir"), dir.path());
    Document doc;
    ASSERT_TRUE(doc.loadText(text, QString(), true));
    EXPECT_EQ(firstChildTag(doc), QStringLiteral("uart")) << doc.warnings.join('\n').toStdString();
  }
  Document doc;
  ASSERT_TRUE(doc.loadText(text, QString(), true));
  EXPECT_NE(firstChildTag(doc), QStringLiteral("uart"));
}
