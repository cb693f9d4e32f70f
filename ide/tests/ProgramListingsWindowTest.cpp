// The active project's program and its load files as the main window shows
// them: the Symbols window's function folder, the program's listing after
// a rebuild and after the file was replaced, and the listings of Intel hex
// and S-record files made from a program.

#include "CodeEdit.h"
#include "CodeEditDocument.h"
#include "ElfDisassemblyCodeEdit.h"
#include "IdeTestFixture.h"
#include "LoadFileDisassemblyCodeEdit.h"
#include "Path.h"
#include "SymbolsWindow.h"
#include "TolmDialog.h"
#include "TolmListView.h"
#include "TolmWindow.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTreeWidgetItem>

#include <cstring>
#include <set>

namespace {
// The functions nm lists in the text section, by name, at their address
// without the Thumb bit.
QMap<QString, uint32_t> nmFunctions(const QString &elf)
{
  QMap<QString, uint32_t> functions;
  for (const QString &row : toolOutput("arm-none-eabi-nm", {elf}).split('\n', Qt::SkipEmptyParts)) {
    const QStringList f = row.split(' ', Qt::SkipEmptyParts);
    if (f.size() == 3 && f[1].toUpper() == "T")
      functions[f[2]] = f[0].toUInt(nullptr, 16) & ~1u;
  }
  return functions;
}

// readelf's type of a named symbol of the symbol table ("FUNC", ...).
QString readelfType(const QString &elf, const QString &name)
{
  for (const QString &row : toolOutput("arm-none-eabi-readelf", {"-s", "-W", elf}).split('\n')) {
    const QStringList f = row.split(' ', Qt::SkipEmptyParts);
    if (f.size() >= 8 && f.last() == name)
      return f[3];
  }
  return QString();
}

// Makes a global symbol of a little-endian ELF32 file an ARM Thumb function
// (symbol type 13 of the ARM ELF standard) in place; false when the file
// has no such symbol.
bool makeThumbFunctionType(const QString &path, const QByteArray &name)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadWrite))
    return false;
  QByteArray bytes = file.readAll();
  auto u32 = [&](qint64 at) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.constData() + at, 4);
    return v;
  };
  auto u16 = [&](qint64 at) {
    uint16_t v = 0;
    std::memcpy(&v, bytes.constData() + at, 2);
    return v;
  };
  if (bytes.size() < 52 || !bytes.startsWith("\x7f" "ELF"))
    return false;
  const uint32_t shoff = u32(0x20);
  const uint16_t shentsize = u16(0x2e), shnum = u16(0x30);
  for (uint16_t i = 0; i < shnum; ++i) {
    const qint64 header = qint64(shoff) + qint64(i) * shentsize;
    if (header + 40 > bytes.size() || u32(header + 4) != 2) // SHT_SYMTAB
      continue;
    const uint32_t offset = u32(header + 16), size = u32(header + 20), link = u32(header + 24);
    const qint64 strings = qint64(u32(qint64(shoff) + qint64(link) * shentsize + 16));
    for (uint32_t s = 0; s + 16 <= size; s += 16) {
      const qint64 symbol = qint64(offset) + s;
      const char *text = bytes.constData() + strings + u32(symbol);
      if (name == text && (uchar(bytes[symbol + 12]) >> 4) == 1) {
        bytes[symbol + 12] = char((1 << 4) | 13);
        file.seek(0);
        return file.write(bytes) == bytes.size();
      }
    }
  }
  return false;
}

// The names under a top-level folder of the Symbols window.
QStringList symbolsUnder(SymbolsWindow *symbols, const QString &folder)
{
  symbols->update();
  QStringList names;
  for (int i = 0; i < symbols->listView()->topLevelItemCount(); ++i) {
    QTreeWidgetItem *item = symbols->listView()->topLevelItem(i);
    if (item->text(0) != folder)
      continue;
    for (int c = 0; c < item->childCount(); ++c)
      names << item->child(c)->text(0);
  }
  return names;
}

// The addresses a listing shows in its margin.
std::set<uint32_t> listedAddresses(CodeEdit *listing)
{
  std::set<uint32_t> addresses;
  for (int i = 0; i < listing->lineCount(); ++i)
    if (listing->lineAddress(i) >= 0)
      addresses.insert(uint32_t(listing->lineAddress(i)));
  return addresses;
}

QString simplified(QString text)
{
  text.replace('\t', ' ');
  return text.simplified().toLower();
}
} // namespace

class ProgramListingsWindow : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    if (QStandardPaths::findExecutable("arm-none-eabi-gcc").isEmpty())
      GTEST_SKIP() << "arm-none-eabi-gcc not found";
    ASSERT_NO_FATAL_FAILURE(setUpIde(recordingAnswerer(boxes_, ": ", [] { return int(TolmDialog::Ok); })));
    makeWindow();
  }
  void TearDown() override
  {
    if (window_)
      tearDownIde();
  }
  void openVars()
  {
    open(MORVALEN_TEST_DATA "/debugvars", "vars.kqp", "vars", "Debug");
    ASSERT_FALSE(HasFatalFailure());
    window_->resize(1400, 900);
    window_->show();
    QApplication::setActiveWindow(window_);
  }

  QStringList boxes_;
};

// A function of the program typed as an ARM Thumb function (readelf's
// THUMB_FUNC) stands in the Symbols window's Functions folder with the
// functions readelf calls FUNC, not among the labels.
TEST_F(ProgramListingsWindow, TheSymbolsWindowListsThumbFunctionsAsFunctions)
{
  ASSERT_NO_FATAL_FAILURE(openVars());
  ASSERT_TRUE(window_->build(7, false, false));
  ASSERT_EQ(readelfType(elf_, "main"), "FUNC");
  ASSERT_TRUE(makeThumbFunctionType(elf_, "twice"));
  // The file's time moves on, as a rebuild's does.
  QFile touched(elf_);
  ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
  ASSERT_TRUE(touched.setFileTime(QFileInfo(elf_).lastModified().addSecs(5), QFileDevice::FileModificationTime));
  touched.close();
  ASSERT_EQ(readelfType(elf_, "twice"), "THUMB_FUNC");

  auto *symbols = window_->findChild<SymbolsWindow *>();
  ASSERT_NE(symbols, nullptr);
  symbols->showWindow();
  symbols->groupByType();
  symbols->invalidate();
  ASSERT_TRUE(QTest::qWaitFor([&] { return symbolsUnder(symbols, "Functions").contains("main"); }, 30000));
  EXPECT_TRUE(symbolsUnder(symbols, "Functions").contains("twice")) << symbolsUnder(symbols, "Functions").join(' ').toStdString();
  EXPECT_FALSE(symbolsUnder(symbols, "Labels").contains("twice"));
}

// The program's listing is built again at the end of a build that rewrote
// the program (the new function at nm's address in its margin), and when
// the file is opened again after it was replaced (the old program's
// addresses back, the new function gone).
TEST_F(ProgramListingsWindow, TheProgramsListingFollowsARebuildAndAReplacedFile)
{
  ASSERT_NO_FATAL_FAILURE(openVars());
  ASSERT_TRUE(window_->build(7, false, false));
  const QString first = root_.filePath("first.elf");
  QFile::remove(first);
  ASSERT_TRUE(QFile::copy(elf_, first));
  const QMap<QString, uint32_t> before = nmFunctions(elf_);
  ASSERT_TRUE(before.contains("twice"));

  QWidget *opened = window_->openFile(Path(elf_), 0);
  auto *listing = qobject_cast<ElfDisassemblyCodeEdit *>(opened);
  ASSERT_NE(listing, nullptr);
  const std::set<uint32_t> firstShown = listedAddresses(listing);
  EXPECT_EQ(firstShown.count(before["twice"]), 1u);

  // A new function that twice calls, built.
  {
    QFile source(sample_ + "/vars.c");
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray text = source.readAll();
    source.close();
    const QByteArray call = "  int doubled = v * 2;";
    ASSERT_TRUE(text.contains(call));
    text.replace(call, "  int doubled = listing_added_function(v) * 2;");
    text.replace("__attribute__((noinline)) int twice(int v)",
                 "__attribute__((noinline)) int listing_added_function(int v) { return v * 7 + 3; }\n"
                 "__attribute__((noinline)) int twice(int v)");
    ASSERT_TRUE(source.open(QIODevice::WriteOnly | QIODevice::Truncate));
    source.write(text);
    // Newer than the program, whatever the clock's resolution.
    ASSERT_TRUE(source.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
  }
  ASSERT_TRUE(window_->build(7, false, false));
  const QMap<QString, uint32_t> after = nmFunctions(elf_);
  ASSERT_TRUE(after.contains("listing_added_function"));
  QApplication::processEvents();
  EXPECT_EQ(window_->findEditor(Path(elf_)), listing);
  EXPECT_EQ(listedAddresses(listing).count(after["listing_added_function"]), 1u);
  EXPECT_EQ(listedAddresses(listing).count(after["twice"]), 1u);
  EXPECT_NE(listedAddresses(listing), firstShown);

  // The first program put back in its place: opening it lists it again.
  ASSERT_TRUE(QFile::remove(elf_));
  ASSERT_TRUE(QFile::copy(first, elf_));
  QFile replaced(elf_);
  ASSERT_TRUE(replaced.open(QIODevice::ReadWrite));
  ASSERT_TRUE(replaced.setFileTime(QDateTime::currentDateTime().addSecs(30), QFileDevice::FileModificationTime));
  replaced.close();
  EXPECT_EQ(window_->openFile(Path(elf_), 0), listing);
  const std::set<uint32_t> shown = listedAddresses(listing);
  EXPECT_EQ(shown, firstShown);
  for (uint32_t a : before)
    EXPECT_EQ(shown.count(a), 1u) << std::hex << a;
}

// The program's listing opens with its ARM build attributes, each tag by
// its name with the value readelf gives it.
TEST_F(ProgramListingsWindow, TheProgramsListingOpensWithItsBuildAttributes)
{
  ASSERT_NO_FATAL_FAILURE(openVars());
  ASSERT_TRUE(window_->build(7, false, false));
  auto *listing = qobject_cast<ElfDisassemblyCodeEdit *>(window_->openFile(Path(elf_), 0));
  ASSERT_NE(listing, nullptr);
  const QStringList lines = listing->text().split('\n');
  ASSERT_GT(lines.size(), 3);
  EXPECT_EQ(lines[0], "section .ARM.attributes");
  EXPECT_EQ(lines[1], "");
  // readelf's "  Tag_Name: value" rows, by name (two names as the
  // attributes standard spells them).
  QMap<QString, QString> expected;
  for (const QString &row : toolOutput("arm-none-eabi-readelf", {"-A", elf_}).split('\n')) {
    const QRegularExpressionMatch m = QRegularExpression(R"(^\s+(Tag_\w+): (.*)$)").match(row);
    if (m.hasMatch())
      expected[m.captured(1) == "Tag_ABI_align_preserved" ? "Tag_ABI_align8_preserved" : m.captured(1)] =
        m.captured(2);
  }
  ASSERT_TRUE(expected.contains("Tag_CPU_arch"));
  QMap<QString, QString> listed;
  int end = 2;
  for (; end < lines.size() && !lines[end].isEmpty(); ++end)
    listed[lines[end].section(' ', 0, 0)] = lines[end].section(' ', 1);
  listed.remove("Tag_File");
  EXPECT_EQ(listed.keys(), expected.keys());
  EXPECT_EQ(listed.value("Tag_CPU_arch"), "ARM " + expected.value("Tag_CPU_arch"));
  EXPECT_EQ("\"" + listed.value("Tag_CPU_name") + "\"", expected.value("Tag_CPU_name"));
  EXPECT_EQ(listed.value("Tag_CPU_arch_profile"), expected.value("Tag_CPU_arch_profile").left(1));
  EXPECT_EQ(listed.value("Tag_ABI_PCS_wchar_t"), expected.value("Tag_ABI_PCS_wchar_t"));
  // Then the sections, as before.
  ASSERT_LT(end + 1, lines.size());
  EXPECT_TRUE(lines[end + 1].startsWith("section ")) << lines[end + 1].toStdString();
}

// Intel hex and S-records made from a Thumb-2 program (objcopy, srec_cat)
// open in the load-file listing with objdump's instructions at objdump's
// addresses; a second open brings the same listing forward; a broken file
// opens nothing and says why.
TEST_F(ProgramListingsWindow, LoadFilesOpenInTheirListingAsObjdumpReadsTheProgram)
{
  const QString source = root_.filePath("code.s");
  {
    QFile s(source);
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    s.write("\t.syntax unified\n\t.thumb\n\t.text\n\t.global _start\n_start:\n"
            "\tmovs r0, #1\n\tadds r0, r0, r1\n\tlsls r2, r1, #2\n\tpush {r4, lr}\n\tldr r3, [r2, #4]\n"
            "\tudiv r0, r0, r3\n\tpop {r4, pc}\n");
  }
  const QString elf = root_.filePath("code.elf");
  ASSERT_EQ(QProcess::execute("arm-none-eabi-gcc", {"-mcpu=cortex-m3", "-mthumb", "-nostdlib",
                                                    "-Wl,-Ttext=0x08000000", "-o", elf, source}),
            0);
  const QString hex = root_.filePath("code.hex"), srec = root_.filePath("code.srec"), s19 = root_.filePath("code.s19");
  ASSERT_EQ(QProcess::execute("arm-none-eabi-objcopy", {"-O", "ihex", elf, hex}), 0);
  ASSERT_EQ(QProcess::execute("arm-none-eabi-objcopy", {"-O", "srec", elf, srec}), 0);
  if (!QStandardPaths::findExecutable("srec_cat").isEmpty()) {
    ASSERT_EQ(QProcess::execute("srec_cat", {hex, "-Intel", "-o", s19, "-Motorola"}), 0);
  } else {
    ASSERT_TRUE(QFile::copy(srec, s19));
  }

  QList<QPair<uint32_t, QString>> expected;
  static const QRegularExpression line(QStringLiteral("^\\s*([0-9a-f]+):\\s+[0-9a-f ]+\\t(.*)$"));
  for (const QString &text : toolOutput("arm-none-eabi-objdump", {"-d", elf}).split('\n'))
    if (const QRegularExpressionMatch m = line.match(text); m.hasMatch())
      expected << qMakePair(uint32_t(m.captured(1).toUInt(nullptr, 16)), simplified(m.captured(2).section(';', 0, 0)));
  ASSERT_EQ(expected.size(), 7);

  const struct
  {
    QString path;
    const char *type;
  } files[] = {{hex, "Intel Hex load file"}, {srec, "Motorola S-Record load file"}, {s19, "Motorola S-Record load file"}};
  for (const auto &file : files) {
    SCOPED_TRACE(file.path.toStdString());
    FileType *type = window_->fileTypes().fileType(Path(file.path));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->name(), file.type);
    QWidget *opened = window_->openFile(Path(file.path), 0);
    auto *listing = qobject_cast<LoadFileDisassemblyCodeEdit *>(opened);
    ASSERT_NE(listing, nullptr);
    EXPECT_EQ(listing->windowTitle(), QFileInfo(file.path).fileName());
    EXPECT_TRUE(window_->editors().contains(listing));
    const QStringList lines = listing->lines();
    ASSERT_EQ(lines.size(), expected.size()) << listing->text().toStdString();
    for (int i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(listing->lineAddress(i), qint64(expected[i].first)) << lines[i].toStdString();
      EXPECT_EQ(simplified(lines[i].mid(16)), expected[i].second) << lines[i].toStdString();
    }
    EXPECT_EQ(window_->openFile(Path(file.path), 0), listing);
  }
  EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join('\n').toStdString();
  const int shown = int(window_->editors().size());

  const QString broken = root_.filePath("broken.hex");
  {
    QFile b(broken);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write(":10000000ZZ\n");
  }
  EXPECT_EQ(window_->openFile(Path(broken), 0), nullptr);
  EXPECT_EQ(int(window_->editors().size()), shown);
  ASSERT_EQ(boxes_.size(), 1);
  EXPECT_TRUE(boxes_[0].contains("Disassembler returned status: ")) << boxes_[0].toStdString();
}
