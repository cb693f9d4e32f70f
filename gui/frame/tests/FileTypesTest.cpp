/*
 * Follows a file from its name to an action: an extension gives a filter name, an extension or XML
 * document type gives a registered FileType, and a FileType passes operations on to its handler.
 * Path mappings are checked beside this, with the prefix rules derived from them and their stored
 * list form. RecordingHandler notes what reaches the handler and returns a preset answer, so a
 * test can tell a refused call from one that was never made. The last test writes quoted word
 * lists to disk and has the real xargs read them back, so it needs that program installed.
 */
#include "FileTypes.h"
#include "GuiTestSupport.h"
#include "PathMap.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdint>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// An entry reads "name|extension;extension". The static helpers take such an entry apart, and the
// lookups search the entries in the order they were added.
TEST(FileFilters, TheStartingTableAndItsLookups)
{
  FileFilters filters;
  EXPECT_EQ(filters.filterList().size(), 17);
  EXPECT_EQ(filters.filterList().first(), "C Source Files|c");
  EXPECT_EQ(filters.filterList().last(), "All Files|*");
  // Lookups respect case, so "CPP" isn't found though "cpp" is. "*" is matched as a literal
  // extension and not as a wildcard: "elf" falls to "(Other Files)" even though the table ends
  // with "All Files|*".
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
  // Each extension gets "*." in front and the pieces are joined with the given separator. A lone
  // "*" becomes "*.*" by the same step.
  EXPECT_EQ(FileFilters::pattern("C Files|c;h", ";"), "*.c;*.h");
  EXPECT_EQ(FileFilters::pattern("All Files|*", ";"), "*.*");
  EXPECT_EQ(FileFilters::pattern("C Files|c;h", " "), "*.c *.h");
  // With more than one bar, the name ends at the first and the extensions at the second; "d" is
  // dropped.
  EXPECT_EQ(FileFilters::filterName("A|b;c|d"), "A");
  EXPECT_EQ(FileFilters::filterExtensions("A|b;c|d"), "b;c");
  filters.add("Odd Files|odd;;x;");
  // The empty pieces from the doubled and the trailing semicolon are left out, so they can't match
  // a file without an extension.
  EXPECT_EQ(FileFilters::extensionList("Odd Files|odd;;x;"), (QStringList{"odd", "x"}));
  EXPECT_EQ(filters.nameForExtension("odd"), "Odd Files");
  EXPECT_EQ(filters.nameForExtension("c"), "C Source Files");  // the first registration stays
}

TEST(FileTypeRegistry, ExtensionsAndXmlDocumentTypes)
{
  QTemporaryDir dir;
  // Returns the full path. The QFile closes as the lambda returns, so the text is on disk before
  // the registry looks at it.
  auto write = [&](const char *name, const char *text) {
    QFile f(dir.filePath(QString::fromLatin1(name)));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return f.fileName();
  };
  // Extension and document type both differ in case from what is registered, and the file is still
  // expected to be recognised.
  const QString board = write("map.XML", "<?xml version=\"1.0\"?>\n<!DOCTYPE board_memory_definition_file>\n<x/>");
  // The same document type in a .txt file: it counts only for the xml extension, so this file gets
  // the plain text type.
  const QString boardTxt = write("map.txt", "<?xml version=\"1.0\"?>\n<!DOCTYPE Board_Memory_Definition_File>\n<x/>");
  const QString plainXml = write("plain.xml", "<x/>");
  const QString otherDoctype = write("other.xml", "<!DOCTYPE Something_Else><x/>");
  FileTypeRegistry registry;
  // The registry takes ownership and returns the pointer it was given. The keys share one space: a
  // document type name and an extension are registered in the same way.
  FileType *boardType = registry.registerFileType("Board_Memory_Definition_File", new FileType("board"));
  FileType *xmlType = registry.registerFileType("xml", new FileType("xml"));
  FileType *txtType = registry.registerFileType("TXT", new FileType("txt"));
  EXPECT_EQ(registry.fileType(board), boardType);
  EXPECT_EQ(registry.fileType(boardTxt), txtType);
  EXPECT_EQ(registry.fileType(plainXml), xmlType);
  EXPECT_EQ(registry.fileType(otherDoctype), xmlType);
  EXPECT_EQ(registry.fileType(dir.filePath("noextension")), nullptr);
  // A file that can't be read has no document type to offer, so the extension alone decides.
  EXPECT_EQ(registry.fileType(dir.filePath("missing.xml")), xmlType);
  FileType *empty = registry.registerFileType("", new FileType("none"));
  // The empty key serves files without an extension, which had no type until now.
  EXPECT_EQ(registry.fileType(dir.filePath("noextension")), empty);
  // Registering a key again replaces (and frees) what it held.
  FileType *txt2 = registry.registerFileType("txt", new FileType("txt2"));
  // txtType points to freed memory from here on; only txt2 may be used.
  EXPECT_EQ(registry.fileType(boardTxt), txt2);
}

TEST(PathMap, MappingsAndTheRulesDerivedFromThem)
{
  PathMap map;
  // The parts shared at the end, src/main.c, are cut off, and what remains on each side forms the
  // rule: build/proj becomes home/user/work.
  map.addMapping(Path("/build/proj/src/main.c"), Path("/home/user/work/src/main.c"));
  ASSERT_EQ(map.rules().size(), 1);
  EXPECT_EQ(map.rules()[0].first, (QStringList{"build", "proj"}));
  EXPECT_EQ(map.rules()[0].second, (QStringList{"home", "user", "work"}));
  // No mapping names other.c; the rule swaps the prefix and keeps src/other.c.
  EXPECT_EQ(map.ruleLookup(Path("/build/proj/src/other.c")).toString(), "/home/user/work/src/other.c");
  // A second mapping with the same source prefix keeps the first rule's target.
  map.addMapping(Path("/build/proj/lib/x.c"), Path("/elsewhere/lib/x.c"));
  // This pair would give build/proj to elsewhere. Rules are keyed by their source prefix, so the
  // count stays at one.
  ASSERT_EQ(map.rules().size(), 1);
  EXPECT_EQ(map.rules()[0].second, (QStringList{"home", "user", "work"}));
  // Only the file name differs, or a path mapped to itself: no rule.
  PathMap other;
  other.addMapping(Path("/a/b/one.c"), Path("/a/b/two.c"));
  other.addMapping(Path("/a/b/same.c"), Path("/a/b/same.c"));
  // one.c and two.c share no ending, so there is no prefix to derive; for same.c nothing is left
  // after cutting. Both mappings are still kept.
  EXPECT_TRUE(other.rules().isEmpty());
  EXPECT_EQ(other.mappings().size(), 2);

  // Removing: an exact source leaves its rule; a rule's source text removes it.
  map.removeMapping(Path("/build/proj/src/main.c"));
  // Only the lib/x.c mapping is left. The rule stays although the mapping it came from is gone.
  EXPECT_EQ(map.mappings().size(), 1);
  EXPECT_EQ(map.rules().size(), 1);
  // No mapping has this source, but it spells the rule's prefix build/proj, so the rule goes.
  map.removeMapping(Path("/build/proj"));
  EXPECT_TRUE(map.rules().isEmpty());
  // An unknown path has to be accepted quietly.
  map.removeMapping(Path("/not/there"));

  // Stored lists: pairs in source order; a last odd element is ignored.
  PathMap stored;
  stored.setMappings({"/z/src/a.c", "/local/src/a.c", "/b/x.c", "/c/x.c", "/odd"});
  EXPECT_EQ(stored.toStringList(), (QStringList{"/b/x.c", "/c/x.c", "/z/src/a.c", "/local/src/a.c"}));
  // The pairs give z to local and b to c, one rule each.
  EXPECT_EQ(stored.rules().size(), 2);
  PathMap three;
  three.setMappings({"/p/q.c", "/r/q.c", "/extra"});
  EXPECT_EQ(three.mappings().size(), 1);
}

namespace {
// Records each operation the types hand on, and answers as told.
class RecordingHandler : public FileTypeHandler
{
public:
  // The path is kept as text, so the record doesn't depend on the caller's Path. The two pointers
  // are only compared and are not owned.
  struct Call
  {
    QString operation;
    FileType *type;
    QString path;
    ProjectElement *element;
  };
  // Returned by each operation, so a test can check that the handler's result is passed back
  // unchanged.
  bool answer = true;
  QList<Call> calls;

  // Each override passes its own name, so the list shows which entry was reached and in what
  // order.
  bool record(const char *name, FileType *type, const Path &path, ProjectElement *element)
  {
    calls.append({QString::fromLatin1(name), type, path.toString(), element});
    return answer;
  }
  bool onFileView(FileType *t, const Path &p, ProjectElement *e) override { return record("view", t, p, e); }
  bool onFileDisassemble(FileType *t, const Path &p, ProjectElement *e) override
  {
    return record("disassemble", t, p, e);
  }
  bool onFileOther(FileType *t, const Path &p, ProjectElement *e) override { return record("other", t, p, e); }
  bool onFileEdit(FileType *t, const Path &p, ProjectElement *e) override { return record("edit", t, p, e); }
  bool onFileLoad(FileType *t, const Path &p, ProjectElement *e) override { return record("load", t, p, e); }
  bool onFileRun(FileType *t, const Path &p, ProjectElement *e) override { return record("run", t, p, e); }
  bool onFileCompile(FileType *t, const Path &p, ProjectElement *e) override { return record("compile", t, p, e); }
  bool onFileBuild(FileType *t, const Path &p, ProjectElement *e) override { return record("build", t, p, e); }
};

// Only the defaults, as a handler that implements nothing.
class EmptyHandler : public FileTypeHandler
{
};
} // namespace

// performDefault() takes the operations present in both masks and runs the first one in a fixed
// order, which isn't the order of the bits: Disassemble is 2 and View is 1, yet Disassemble wins.
TEST(FileType, TheDefaultOperationIsTheFirstSupportedDefaultInItsOrder)
{
  using F = FileType;
  const struct
  {
    // 0x7f sets all seven operation bits. In the last row Disassemble is taken out of the
    // operations but left in the defaults, so it is passed over and View runs.
    int operations, defaults;
    const char *performed; // empty: nothing
  } table[] = {
    {F::View | F::Edit, F::View, "view"},
    {F::Disassemble | F::Run, F::Disassemble | F::Run, "disassemble"},
    {F::View | F::Disassemble, F::View | F::Disassemble, "disassemble"},  // Disassemble before View
    {F::View | F::Edit, F::View | F::Edit, "view"},
    {F::Edit | F::Run, F::Edit, "edit"},                                   // the JavaScript type
    {F::Edit | F::Run, F::Run, "run"},
    {F::Load, F::Load, "load"},
    {F::Compile | F::Build, F::Compile | F::Build, "compile"},
    {F::Build, F::Build, "build"},
    {F::View | F::Edit, F::Load, ""},                                      // a default it can't do
    {F::Edit, 0, ""},
    {0, F::Edit, ""},
    {0x7f, 0x7f, "disassemble"},
    {0x7f & ~F::Disassemble, 0x7f, "view"},
  };
  const Path path(QStringLiteral("/work/board/main.c"));
  // A made-up address that must never be dereferenced. It only shows that the pointer reaches the
  // handler unchanged.
  auto *element = reinterpret_cast<ProjectElement *>(std::uintptr_t(0x1000));
  for (const auto &row : table) {
    RecordingHandler handler;
    FileType type(QStringLiteral("T"), 0, row.operations, row.defaults, 1, &handler);
    const bool expected = *row.performed != 0;
    EXPECT_EQ(type.performDefault(path, element), expected) << row.operations << "/" << row.defaults;
    if (!expected) {
      // A false result could also be the handler's answer; the empty list proves that it wasn't
      // called.
      EXPECT_TRUE(handler.calls.isEmpty()) << row.operations << "/" << row.defaults;
      continue;
    }
    // Stops the test if nothing was recorded, since calls[0] is read next.
    ASSERT_EQ(handler.calls.size(), 1) << row.operations << "/" << row.defaults;
    EXPECT_EQ(handler.calls[0].operation.toStdString(), row.performed);
    EXPECT_EQ(handler.calls[0].type, &type);
    EXPECT_EQ(handler.calls[0].path, path.toString());
    EXPECT_EQ(handler.calls[0].element, element);
    // The handler's own answer comes back.
    handler.answer = false;
    EXPECT_FALSE(type.performDefault(path, element));
  }
}

TEST(FileType, EachOperationGoesToItsHandlerEntryOrDoesNothing)
{
  // QPixmap needs a GUI application, and the last check asks a type for its pixmap.
  testApplication();
  RecordingHandler handler;
  // Only Edit is supported, yet all eight operations below reach the handler: the direct calls
  // don't look at the operations mask, unlike performDefault().
  FileType type(QStringLiteral("XML File"), 0, FileType::Edit, FileType::Edit, 1, &handler);
  const Path path(QStringLiteral("/tmp/a.xml"));
  const struct
  {
    // A pointer to member lets one loop call each operation, checking that none is wired to a
    // neighbour's handler entry.
    bool (FileType::*operation)(const Path &, ProjectElement *);
    const char *entry;
  } table[] = {{&FileType::view, "view"},       {&FileType::disassemble, "disassemble"}, {&FileType::other, "other"},
               {&FileType::edit, "edit"},       {&FileType::load, "load"},               {&FileType::run, "run"},
               {&FileType::compile, "compile"}, {&FileType::build, "build"}};
  for (const auto &row : table) {
    // Cleared for each row, since the last call of the row before was recorded too.
    handler.calls.clear();
    handler.answer = true;
    EXPECT_TRUE((type.*row.operation)(path, nullptr)) << row.entry;
    ASSERT_EQ(handler.calls.size(), 1) << row.entry;
    EXPECT_EQ(handler.calls[0].operation.toStdString(), row.entry);
    handler.answer = false;
    EXPECT_FALSE((type.*row.operation)(path, nullptr)) << row.entry;
    // No handler: nothing and false; a handler that implements nothing: false.
    FileType orphan(QStringLiteral("x"), 0, 0x7f, 0x7f, 1, nullptr);
    EXPECT_FALSE((orphan.*row.operation)(path, nullptr)) << row.entry;
    EmptyHandler empty;
    // Even with all the operation bits set, the result is false, because the base handler's
    // entries answer false.
    FileType plain(QStringLiteral("x"), 0, 0x7f, 0x7f, 1, &empty);
    EXPECT_FALSE((plain.*row.operation)(path, nullptr)) << row.entry;
  }
  FileType orphan(QStringLiteral("x"), 0, 0x7f, 0x7f, 1, nullptr);
  EXPECT_FALSE(orphan.performDefault(path, nullptr));
  // Attributes as given; a type given no icon has the generic one.
  FileType binary(QStringLiteral("Binary File"), 1, FileType::View | FileType::Edit, FileType::View, 0, &handler);
  EXPECT_EQ(binary.name(), "Binary File");
  EXPECT_EQ(binary.binary(), 1);
  // View is 1 and Edit is 4, so the mask is 5, and the default mask is View alone.
  EXPECT_EQ(binary.operations(), 5);
  EXPECT_EQ(binary.defaultOperations(), 1);
  EXPECT_EQ(binary.flags(), 0);
  EXPECT_EQ(binary.handler(), &handler);
  EXPECT_FALSE(binary.pixmap().isNull());
}

// A name is given only for exactly one known bit. Combinations such as 3 and 5, zero, the first
// unused bit 128 and -1 with all bits set give an empty text.
TEST(FileType, OperationNames)
{
  const struct
  {
    int bit;
    const char *name;
  } table[] = {{1, "View"}, {2, "Disassemble"}, {4, "Edit"}, {8, "Load"}, {16, "Run"}, {32, "Compile"},
               {64, "Build"}, {3, ""},        {0, ""},     {128, ""},   {-1, ""},   {5, ""}};
  for (const auto &row : table)
    EXPECT_EQ(FileType::operationName(row.bit).toStdString(), row.name) << row.bit;
}

TEST(FileType, QuotedLinesReadBackAsTheSameWordsByXargs)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("objects.txt");
  // The words hold what xargs would otherwise split or strip: blanks, tabs, single quotes and
  // outer spaces. Entries can't be empty or contain a newline, as the output is split at newlines
  // below.
  const QList<QStringList> table = {
    {"obj/main.o", "obj/board support/startup.o", "/usr/lib/arm-none-eabi/lib/thumb/v7e-m/nofp/libc.a"},
    {"one"},
    {"with 'single' quotes", "tab\tinside", "  leading and trailing  "},
    {"é-ü.o", "x"},
  };
  for (const QStringList &lines : table) {
    ASSERT_TRUE(writeQuotedLines(path, lines));
    // xargs reads a double-quoted word as one argument, blanks and
    // single quotes included.
    QProcess xargs;
    xargs.setStandardInputFile(path);
    // printf repeats its format for each argument, so every word comes out on a line of its own.
    // The arguments go to xargs without a shell; printf itself turns the backslash and n into a
    // newline.
    xargs.start("xargs", {"-r", "printf", "%s\\n"});
    ASSERT_TRUE(xargs.waitForFinished(60000));
    ASSERT_EQ(xargs.exitCode(), 0) << xargs.readAllStandardError().toStdString();
    const QStringList words = QString::fromUtf8(xargs.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(words, lines);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // One newline per word, so the last line is ended as well.
    EXPECT_EQ(file.readAll().count('\n'), lines.size());
  }
  // An empty list truncates to an empty file.
  ASSERT_TRUE(writeQuotedLines(path, {}));
  // The previous row left two lines in this file, so a size of zero shows that the old content was
  // removed.
  EXPECT_EQ(QFileInfo(path).size(), 0);
  EXPECT_TRUE(QFileInfo::exists(path));
  // The missing directory isn't created for the caller; the write is reported as failed.
  EXPECT_FALSE(writeQuotedLines(dir.filePath("missing/objects.txt"), {"a"}));
  // Here the path names a directory, which can't be opened for writing.
  EXPECT_FALSE(writeQuotedLines(dir.path(), {"a"}));
}
