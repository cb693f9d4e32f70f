#include "OutlineModel.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <utility>

namespace
{
const QString kOutline = QStringLiteral(MORVALEN_TEST_DATA "/fixtures/outline");

QString readText(const QString &path)
{
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  return QString::fromUtf8(f.readAll());
}

// clang's JSON dump leaves out a location's file and line when they equal
// the previous location's; the dump's own order (location, range, then the
// inner nodes) restores them.
struct LocationState
{
  QString file;
  int line = 0;
  bool included = false;
  void take(const QJsonObject &loc)
  {
    if (loc.contains("spellingLoc")) {
      take(loc["spellingLoc"].toObject());
      take(loc["expansionLoc"].toObject());
      return;
    }
    if (!loc.contains("offset"))
      return;
    if (loc.contains("file"))
      file = loc["file"].toString();
    if (loc.contains("line"))
      line = loc["line"].toInt();
    if (loc.contains("file") || loc.contains("line"))
      included = loc.contains("includedFrom");
  }
};

// The (name, 1-based line) of every declaration of the kinds given that
// clang reads in the main file (not in its headers), at any depth but
// inside function bodies.
void walk(const QJsonObject &node, LocationState &state, const QString &mainFile, const QStringList &kinds,
          std::set<std::pair<QString, int>> &out)
{
  state.take(node["loc"].toObject());
  const int line = state.line;
  const bool inMain = state.file.endsWith(mainFile) && !state.included;
  const QJsonObject range = node["range"].toObject();
  state.take(range["begin"].toObject());
  state.take(range["end"].toObject());
  const QString kind = node["kind"].toString();
  if (inMain && !node["isImplicit"].toBool() && kinds.contains(kind) && !node["name"].toString().isEmpty())
    out.insert({node["name"].toString(), line});
  for (const QJsonValue &child : node["inner"].toArray()) {
    const QJsonObject c = child.toObject();
    // Bodies are walked for the locations only.
    std::set<std::pair<QString, int>> ignored;
    const bool body = c["kind"].toString() == "CompoundStmt";
    walk(c, state, mainFile, kinds, body ? ignored : out);
  }
}

std::set<std::pair<QString, int>> clangDeclarations(const QString &file, const QStringList &kinds,
                                                    const QStringList &extra = {})
{
  std::set<std::pair<QString, int>> out;
  const QString clang = QStringLiteral(LANGUAGE_CLANG);
  if (clang.isEmpty()) {
    ADD_FAILURE() << "clang-14 is not installed";
    return out;
  }
  QProcess process;
  process.setWorkingDirectory(kOutline);
  process.start(clang, QStringList{"-fsyntax-only", "-Xclang", "-ast-dump=json", "-I", kOutline} + extra +
                         QStringList{kOutline + "/" + file});
  EXPECT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  const QJsonDocument json = QJsonDocument::fromJson(process.readAllStandardOutput());
  LocationState state;
  walk(json.object(), state, "/" + file, kinds, out);
  return out;
}

std::set<std::pair<QString, int>> ourDeclarations(const OutlineModel &model, const std::set<int> &kinds)
{
  std::set<std::pair<QString, int>> out;
  for (const OutlineModel::Row *row : model.allRows())
    if (kinds.count(row->kind)) {
      // A qualified definition (Shape::area) is named by its last part.
      const QString name = row->name.section(QStringLiteral("::"), -1);
      out.insert({name, row->line + 1});
    }
  return out;
}

// Applies the known differences of a file to our declarations.
std::set<std::pair<QString, int>> withKnownDifferences(std::set<std::pair<QString, int>> ours, const QString &file)
{
  for (const QString &line : readText(QStringLiteral(MORVALEN_TEST_DATA "/outline-differences.txt")).split('\n')) {
    const QStringList f = line.split('|');
    if (line.startsWith('#') || f.size() != 4 || f[0] != file)
      continue;
    const std::pair<QString, int> entry{f[2], f[3].toInt()};
    if (f[1] == "missing") {
      EXPECT_FALSE(ours.count(entry)) << "mended, take it off the list: " << line.toStdString();
      ours.insert(entry);
    } else {
      EXPECT_TRUE(ours.count(entry)) << "mended, take it off the list: " << line.toStdString();
      ours.erase(entry);
    }
  }
  return ours;
}

QString dump(const OutlineModel &model)
{
  QString text;
  for (const OutlineModel::Row *row : model.allRows()) {
    int depth = 0;
    for (const OutlineModel::Row *p = row->parent; p; p = p->parent)
      ++depth;
    text += QString(depth * 2, ' ') + row->text() + QStringLiteral(" [%1] %2\n").arg(row->kind).arg(row->line);
  }
  return text;
}
} // namespace

// The outline of real C files lists, at the lines clang gives, every
// function, variable, type name and record clang reads there.
TEST(OutlineModel, CDeclarationsMatchClang)
{
  const QStringList kinds = {"FunctionDecl", "VarDecl", "TypedefDecl", "RecordDecl", "FieldDecl"};
  for (const char *file : {"main.c", "uart.c", "uart.h"}) {
    SCOPED_TRACE(file);
    OutlineModel model;
    ASSERT_EQ(model.build(QString(file), readText(kOutline + "/" + file)), OutlineModel::CCode);
    const auto ours = withKnownDifferences(ourDeclarations(model, {2, 3, 4, 5}), file);
    const auto theirs = clangDeclarations(file, kinds, {"-x", "c"});
    EXPECT_FALSE(theirs.empty());
    EXPECT_EQ(ours, theirs) << dump(model).toStdString();
  }
}

// A C++ header with classes, templates, an enumeration and a namespace.
TEST(OutlineModel, CppDeclarationsMatchClang)
{
  const QStringList kinds = {"CXXRecordDecl", "CXXMethodDecl", "CXXConstructorDecl", "CXXDestructorDecl",
                             "FieldDecl", "FunctionDecl", "VarDecl", "TypeAliasDecl", "EnumDecl",
                             "ClassTemplateDecl", "FunctionTemplateDecl"};
  OutlineModel model;
  ASSERT_EQ(model.build("SHAPES.HPP", readText(kOutline + "/shapes.hpp")), OutlineModel::CCode);
  auto theirs = clangDeclarations("shapes.hpp", kinds, {"-x", "c++", "-std=c++17"});
  EXPECT_FALSE(theirs.empty());
  const auto ours = withKnownDifferences(ourDeclarations(model, {1, 2, 3, 4, 5}), "shapes.hpp");
  EXPECT_EQ(ours, theirs) << dump(model).toStdString();
}

// The caret picks the row on its line, else the last row above it, else
// the first row; following an edit means rebuilding from the new text.
TEST(OutlineModel, CaretRowAndEdits)
{
  const QString text = readText(kOutline + "/uart.c");
  OutlineModel model;
  model.build("uart.c", text);
  const int put = text.left(text.indexOf("int uart_put")).count('\n');
  ASSERT_NE(model.rowForCaret(put), nullptr);
  EXPECT_EQ(model.rowForCaret(put)->name, "uart_put");
  EXPECT_EQ(model.rowForCaret(put + 3)->name, "uart_put") << "inside the body";
  EXPECT_EQ(model.rowForCaret(-1), model.rows().front().get()) << "above every row";

  // Typing a new function moves the later rows down one line each.
  QString edited = text;
  edited.insert(text.indexOf("int uart_put"), "void uart_flush(void) {}\n");
  model.build("uart.c", edited);
  EXPECT_EQ(model.rowForCaret(put)->name, "uart_flush");
  EXPECT_EQ(model.rowForCaret(put + 1)->name, "uart_put");
}

TEST(OutlineModel, FileKinds)
{
  const std::pair<const char *, OutlineModel::Content> cases[] = {
    {"MAIN.C", OutlineModel::CCode},   {"a.Hpp", OutlineModel::CCode},   {"page.HTML", OutlineModel::Xml},
    {"book.dg", OutlineModel::DocGen}, {"blinky.kqp", OutlineModel::Xml}, {"blinky.KQP", OutlineModel::Nothing},
    {"notes.txt", OutlineModel::Nothing}, {"board.xml", OutlineModel::Xml}};
  for (const auto &[name, content] : cases)
    EXPECT_EQ(OutlineModel::contentFor(name), content) << name;
}

// The element tree: element rows with their attributes sorted by name as
// grey rows, comments and text rows; a closed element shows its attributes
// and text after its name.  A node's line is the line the XML reader ends it
// on (the comment's last line).
TEST(OutlineModel, XmlElementTree)
{
  const QString xml = "<?xml version=\"1.0\"?>\n"
                      "<project name=\"blinky\" kind=\"exe\">\n"
                      "  <!-- the\n  sources -->\n"
                      "  <file path=\"main.c\">first   file</file>\n"
                      "</project>\n";
  OutlineModel model;
  ASSERT_EQ(model.build("blinky.xml", xml), OutlineModel::Xml);
  EXPECT_EQ(dump(model), "project kind=\"exe\" name=\"blinky\" first file [2] 1\n"
                         "  kind=exe [3] 1\n"
                         "  name=blinky [3] 1\n"
                         "  the sources [1] 3\n"
                         "  file path=\"main.c\" first file [2] 4\n"
                         "    path=main.c [3] 4\n"
                         "    first file [0] 4\n");
  model.build("broken.xml", "<a><b></a>");
  EXPECT_TRUE(model.rows().empty());
  EXPECT_FALSE(model.error().isEmpty());
}

namespace
{
// Label widths as a font would measure them: a fixed width per character.
int measured(const QString &label)
{
  return 10 * int(label.size());
}

std::vector<OutlineModel::RegisterLayout> layoutOf(OutlineModel &model, const QString &xml, int &y)
{
  std::vector<OutlineModel::RegisterLayout> out;
  EXPECT_EQ(model.build("board.xml", xml), OutlineModel::Xml) << model.error().toStdString();
  EXPECT_TRUE(model.isMemoryMap());
  model.layoutRegisterDatasheet(model.rows(), 0, y, measured, 12, out);
  return out;
}

QString memoryMap(const QString &registers)
{
  return "<!DOCTYPE Board_Memory_Definition_File>\n<Root name=\"B\">\n<MemorySegment name=\"Peripherals\" "
         "start=\"0x40000000\">\n<RegisterGroup name=\"TIM\" start=\"0x40000000\">\n" +
         registers + "\n</RegisterGroup>\n</MemorySegment>\n</Root>\n";
}
} // namespace

// The datasheet geometry of registers: the bit cells, their spans and
// widths, the row heights, as the edge cases of board files need them.
TEST(OutlineModel, RegisterDatasheetGeometry)
{
  struct Case
  {
    const char *registers;
    int bits, columnWidth, rowHeight;
    std::vector<std::pair<int, int>> spans; // (bit, span) checked
    std::vector<std::pair<int, const char *>> labels;
  };
  const Case cases[] = {
      // Fields EN and MODE in a word: unnamed runs make one cell each.
      {"<Register name=\"CR\" start=\"0x0\" size=\"4\"><BitField name=\"EN\" start=\"0\" size=\"1\"/>"
       "<BitField name=\"MODE\" start=\"4\" size=\"2\"/></Register>",
       32, 30, 30, {{0, 1}, {1, 3}, {2, 3}, {3, 3}, {4, 2}, {5, 2}, {6, 26}, {31, 26}}, {{0, "EN"}, {5, "MODE"}, {3, ""}}},
      // A byte with a label 40 wide: wider columns; 60 wide: an upright
      // label and a taller row.  Its unnamed cell ends with its bits.
      {"<Register name=\"B\" size=\"1\"><BitField name=\"ABCD\" start=\"0\" size=\"1\"/></Register>", 8, 60, 30,
       {{0, 1}, {1, 7}}, {{0, "ABCD"}}},
      {"<Register name=\"B\" size=\"1\"><BitField name=\"ABCDEF\" start=\"0\" size=\"1\"/></Register>", 8, 60, 88,
       {{0, 1}}, {{0, "ABCDEF"}}},
      // No size: a word.
      {"<Register name=\"W\"/>", 32, 30, 30, {{0, 32}}, {}},
      // A field past bit 31 is cut there.
      {"<Register name=\"T\" size=\"4\"><BitField name=\"TOP\" start=\"30\" size=\"4\"/></Register>", 32, 30, 30,
       {{29, 30}, {0, 30}}, {{30, "TOP"}, {31, "TOP"}, {29, ""}}},
      // A half word: 16 cells of 960 / 16.
      {"<Register name=\"H\" size=\"2\"/>", 16, 60, 30, {{0, 16}, {15, 16}}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.registers);
    OutlineModel model;
    int y = -2 * (12 + 5);
    const auto layout = layoutOf(model, memoryMap(QString::fromUtf8(c.registers)), y);
    ASSERT_EQ(layout.size(), 1u);
    const OutlineModel::RegisterLayout &r = layout[0];
    EXPECT_EQ(r.bits, c.bits);
    EXPECT_EQ(r.columnWidth, c.columnWidth);
    EXPECT_EQ(r.rowHeight, c.rowHeight);
    for (const auto &[bit, span] : c.spans)
      EXPECT_EQ(r.spans[bit], span) << "bit " << bit;
    for (const auto &[bit, label] : c.labels)
      EXPECT_EQ(r.labels[bit], QString(label)) << "bit " << bit;
    // The first block's top lands 10 below the start; y ends below it.
    EXPECT_EQ(r.y, 10);
    EXPECT_EQ(y, 10 + r.rowHeight - 1);
    EXPECT_EQ(r.row->datasheetOffset, 10);
    EXPECT_EQ(r.access, QString("Read/Write"));
  }
}

// Memory-map values of the rows: numbers as C reads them, a relative start
// unresolved; text of white space alone makes no row; a plain XML file has
// no memory-map values.
TEST(OutlineModel, MemoryMapRows)
{
  OutlineModel model;
  ASSERT_EQ(model.build("board.xml", memoryMap("<Register name=\"R\" start=\"+0x10\" size=\"010\" access=\"ReadOnly\""
                                               " address=\"0x40000010\">\n   \n</Register>")),
            OutlineModel::Xml);
  const OutlineModel::Row *reg = nullptr;
  for (const OutlineModel::Row *row : model.allRows())
    if (row->kind == OutlineModel::XmlElement && row->label == "Register")
      reg = row;
  ASSERT_NE(reg, nullptr);
  EXPECT_EQ(reg->mapName, QString("R"));
  EXPECT_EQ(reg->start, 16u);
  EXPECT_EQ(reg->size, 8u);
  EXPECT_EQ(reg->address, 0x40000010u);
  EXPECT_EQ(reg->access, QString("ReadOnly"));
  for (const auto &child : reg->children)
    EXPECT_NE(child->kind, OutlineModel::XmlText);
  OutlineModel plain;
  plain.build("other.xml", "<Root><Register name=\"R\" size=\"4\"/></Root>");
  EXPECT_FALSE(plain.isMemoryMap());
}

// A CMSIS-SVD file converted by regconv: the outline lists its peripherals
// and registers in address order, at the addresses the SVD gives, and lays
// out every register.
TEST(OutlineModel, ConvertedSvdRegistersInAddressOrder)
{
  const QString svd = QStringLiteral(LANGUAGE_SOURCE_DIR "/gui/debugger/hardware/tests/programs/uart.svd");
  QTemporaryDir dir;
  const QString converted = dir.filePath("uart.xml");
  QProcess regconv;
  regconv.start(QStringLiteral(LANGUAGE_REGCONV), {svd, converted});
  ASSERT_TRUE(regconv.waitForFinished(60000));
  ASSERT_EQ(regconv.exitCode(), 0) << regconv.readAllStandardError().toStdString();
  OutlineModel model;
  ASSERT_EQ(model.build("uart.xml", readText(converted)), OutlineModel::Xml) << model.error().toStdString();
  ASSERT_TRUE(model.isMemoryMap());
  QStringList ours;
  std::vector<unsigned> addresses;
  std::function<void(const std::vector<std::unique_ptr<OutlineModel::Row>> &, unsigned)> walk =
      [&](const auto &rows, unsigned base) {
        for (const auto &row : rows) {
          if (row->kind != OutlineModel::XmlElement)
            continue;
          if (row->label == "RegisterGroup") {
            walk(row->children, row->start);
          } else if (row->label == "Register") {
            ours << QStringLiteral("%1 0x%2").arg(row->mapName).arg(base + row->start, 8, 16, QLatin1Char('0'));
            addresses.push_back(base + row->start);
          } else {
            walk(row->children, base);
          }
        }
      };
  walk(model.rows(), 0);

  // The SVD's own names and addresses, read with xmllint.
  const auto xpath = [&svd](const QString &expression) {
    QProcess xmllint;
    xmllint.start(QStringLiteral(LANGUAGE_XMLLINT), {"--xpath", expression, svd});
    EXPECT_TRUE(xmllint.waitForFinished(60000));
    return QString::fromUtf8(xmllint.readAllStandardOutput()).trimmed();
  };
  QStringList theirs;
  const int peripherals = xpath("count(//peripheral)").toInt();
  ASSERT_GT(peripherals, 0);
  for (int p = 1; p <= peripherals; ++p) {
    const unsigned base = xpath(QStringLiteral("string(//peripheral[%1]/baseAddress)").arg(p)).toUInt(nullptr, 16);
    const int registers = xpath(QStringLiteral("count(//peripheral[%1]/registers/register)").arg(p)).toInt();
    for (int r = 1; r <= registers; ++r) {
      const QString at = QStringLiteral("//peripheral[%1]/registers/register[%2]").arg(p).arg(r);
      theirs << QStringLiteral("%1 0x%2")
                    .arg(xpath("string(" + at + "/name)"))
                    .arg(base + xpath("string(" + at + "/addressOffset)").toUInt(nullptr, 16), 8, 16,
                         QLatin1Char('0'));
    }
  }
  EXPECT_EQ(ours.join('\n').toStdString(), theirs.join('\n').toStdString());
  EXPECT_TRUE(std::is_sorted(addresses.begin(), addresses.end()));
  int y = -34;
  std::vector<OutlineModel::RegisterLayout> layout;
  model.layoutRegisterDatasheet(model.rows(), 0, y, measured, 12, layout);
  EXPECT_EQ(int(layout.size()), ours.size());
}
