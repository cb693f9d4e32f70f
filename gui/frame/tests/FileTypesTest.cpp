#include "FileTypes.h"
#include "PathMap.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(FileFilters, TheStartingTableAndItsLookups)
{
  FileFilters filters;
  EXPECT_EQ(filters.filterList().size(), 17);
  EXPECT_EQ(filters.filterList().first(), "C Source Files|c");
  EXPECT_EQ(filters.filterList().last(), "All Files|*");
  const struct
  {
    const char *extension;
    const char *name;
  } table[] = {{"c", "C Source Files"},   {"h", "C Header Files"},        {"cpp", "C and C++ Files"},
               {"hxx", "C and C++ Files"}, {"log", "Text Files"},          {"inc", "Assembly Source Files"},
               {"scr", "JavaScript Files"}, {"xslt", "XML Files"},         {"bsdl", "VHDL Files"},
               {"jam", "STAPL Files"},      {"kqp", "Project Files"},      {"*", "All Files"},
               {"CPP", "(Other Files)"},    {"elf", "(Other Files)"},      {"", "(Other Files)"}};
  for (const auto &row : table)
    EXPECT_EQ(filters.nameForExtension(QString::fromLatin1(row.extension)).toStdString(), row.name) << row.extension;
  EXPECT_EQ(FileFilters::pattern("C Files|c;h", ";"), "*.c;*.h");
  EXPECT_EQ(FileFilters::pattern("All Files|*", ";"), "*.*");
  EXPECT_EQ(FileFilters::pattern("C Files|c;h", " "), "*.c *.h");
  EXPECT_EQ(FileFilters::filterName("A|b;c|d"), "A");
  EXPECT_EQ(FileFilters::filterExtensions("A|b;c|d"), "b;c");
  filters.add("Odd Files|odd;;x;");
  EXPECT_EQ(FileFilters::extensionList("Odd Files|odd;;x;"), (QStringList{"odd", "x"}));
  EXPECT_EQ(filters.nameForExtension("odd"), "Odd Files");
  EXPECT_EQ(filters.nameForExtension("c"), "C Source Files");  // the first registration stays
}

TEST(FileTypeRegistry, ExtensionsAndXmlDocumentTypes)
{
  QTemporaryDir dir;
  auto write = [&](const char *name, const char *text) {
    QFile f(dir.filePath(QString::fromLatin1(name)));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return f.fileName();
  };
  const QString board = write("map.XML", "<?xml version=\"1.0\"?>\n<!DOCTYPE board_memory_definition_file>\n<x/>");
  const QString boardTxt = write("map.txt", "<?xml version=\"1.0\"?>\n<!DOCTYPE Board_Memory_Definition_File>\n<x/>");
  const QString plainXml = write("plain.xml", "<x/>");
  const QString otherDoctype = write("other.xml", "<!DOCTYPE Something_Else><x/>");
  FileTypeRegistry registry;
  FileType *boardType = registry.registerFileType("Board_Memory_Definition_File", new FileType("board"));
  FileType *xmlType = registry.registerFileType("xml", new FileType("xml"));
  FileType *txtType = registry.registerFileType("TXT", new FileType("txt"));
  EXPECT_EQ(registry.fileType(board), boardType);
  EXPECT_EQ(registry.fileType(boardTxt), txtType);
  EXPECT_EQ(registry.fileType(plainXml), xmlType);
  EXPECT_EQ(registry.fileType(otherDoctype), xmlType);
  EXPECT_EQ(registry.fileType(dir.filePath("noextension")), nullptr);
  EXPECT_EQ(registry.fileType(dir.filePath("missing.xml")), xmlType);
  FileType *empty = registry.registerFileType("", new FileType("none"));
  EXPECT_EQ(registry.fileType(dir.filePath("noextension")), empty);
  // Registering a key again replaces (and frees) what it held.
  FileType *txt2 = registry.registerFileType("txt", new FileType("txt2"));
  EXPECT_EQ(registry.fileType(boardTxt), txt2);
}

TEST(PathMap, MappingsAndTheRulesDerivedFromThem)
{
  PathMap map;
  map.addMapping(Path("/build/proj/src/main.c"), Path("/home/user/work/src/main.c"));
  ASSERT_EQ(map.rules().size(), 1);
  EXPECT_EQ(map.rules()[0].first, (QStringList{"build", "proj"}));
  EXPECT_EQ(map.rules()[0].second, (QStringList{"home", "user", "work"}));
  EXPECT_EQ(map.ruleLookup(Path("/build/proj/src/other.c")).toString(), "/home/user/work/src/other.c");
  // A second mapping with the same source prefix keeps the first rule's target.
  map.addMapping(Path("/build/proj/lib/x.c"), Path("/elsewhere/lib/x.c"));
  ASSERT_EQ(map.rules().size(), 1);
  EXPECT_EQ(map.rules()[0].second, (QStringList{"home", "user", "work"}));
  // Only the file name differs, or a path mapped to itself: no rule.
  PathMap other;
  other.addMapping(Path("/a/b/one.c"), Path("/a/b/two.c"));
  other.addMapping(Path("/a/b/same.c"), Path("/a/b/same.c"));
  EXPECT_TRUE(other.rules().isEmpty());
  EXPECT_EQ(other.mappings().size(), 2);

  // Removing: an exact source leaves its rule; a rule's source text removes it.
  map.removeMapping(Path("/build/proj/src/main.c"));
  EXPECT_EQ(map.mappings().size(), 1);
  EXPECT_EQ(map.rules().size(), 1);
  map.removeMapping(Path("/build/proj"));
  EXPECT_TRUE(map.rules().isEmpty());
  map.removeMapping(Path("/not/there"));

  // Stored lists: pairs in source order; a last odd element is ignored.
  PathMap stored;
  stored.setMappings({"/z/src/a.c", "/local/src/a.c", "/b/x.c", "/c/x.c", "/odd"});
  EXPECT_EQ(stored.toStringList(), (QStringList{"/b/x.c", "/c/x.c", "/z/src/a.c", "/local/src/a.c"}));
  EXPECT_EQ(stored.rules().size(), 2);
  PathMap three;
  three.setMappings({"/p/q.c", "/r/q.c", "/extra"});
  EXPECT_EQ(three.mappings().size(), 1);
}
