#include "MemoryMap.h"
#include "SystemMacros.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/stat.h>
#include <utime.h>

namespace {

// A map that keeps its warnings instead of printing them.
class RecordingMap : public MemoryMap
{
public:
  void warning(const QString &message) override { warnings << message; }
  QStringList warnings;
};

void writeFile(const QString &path, const QByteArray &text)
{
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  f.write(text);
}

QByteArray readFile(const QString &path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Moves a file's modification time by the given seconds.
void touch(const QString &path, int seconds)
{
  struct stat st;
  ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
  struct utimbuf times;
  times.actime = st.st_atime + seconds;
  times.modtime = st.st_mtime + seconds;
  ASSERT_EQ(utime(QFile::encodeName(path).constData(), &times), 0);
}

SystemMacros &macroTable()
{
  static SystemMacros *table = SystemMacros::instance() ? SystemMacros::instance() : new SystemMacros;
  return *table;
}

// Name, nesting and numbers of one checked element.
struct AddressCase
{
  const char *name;
  int kind;
  uint32_t start;
  uint32_t size;
};

const char addressMap[] = R"(<!DOCTYPE Board_Memory_Definition_File>
<Root name="board">
  <MemorySegment name="SEG" start="0x8000" size="0x1000">
    <RegisterGroup name="GRP" start="+0x400" size="0x100+0x100">
      <Register name="REL" start="+0x10" size="0x20"/>
      <Register name="ABS" start="0x9000" size="4u"/>
      <Register name="REG100" start="0x100" size="4">
        <BitField name="FIELD" start="+3" size="2">
          <Enum name="ONE" start="1"/>
          <Enum name="HEX" start="0x3"/>
        </BitField>
      </Register>
      <Register name="CORE" start="@cpsr"/>
    </RegisterGroup>
    <ProgramSection name=".text" start="+0x20" size="16*4"/>
  </MemorySegment>
  <MemorySegment name="SHIFTED" start="(1 &lt;&lt; 12) + 2*3" size="-1"/>
</Root>
)";

} // namespace

TEST(MemoryMapTest, AddressesFollowTheNesting)
{
  RecordingMap map;
  ASSERT_TRUE(map.parse(QString::fromLatin1(addressMap))) << map.errorText;
  const AddressCase cases[] = {
    {"SEG", MemoryMapElement::MemorySegment, 0x8000, 0x1000},
    {"GRP", MemoryMapElement::RegisterGroup, 0x8400, 512},
    {"REL", MemoryMapElement::Register, 0x8410, 32},
    {"ABS", MemoryMapElement::Register, 0x9000, 4},
    {"REG100", MemoryMapElement::Register, 0x100, 4},
    {"FIELD", MemoryMapElement::BitField, 3, 2},
    {"ONE", MemoryMapElement::Enum, 1, 0},
    {"HEX", MemoryMapElement::Enum, 3, 0},
    {"CORE", MemoryMapElement::Register, 0, 0},
    {".text", MemoryMapElement::ProgramSection, 0x8020, 64},
    {"SHIFTED", MemoryMapElement::MemorySegment, 0x1006, 0xFFFFFFFFu},
  };
  for (const AddressCase &c : cases) {
    MemoryMapElement *e = MemoryMap::findByName(map.rootElement(), QString::fromLatin1(c.name), c.kind);
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_EQ(e->start(), c.start) << c.name;
    EXPECT_EQ(e->size(), c.size) << c.name;
  }
  EXPECT_TRUE(map.warnings.isEmpty()) << map.warnings.join('\n').toStdString();
  EXPECT_EQ(map.docType, QStringLiteral("Board_Memory_Definition_File"));
  EXPECT_EQ(map.rootElement()->kind(), MemoryMapElement::Root);
}

TEST(MemoryMapTest, UnusableNumbersGiveZeroAndAWarningNamingThePlace)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("bad.xml");
  writeFile(path, "<!DOCTYPE Board_Memory_Definition_File>\n<Root name=\"r\">\n"
                  "  <MemorySegment name=\"A\" start=\"0x1000\" size=\"0x10\">\n"
                  "    <Register name=\"R1\" start=\"+FOO\"/>\n"
                  "    <Register name=\"R2\" start=\"0x20\" size=\"four\"/>\n"
                  "  </MemorySegment>\n"
                  "  <MemorySegment name=\"B\" start=\"bar(\" size=\"1 +\"/>\n"
                  "</Root>\n");
  RecordingMap map;
  ASSERT_TRUE(map.load(path, QString(), false)) << map.errorText;
  MemoryMapElement *r1 = map.findByName(map.rootElement(), "R1", MemoryMapElement::Register);
  MemoryMapElement *r2 = map.findByName(map.rootElement(), "R2", MemoryMapElement::Register);
  MemoryMapElement *b = map.findMemorySegment("B");
  ASSERT_TRUE(r1 && r2 && b);
  EXPECT_EQ(r1->start(), 0x1000u) << "a '+' start that does not evaluate is the base";
  EXPECT_EQ(r2->size(), 0u);
  EXPECT_EQ(b->start(), 0u);
  EXPECT_EQ(b->size(), 0u);
  ASSERT_EQ(map.warnings.size(), 4) << map.warnings.join('\n').toStdString();
  EXPECT_TRUE(map.warnings[0].startsWith(path + ":4: warning: start \"+FOO\"")) << map.warnings[0].toStdString();
  EXPECT_TRUE(map.warnings[1].startsWith(path + ":5: warning: size \"four\"")) << map.warnings[1].toStdString();
  EXPECT_TRUE(map.warnings[2].startsWith(path + ":7: warning: start \"bar(\"")) << map.warnings[2].toStdString();
  EXPECT_TRUE(map.warnings[3].startsWith(path + ":7: warning: size \"1 +\"")) << map.warnings[3].toStdString();
}

TEST(MemoryMapTest, MacrosInStartAndSizeWithPreprocessing)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("macros.xml");
  writeFile(path, "<!DOCTYPE Board_Memory_Definition_File>\n<Root name=\"r\">\n"
                  "  <MemorySegment name=\"RAM\" start=\"$(RAM_START)\" size=\"$(RAM_SIZE)*2\"/>\n"
                  "  <ifdef name=\"HAS_FLASH\">\n"
                  "    <MemorySegment name=\"FLASH\" start=\"0\" size=\"0x1000\"/>\n"
                  "  </ifdef>\n"
                  "</Root>\n");
  RecordingMap map;
  ASSERT_TRUE(map.load(path, "RAM_START=0x20000000;RAM_SIZE=0x800", true)) << map.errorText;
  MemoryMapElement *ram = map.findMemorySegment("RAM");
  ASSERT_NE(ram, nullptr);
  EXPECT_EQ(ram->start(), 0x20000000u);
  EXPECT_EQ(ram->size(), 0x1000u);
  EXPECT_EQ(map.findMemorySegment("FLASH"), nullptr);
  EXPECT_EQ(map.macros, QStringLiteral("RAM_START=0x20000000;RAM_SIZE=0x800"));

  ASSERT_TRUE(map.load(path, "RAM_START=0x10;RAM_SIZE=1;HAS_FLASH=1", true));
  EXPECT_NE(map.findMemorySegment("FLASH"), nullptr);
  EXPECT_EQ(map.findMemorySegment("RAM")->start(), 0x10u);

  // Without preprocessing the texts stay as written and do not evaluate.
  ASSERT_TRUE(map.load(path, "RAM_START=0x10", false));
  EXPECT_EQ(map.findMemorySegment("RAM")->start(), 0u);
  EXPECT_EQ(map.findMemorySegment("RAM")->startText(), QStringLiteral("$(RAM_START)"));
}

TEST(MemoryMapTest, ImportStandsInPlaceAndIsWrittenBack)
{
  QTemporaryDir dir;
  macroTable().setMacro("TargetsDir", dir.filePath("targets"));
  ASSERT_TRUE(QDir(dir.path()).mkpath("targets"));
  const QString imported = dir.filePath("targets/chip.xml");
  const QString main = dir.filePath("main.xml");
  writeFile(imported, "<!DOCTYPE Register_Definition_File>\n<Root name=\"chip\">\n"
                      "  <RegisterGroup name=\"GPIO\" start=\"0x40000000\">\n"
                      "    <Register name=\"DATA\" start=\"+8\" size=\"4\"/>\n"
                      "  </RegisterGroup>\n</Root>\n");
  writeFile(main, "<!DOCTYPE Board_Memory_Definition_File>\n<Root name=\"board\">\n"
                  "  <MemorySegment name=\"RAM\" start=\"0x20000000\" size=\"0x1000\"/>\n"
                  "  <Import filename=\"$(TargetsDir)/chip.xml\"/>\n"
                  "  <Import filename=\"missing.xml\"/>\n"
                  "</Root>\n");
  MemoryMap map;
  ASSERT_TRUE(map.load(main, QString(), true)) << map.errorText;
  MemoryMapElement *second = map.rootElement()->firstElementChild()->nextElementSibling();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->name(), QStringLiteral("chip"));
  ASSERT_NE(second->importElement, nullptr);
  EXPECT_EQ(map.findByName(map.rootElement(), "DATA", MemoryMapElement::Register)->start(), 0x40000008u);
  MemoryMapElement *third = second->nextElementSibling();
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->kind(), MemoryMapElement::Other) << "an import that can't load stays an Import element";
  EXPECT_TRUE(map.isUpToDate());

  const QString saved = dir.filePath("saved.xml");
  ASSERT_TRUE(map.save(saved)) << map.errorText;
  const QByteArray text = readFile(saved);
  EXPECT_TRUE(text.contains("  <Import filename=\"$(TargetsDir)/chip.xml\" />\n")) << text.toStdString();
  EXPECT_FALSE(text.contains("GPIO")) << "the imported contents are not written";
  // The tree stands as before the save.
  EXPECT_EQ(map.rootElement()->firstElementChild()->nextElementSibling(), second);
  EXPECT_TRUE(map.isUpToDate());

  touch(saved, 5);
  EXPECT_FALSE(map.isUpToDate()) << "the map's own file changed";
  ASSERT_TRUE(map.load(saved, QString(), true));
  EXPECT_TRUE(map.isUpToDate());
  touch(imported, 5);
  EXPECT_FALSE(map.isUpToDate()) << "the imported file changed";
}

TEST(MemoryMapTest, LoadSaveLoadGivesEqualTreesThatXmllintAccepts)
{
  QTemporaryDir dir;
  const QString first = dir.filePath("first.xml");
  writeFile(first, addressMap);
  MemoryMap map;
  ASSERT_TRUE(map.load(first, QString(), false));
  const QString second = dir.filePath("second.xml");
  ASSERT_TRUE(map.save(second)) << map.errorText;
  const QByteArray text = readFile(second);
  EXPECT_TRUE(text.startsWith("<!DOCTYPE Board_Memory_Definition_File>\n<Root name=\"board\">\n"
                              "  <MemorySegment name=\"SEG\""))
    << text.toStdString();
  EXPECT_TRUE(text.contains("\n    <RegisterGroup name=\"GRP\""));
  // xmllint given the file as its argument, not through a shell, so that
  // any temporary folder's name reaches it whole.
  QProcess xmllint;
  xmllint.setProcessChannelMode(QProcess::MergedChannels);
  xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), second});
  ASSERT_TRUE(xmllint.waitForFinished(60000));
  EXPECT_EQ(xmllint.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAll().toStdString();

  MemoryMap again;
  ASSERT_TRUE(again.load(second, QString(), false));
  QList<MemoryMapElement *> a = map.allElements(), b = again.allElements();
  ASSERT_EQ(a.size(), b.size());
  ASSERT_EQ(a.size(), 12);
  for (int i = 0; i < a.size(); ++i) {
    EXPECT_STREQ(a[i]->tagName, b[i]->tagName);
    EXPECT_EQ(a[i]->start(), b[i]->start());
    EXPECT_EQ(a[i]->size(), b[i]->size());
    EXPECT_EQ(a[i]->text("name"), b[i]->text("name"));
    EXPECT_EQ(a[i]->startText(), b[i]->startText());
    EXPECT_EQ(a[i]->sizeText(), b[i]->sizeText());
  }
  // Saving the reloaded map writes the same bytes.
  const QString third = dir.filePath("third.xml");
  ASSERT_TRUE(again.save(third));
  EXPECT_EQ(readFile(third), text);
}

TEST(MemoryMapTest, FailedSaveKeepsTheOldFile)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("map.xml");
  writeFile(path, addressMap);
  MemoryMap map;
  ASSERT_TRUE(map.load(path, QString(), false));
  map.rootElement()->setText("name", QString(5000, QLatin1Char('x')));
  const QByteArray before = readFile(path);

  // Writes past a small file-size limit fail as on a full disk.
  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool ok = map.save(path);
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_FALSE(ok);
  EXPECT_EQ(QString::fromUtf8(map.errorText), "couldn't write " + path);
  EXPECT_EQ(readFile(path), before);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file left";

  EXPECT_FALSE(map.save(dir.filePath("no/such/dir/map.xml")));
  EXPECT_EQ(QString::fromUtf8(map.errorText), "couldn't write " + dir.filePath("no/such/dir/map.xml"));
  // The permissions of the replaced file are kept.
  ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
  map.rootElement()->setText("name", "short");
  ASSERT_TRUE(map.save(path));
  struct stat st;
  ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(MemoryMapTest, ListsKeepTheirOrder)
{
  MemoryMap map;
  ASSERT_TRUE(map.parse("<Root name=\"r\"><MemorySegment name=\"A\"><RegisterGroup name=\"G\">"
                        "<MemorySegment name=\"B\"/></RegisterGroup>"
                        "<ProgramSection name=\"s1\"/><ProgramSection name=\"s2\"/></MemorySegment>"
                        "<MemorySegment name=\"C\"><ProgramSection name=\"s3\"/></MemorySegment></Root>"));
  auto names = [](const QList<MemoryMapElement *> &list) {
    QStringList out;
    for (MemoryMapElement *e : list)
      out << e->name();
    return out.join(',');
  };
  EXPECT_EQ(names(map.memorySegments(false)), "A,C");
  EXPECT_EQ(names(map.memorySegments(true)), "C,A");
  EXPECT_EQ(names(map.programSections(map.rootElement(), true)), "s1,s2,s3");
  EXPECT_EQ(names(map.programSections(map.rootElement(), false)), "s3,s2,s1");
  EXPECT_EQ(names(map.allElements()), "r,A,G,B,s1,s2,C,s3");
  EXPECT_EQ(map.findElement(map.rootElement(), MemoryMapElement::MemorySegment, "name", "c", false)->name(), "C");
  EXPECT_EQ(map.findElement(map.rootElement(), MemoryMapElement::MemorySegment, "name", "c", true), nullptr);
  EXPECT_EQ(map.findElement(map.rootElement(), MemoryMapElement::ProgramSection, nullptr, QString(), true)->name(),
            "s1");
  EXPECT_EQ(map.findMemorySegment("B")->name(), "B");

  MemoryMap empty;
  EXPECT_TRUE(empty.memorySegments(false).isEmpty());
  EXPECT_TRUE(empty.allElements().isEmpty());
  EXPECT_FALSE(empty.rootFromReadOnlyFile());
  EXPECT_FALSE(empty.save("/tmp/never-written.xml"));
}

TEST(MemoryMapTest, ElementsKnowWhetherTheirFileIsReadOnly)
{
  QTemporaryDir dir;
  const QString path = dir.filePath("ro.xml");
  writeFile(path, addressMap);
  ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  MemoryMap map;
  ASSERT_TRUE(map.load(path, QString(), false));
  EXPECT_TRUE(map.rootFromReadOnlyFile());
  for (MemoryMapElement *e : map.allElements())
    EXPECT_TRUE(e->fromReadOnlyFile()) << e->name().toStdString();
  MemoryMapElement *made = static_cast<MemoryMapElement *>(map.createElement(xmlStringCopy("Register")));
  EXPECT_FALSE(made->fromReadOnlyFile());
  delete made;

  const QString writable = dir.filePath("rw.xml");
  writeFile(writable, addressMap);
  ASSERT_TRUE(map.load(writable, QString(), false));
  EXPECT_FALSE(map.rootFromReadOnlyFile());
}

TEST(MemoryMapTest, AccessorsReadTheAttributes)
{
  MemoryMap map;
  ASSERT_TRUE(map.parse("<Root><ProgramSection name=\"s\" load=\"Yes\" keep=\"No\" alignment=\"0x10\" "
                        "inputsections=\"\" runin=\"\" access=\"ReadOnly\"/>"
                        "<Register name=\"w\" access=\"WriteOnly\"/><Register name=\"n\" access=\"None\"/>"
                        "<Vector name=\"v\"/><Other/></Root>"));
  MemoryMapElement *s = map.rootElement()->firstElementChild();
  EXPECT_TRUE(s->isLoad());
  EXPECT_FALSE(s->isKeep());
  EXPECT_TRUE(s->hasKeep());
  EXPECT_EQ(s->alignment(), 16u);
  EXPECT_FALSE(s->hasInputSections()) << "present but empty is not given";
  EXPECT_TRUE(s->hasRunIn()) << "present counts";
  EXPECT_TRUE(s->runIn().isEmpty() && !s->runIn().isNull());
  EXPECT_TRUE(s->endSymbol().isNull());
  EXPECT_TRUE(s->isReadOnly());
  MemoryMapElement *w = s->nextElementSibling(), *n = w->nextElementSibling();
  EXPECT_TRUE(w->isWriteOnly());
  EXPECT_TRUE(n->isNoAccess());
  EXPECT_EQ(n->nextElementSibling()->kind(), MemoryMapElement::Vector);
  EXPECT_EQ(n->nextElementSibling()->nextElementSibling()->kind(), MemoryMapElement::Other);

  w->setStart(0x10);
  n->setStart(0x20);
  EXPECT_EQ(MemoryMapElement::compareByStart(w, n), 1);
  EXPECT_EQ(MemoryMapElement::compareByStart(n, w), -1);
  EXPECT_EQ(MemoryMapElement::compareByStart(w, w), 0);

  MemoryMapElement *copy = map.rootElement()->clone();
  EXPECT_EQ(copy->text("name"), QString());
  EXPECT_EQ(copy->firstElementChild()->text("alignment"), "0x10");
  EXPECT_EQ(copy->firstElementChild()->nextElementSibling()->start(), 0x10u);
  delete copy;
}

TEST(MemoryMapTest, RegisterDescriptionsForTheDebugger)
{
  MemoryMap map;
  ASSERT_TRUE(map.parse(QString::fromLatin1(addressMap)));
  QList<RegisterDescription *> list;
  MemoryMap::addRegisterDescriptions(
    [](const QString &name) { return name == "cpsr" ? 16 : -1; }, list, map.rootElement());
  ASSERT_EQ(list.size(), 4);
  EXPECT_EQ(list[0]->name, "REL");
  EXPECT_EQ(list[0]->address, 0x8410u);
  EXPECT_EQ(list[0]->size, 32u);
  EXPECT_FALSE(list[0]->isCoreRegister);
  ASSERT_EQ(list[2]->fields.size(), 1u);
  EXPECT_EQ(list[2]->fields[0].name, "FIELD");
  EXPECT_EQ(list[2]->fields[0].start, 3u);
  ASSERT_EQ(list[2]->fields[0].enumerators.size(), 2u);
  EXPECT_EQ(list[2]->fields[0].enumerators[1].name, "HEX");
  EXPECT_EQ(list[2]->fields[0].enumerators[1].value, 3u);
  EXPECT_EQ(list[3]->name, "CORE");
  EXPECT_TRUE(list[3]->isCoreRegister);
  EXPECT_EQ(list[3]->address, 16u);
  qDeleteAll(list);

  // Program sections and their subtrees are not searched.
  list.clear();
  ASSERT_TRUE(map.parse("<Root><ProgramSection><Register name=\"x\"/></ProgramSection>"
                        "<RegisterGroup><Register name=\"a\" access=\"ReadOnly\"/></RegisterGroup></Root>"));
  MemoryMap::addRegisterDescriptions(nullptr, list, map.rootElement());
  ASSERT_EQ(list.size(), 1);
  EXPECT_EQ(list[0]->access, RegisterDescription::ReadOnly);
  qDeleteAll(list);
}

TEST(MemoryMapTest, BadFilesFailWithTheParsersMessage)
{
  QTemporaryDir dir;
  MemoryMap map;
  EXPECT_FALSE(map.load(dir.filePath("missing.xml")));
  EXPECT_EQ(QString::fromUtf8(map.errorText), "couldn't read " + dir.filePath("missing.xml"));
  EXPECT_EQ(map.rootElement(), nullptr);

  const QString bad = dir.filePath("bad.xml");
  writeFile(bad, "<!DOCTYPE Board_Memory_Definition_File>\n<Root>\n  <MemorySegment>\n</Root>\n");
  EXPECT_FALSE(map.load(bad));
  EXPECT_STREQ(map.errorText, "tagName mismatch");
  EXPECT_EQ(map.errorLine, 3);

  EXPECT_FALSE(map.load(dir.path()));
  // Every truncation of a good map fails; none crashes.
  const QByteArray good(addressMap);
  const int end = good.lastIndexOf('>') + 1;
  for (int n = 0; n < end; ++n) {
    writeFile(bad, good.left(n));
    EXPECT_FALSE(map.load(bad, QString(), n % 2)) << n;
    EXPECT_EQ(map.rootElement(), nullptr);
  }
  EXPECT_FALSE(map.parse("<Root><a></b></Root>"));
  EXPECT_FALSE(map.parse(""));
}
