/*
 * Compares the disassembly view with objdump, instruction by instruction, for a small program
 * built during the test. The cross tools turn one source into an ELF file, a binary and an Intel
 * hex file; objdump's listing of the ELF gives the expected addresses and texts. The view gets its
 * loader, its properties and its disassembler through static hooks, which must be set before a
 * file is opened. They refer to locals of the test and are therefore reset at its end.
 */
#include "ARMArchitecture.h"
#include "ARMRangeDisassembler.h"
#include "GuiTestSupport.h"
#include "LoadFileDisassemblyCodeEdit.h"
#include "LoadFileFactory.h"
#include "TolmMessageBox.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives the exit code, or -1 when the program does not start, crashes or runs for more than 60
// seconds. Error output is merged into the normal output, so a failed check can print the tool's
// messages.
int run(const QString &program, const QStringList &args, QString *output = nullptr)
{
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  if (!p.waitForFinished(60000))
    return -1;
  if (output)
    *output = QString::fromUtf8(p.readAll());
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Brings both listings to one form: runs of blanks and tabs become a single blank and letters
// lower case, so only the wording of an instruction counts.
QString simplified(QString text)
{
  text.replace('\t', ' ');
  return text.simplified().toLower();
}

// A Thumb-2 program built with the cross tools, opened as binary and as
// Intel hex: the view lists its instructions at their addresses as objdump
// reads them; a binary without a load address starts at 0; a second open
// brings the first view forward; a failing reload shows no message box.
TEST(LoadFileDisassembly, ThumbProgramAsBinaryAndHex)
{
  testApplication();
  const QString gcc = QStandardPaths::findExecutable("arm-none-eabi-gcc");
  // A machine without the cross compiler skips the test instead of failing it.
  if (gcc.isEmpty())
    GTEST_SKIP() << "arm-none-eabi-gcc missing";
  QTemporaryDir tmp;
  {
    // The inner block closes the file, and so flushes it, before the compiler reads it.
    QFile s(tmp.filePath("code.s"));
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    s.write("\t.syntax unified\n\t.thumb\n\t.text\n\t.global _start\n_start:\n"
            "\tmovs r0, #1\n\tadds r0, r0, r1\n\tlsls r2, r1, #2\n\tpush {r4, lr}\n\tldr r3, [r2, #4]\n"
            "\tudiv r0, r0, r3\n\tpop {r4, pc}\n");
  }
  const QString elf = tmp.filePath("code.elf");
  QString out;
  ASSERT_EQ(run(gcc, {"-mcpu=cortex-m3", "-mthumb", "-nostdlib", "-Wl,-Ttext=0x08000000", "-o", elf,
                      tmp.filePath("code.s")}, &out), 0) << out.toStdString();
  ASSERT_EQ(run("arm-none-eabi-objcopy", {"-O", "binary", elf, tmp.filePath("code.bin")}), 0);
  ASSERT_EQ(run("arm-none-eabi-objcopy", {"-O", "ihex", elf, tmp.filePath("code.hex")}), 0);
  ASSERT_EQ(run("arm-none-eabi-objdump", {"-d", elf}, &out), 0);
  // objdump's "address: opcode \t instruction" lines.
  QList<QPair<uint32_t, QString>> expected;
  // Matches an address, a colon, the opcode and a tab before the instruction. A label line such as
  // "08000000 <_start>:" has no colon right after its address and is passed over.
  static const QRegularExpression line(QStringLiteral("^\\s*([0-9a-f]+):\\s+[0-9a-f ]+\\t(.*)$"));
  for (const QString &text : out.split('\n')) {
    const auto m = line.match(text);
    // Cuts off objdump's remark after a semicolon, which the view's text does not have.
    if (m.hasMatch())
      expected << qMakePair(uint32_t(m.captured(1).toUInt(nullptr, 16)), simplified(m.captured(2).section(';', 0, 0)));
  }
  // One entry for each of the seven instructions in the source; another count would mean that the
  // listing was not read as intended.
  ASSERT_EQ(expected.size(), 7) << out.toStdString();

  LoadFileFactory factory;
  LoadFileDisassemblyCodeEdit::setLoadFileFactory(&factory);
  QString loadAddress;
  LoadFileDisassemblyCodeEdit::setPropertyReader(
      [&](ProjectElement *, const QString &name, const QString &) {
        return name == "external_load_address" ? loadAddress : QString();
      });
  LoadFileDisassemblyCodeEdit::setDisassembler([](ProjectElement *, const QString &, uint32_t address, uint32_t size,
                                                  const unsigned char *bytes, QStringList &lines) {
    ARMRangeDisassembler::list(v7M, 0, true, false, address, size, bytes, lines);
  });
  for (const char *type : {"ihex", "bin"}) {
    SCOPED_TRACE(type);
    const QString path = tmp.filePath(QString("code.") + (QString(type) == "bin" ? "bin" : "hex"));
    // Only the binary needs this address; Intel hex records carry their own.
    loadAddress = "0x08000000";
    std::unique_ptr<LoadFileDisassemblyCodeEdit> view(LoadFileDisassemblyCodeEdit::open(path, type, nullptr, "Debug"));
    EXPECT_EQ(view->windowTitle(), QFileInfo(path).fileName());
    const QStringList lines = view->lines();
    ASSERT_EQ(lines.size(), expected.size()) << view->text().toStdString();
    for (int i = 0; i < lines.size(); ++i) {
      // The address in the margin; four blanks, the opcode and the
      // instruction in the text.
      EXPECT_EQ(view->lineAddress(i), qint64(expected[i].first)) << lines[i].toStdString();
      EXPECT_TRUE(lines[i].startsWith("    ")) << lines[i].toStdString();
      // The instruction starts at column 16, after the blanks and the opcode column.
      EXPECT_EQ(simplified(lines[i].mid(16)), expected[i].second) << lines[i].toStdString();
    }
    EXPECT_TRUE(view->document()->isReadOnly());
    // The open view itself comes back, so the result is only compared and gets no second owner.
    EXPECT_EQ(LoadFileDisassemblyCodeEdit::open(path, type, nullptr, "Debug"), view.get());
    if (QString(type) == "bin") {
      loadAddress.clear();
      ASSERT_TRUE(view->reload(false));
      EXPECT_EQ(view->lineAddress(0), 0);
      EXPECT_EQ(view->lineNumberMode(), 5);
      view->resize(560, 200);
      view->show();
      EXPECT_TRUE(view->grab().save(screensDirectory() + "/load_file_disassembly.png"));
      // With its file gone the view cannot reload. The argument decides whether this is reported:
      // false fails silently, true shows one message box.
      QFile::remove(path);
      int boxes = 0;
      // Answers each box with OK and counts it, so the test does not wait for a user. The previous
      // answerer is put back before the counter goes out of scope.
      auto previous = TolmMessageBox::setAnswerer([&](TolmMessageBox &) { ++boxes; return int(TolmDialog::Ok); });
      EXPECT_FALSE(view->reload(false));
      EXPECT_EQ(boxes, 0);
      EXPECT_FALSE(view->reload(true));
      EXPECT_EQ(boxes, 1);
      TolmMessageBox::setAnswerer(previous);
    }
  }
  LoadFileDisassemblyCodeEdit::setDisassembler(nullptr);
  LoadFileDisassemblyCodeEdit::setPropertyReader(nullptr);
  LoadFileDisassemblyCodeEdit::setLoadFileFactory(nullptr);
}

} // namespace
