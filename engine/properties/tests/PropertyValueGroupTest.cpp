/*
 * Loads groups of named property entries from XML, uses them as a property's value and shares them
 * through a cache. The XML comes from a fixture, from strings written to temporary folders or from
 * a stub reader. A loaded file hands out group definitions by name; a value binds one definition
 * to a project node and a configuration, and setting it applies the chosen entry to the node. The
 * cache test depends on modification times set by hand, and the reader test on a shared hook that
 * has to be put back.
 */
#include "PropertyGroupFileCache.h"
#include "PropertyValueGroupClass.h"
#include "PropertyValueGroupFile.h"
#include "PropertyValueGroupValue.h"
#include "SystemMacros.h"
#include "TestProjectNode.h"
#include "XMLDocument.h"
#include "XMLElement.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString fixture = QStringLiteral(MORVALEN_TEST_DATA "/data/boardGroups.xml");

// A project node that applies group entries the way the project system
// does: every "property" child for its configuration, then the text.
class ApplyingNode : public TestProjectNode
{
public:
  void applyPropertyGroupEntry(const PropertyValueGroupClass *groupClass,
                               const QString &configuration, const QString &text) override
  {
    // The text is logged before the base class handles it, so applied lists the calls in order,
    // and a repeated or absent call shows up as a wrong list.
    applied.append(text);
    TestProjectNode::applyPropertyGroupEntry(groupClass, configuration, text);
  }
  QStringList applied;
};

// A failed ASSERT returns only from this function, not from the test that called it, so the caller
// carries on.
void writeFile(const QString &path, const QByteArray &content, const QDateTime &modified)
{
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  ASSERT_EQ(file.write(content), content.size());
  file.close();
  // The time is set on a second opening, after close() has flushed the content, since a later
  // write would move the modification time again. setFileTime needs an open file, and ReadWrite
  // opens it without truncating.
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

QByteArray groupsFile(const char *groupName, const char *entries)
{
  return QByteArray("<propertyGroups>\n  <group name=\"") + groupName + "\">\n" + entries +
         "\n  </group>\n</propertyGroups>\n";
}

} // namespace

TEST(PropertyValueGroupFile, ReadsGroupsPastTextAndComments)
{
  PropertyValueGroupFile file(fixture);
  ASSERT_TRUE(file.load()) << file.errorText().toStdString();
  ASSERT_EQ(file.groups().size(), 3) << "root children other than group are ignored";
  EXPECT_TRUE(file.isUpToDate());

  PropertyValueGroupClass *target = file.group(QStringLiteral("Target"));
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->type(), PropertyClass::Enumeration);
  // The text and the comment between the entries hide nothing.
  EXPECT_EQ(target->enumerates(),
            (QStringList{QStringLiteral("STM32F103"), QStringLiteral("STM32F407"), QStringLiteral("LPC1768")}));
  // Labels run parallel to the values: index 1, STM32F407, has none and holds an empty string, so
  // LPC17 stays at index 2 beside LPC1768.
  EXPECT_EQ(target->enumerationLabels(),
            (QStringList{QStringLiteral("STM32F1"), QString(), QStringLiteral("LPC17")}));
  EXPECT_EQ(target->page(), QStringLiteral("General"));
  EXPECT_EQ(target->group(), QStringLiteral("Build"));
  EXPECT_EQ(target->shortDescription(), QStringLiteral("Target Processor"));
  EXPECT_EQ(target->description(), QStringLiteral("Selects the processor."));
  EXPECT_EQ(target->defaultValue(), QStringLiteral("STM32F103"));
  EXPECT_NE(target->findGroupEntry(QStringLiteral("LPC1768")), nullptr);
  EXPECT_EQ(target->findGroupEntry(QStringLiteral("ignored")), nullptr);
  EXPECT_EQ(target->findGroupEntry(QStringLiteral("stm32f103")), nullptr) << "exact names";

  PropertyValueGroupClass *board = file.group(QStringLiteral("Board"));
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->page(), QStringLiteral("Hardware"));

  PropertyValueGroupClass *mixed = file.group(QStringLiteral("Mixed"));
  ASSERT_NE(mixed, nullptr);
  // The first entry, plain, carries no family, so the group gets no labels at all and the second
  // entry keeps its whole text, tildes included, as its value.
  EXPECT_EQ(mixed->enumerates(), (QStringList{QStringLiteral("plain"), QStringLiteral("fancy~~Fancy Family")}))
      << "only the first entry decides whether families become labels";
  EXPECT_TRUE(mixed->enumerationLabels().isEmpty());

  EXPECT_EQ(file.group(QStringLiteral("not a group")), nullptr);
  EXPECT_EQ(file.group(QStringLiteral("Missing")), nullptr);
}

TEST(PropertyValueGroupFile, BadFilesFail)
{
  QTemporaryDir temporary;
  ASSERT_TRUE(temporary.isValid());
  struct Case
  {
    const char *name;
    const char *content;
  } cases[] = {
    {"missing.xml", nullptr},
    {"truncated.xml", "<propertyGroups><group name=\"a\"><groupEntry name=\"x\""},
    {"mismatched.xml", "<propertyGroups></group>"},
    {"empty.xml", ""},
  };
  for (const Case &c : cases) {
    const QString path = temporary.filePath(QString::fromLatin1(c.name));
    // A null content means the file is never created, which gives the case of an absent file; the
    // empty string is not null, so empty.xml exists with zero bytes.
    if (c.content)
      writeFile(path, QByteArray(c.content), QDateTime::currentDateTime());
    PropertyValueGroupFile file(path);
    EXPECT_FALSE(file.load()) << c.name;
    EXPECT_TRUE(file.errorText().contains(path)) << c.name;
    EXPECT_TRUE(file.groups().isEmpty());
  }
}

TEST(PropertyValueGroupValue, DescriptionEntryValuesAndApplying)
{
  PropertyValueGroupFile file(fixture);
  ASSERT_TRUE(file.load());
  PropertyValueGroupClass *target = file.group(QStringLiteral("Target"));
  ASSERT_NE(target, nullptr);
  ApplyingNode node;
  PropertyValueGroupValue value(target, &node, QStringLiteral("Debug"));
  EXPECT_TRUE(value.isListOwned());

  // Nothing chosen yet: the description alone, no entry values.
  EXPECT_EQ(value.description(), QStringLiteral("Selects the processor."));
  EXPECT_TRUE(value.entryPropertyValue(QStringLiteral("arm_core_type"), QStringLiteral("Common")).isEmpty());

  value.setValue("STM32F103");
  EXPECT_EQ(node.applied, QStringList{QStringLiteral("STM32F103")});
  EXPECT_EQ(value.valueText(), QStringLiteral("STM32F103"));
  // The definition's text comes first, then one list item per child of the entry. A property shows
  // its configuration in brackets only if it has one, and values are escaped for HTML.
  EXPECT_EQ(value.description(),
            QStringLiteral("Selects the processor.<ul>"
                           "<li><b>property</b> linker_memory_map=$(PackagesDir)/stm32/F103.xml</li>"
                           "<li><b>property</b> arm_core_type=Cortex-M3(Common)</li>"
                           "<li><b>property</b> c_preprocessor_definitions=STM32F103 &amp; &lt;x&gt;(Debug)</li>"
                           "<li><b>file</b> startup.s</li>"
                           "<li><b>note</b> a &apos;note&apos;</li>"
                           "</ul>"));

  // The configuration has to match exactly, with no fallback either way: arm_core_type is set for
  // Common and reads empty for Debug and for no configuration, while linker_memory_map has none
  // and reads empty for Common. Only property children count, so startup.s, a file child, gives
  // nothing. The text comes back unescaped, unlike in the description.
  struct Case
  {
    const char *property;
    const char *configuration;
    const char *expected;
  } cases[] = {
    {"arm_core_type", "Common", "Cortex-M3"},
    {"arm_core_type", "", ""},
    {"arm_core_type", "Debug", ""},
    {"linker_memory_map", "", "$(PackagesDir)/stm32/F103.xml"},
    {"linker_memory_map", "Common", ""},
    {"c_preprocessor_definitions", "Debug", "STM32F103 & <x>"},
    {"startup.s", "", ""},
    {"unknown", "", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(value.entryPropertyValue(QString::fromLatin1(c.property), QString::fromLatin1(c.configuration)),
              QString::fromLatin1(c.expected))
        << c.property << " / " << c.configuration;

  // An entry without children describes as the definition alone.
  value.setValue("LPC1768");
  EXPECT_EQ(value.description(), QStringLiteral("Selects the processor."));
  std::unique_ptr<PropertyValue> copy(value.clone());
  EXPECT_EQ(copy->valueText(), QStringLiteral("LPC1768"));
  EXPECT_EQ(copy->description(), QStringLiteral("Selects the processor."));
}

TEST(PropertyGroupFileCache, ReloadsChangedFilesAndAddsLibraries)
{
  QTemporaryDir temporary;
  ASSERT_TRUE(temporary.isValid());
  const QString packages = temporary.filePath(QStringLiteral("packages"));
  ASSERT_TRUE(QDir().mkpath(packages + QStringLiteral("/libraries/beta")));
  ASSERT_TRUE(QDir().mkpath(packages + QStringLiteral("/libraries/Alpha")));
  // This folder stays without a propertyGroups.xml; it must add no group and not stop the others
  // from being found.
  ASSERT_TRUE(QDir().mkpath(packages + QStringLiteral("/libraries/empty")));
  // The first versions are dated 100 seconds back, so the rewrite further down gets a clearly
  // different modification time even on a file system with coarse time stamps.
  const QDateTime early = QDateTime::currentDateTime().addSecs(-100);
  writeFile(packages + QStringLiteral("/libraries/beta/propertyGroups.xml"),
            groupsFile("BetaGroup", "<groupEntry name=\"b\"/>"), early);
  writeFile(packages + QStringLiteral("/libraries/Alpha/propertyGroups.xml"),
            groupsFile("Target", "<groupEntry name=\"library target\"/>"), early);
  writeFile(packages + QStringLiteral("/libraries/propertyGroups.xml"),
            groupsFile("LibrariesGroup", "<groupEntry name=\"l\"/>"), early);
  const QString main = temporary.filePath(QStringLiteral("project/groups.xml"));
  ASSERT_TRUE(QDir().mkpath(temporary.filePath(QStringLiteral("project"))));
  writeFile(main, groupsFile("Target", "<groupEntry name=\"first\"/>"), early);

  SystemMacros macros;
  // The cache is never handed this object, yet it has to find the libraries below PackagesDir, so
  // the macro is set before the first file is read.
  macros.setMacro(QStringLiteral("PackagesDir"), packages);
  PropertyGroupFileCache cache;
  EXPECT_EQ(cache.file(QString()), nullptr);
  EXPECT_EQ(cache.file(QStringLiteral("None")), nullptr);
  EXPECT_EQ(cache.file(temporary.filePath(QStringLiteral("absent.xml"))), nullptr);

  PropertyValueGroupFile *file = cache.file(main);
  ASSERT_NE(file, nullptr);
  QStringList names;
  for (PropertyValueGroupClass *group : file->groups())
    names.append(group->name());
  EXPECT_EQ(names, (QStringList{QStringLiteral("Target"), QStringLiteral("LibrariesGroup"),
                                QStringLiteral("Target"), QStringLiteral("BetaGroup")}))
      << "own groups, then the libraries in name order ignoring case";
  PropertyValueGroupClass *target = cache.group(main, QStringLiteral("Target"));
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->enumerates(), QStringList{QStringLiteral("first")}) << "the file's own group wins";
  EXPECT_NE(cache.group(main, QStringLiteral("BetaGroup")), nullptr);
  EXPECT_EQ(cache.group(main, QStringLiteral("Nope")), nullptr);
  EXPECT_EQ(cache.file(main), file) << "unchanged files are not read again";
  EXPECT_EQ(cache.staleCount(), 0);

  writeFile(main, groupsFile("Target", "<groupEntry name=\"second\"/>"), QDateTime::currentDateTime());
  PropertyValueGroupFile *reloaded = cache.file(main);
  ASSERT_NE(reloaded, nullptr);
  // The replaced file is counted as stale and not deleted. That keeps target, which was taken from
  // it above, valid for the reads below.
  EXPECT_EQ(cache.staleCount(), 1);
  EXPECT_EQ(cache.group(main, QStringLiteral("Target"))->enumerates(), QStringList{QStringLiteral("second")});
  // The definition handed out before stays usable.
  EXPECT_EQ(target->enumerates(), QStringList{QStringLiteral("first")});
  EXPECT_NE(target->findGroupEntry(QStringLiteral("first")), nullptr);
}

namespace {
QStringList readerCalls;
// Returns a new document that the caller takes over, and frees it itself when parsing fails. The
// file's content is ignored, so a group named FromReader can only have come through this hook.
XMLDocument *preprocessingReader(const QString &fileName)
{
  readerCalls.append(fileName);
  auto *document = new XMLDocument(true);
  if (!document->parse("<propertyGroups><group name=\"FromReader\"><groupEntry name=\"r\"/></group></propertyGroups>")) {
    delete document;
    return nullptr;
  }
  return document;
}
XMLDocument *failingReader(const QString &)
{
  return nullptr;
}
} // namespace

TEST(PropertyValueGroupFile, ReadsThroughTheInstalledReader)
{
  PropertyValueGroupFile::setDocumentReader(preprocessingReader);
  PropertyValueGroupFile file(fixture);
  bool loaded = file.load();
  PropertyValueGroupFile::setDocumentReader(failingReader);
  PropertyValueGroupFile failing(fixture);
  bool failed = !failing.load();
  // The reader is static and shared by all group files, so it is put back before the first ASSERT,
  // which could leave the test early and let later tests load through a stub.
  PropertyValueGroupFile::setDocumentReader(nullptr);
  EXPECT_TRUE(loaded);
  EXPECT_TRUE(failed);
  EXPECT_EQ(readerCalls, QStringList{fixture});
  ASSERT_EQ(file.groups().size(), 1);
  EXPECT_EQ(file.groups().first()->name(), QStringLiteral("FromReader"));
  // The plain reader is back.
  PropertyValueGroupFile plain(fixture);
  ASSERT_TRUE(plain.load());
  EXPECT_EQ(plain.groups().size(), 3);
}
