// Which kind of file a name is and what opening it in the main window
// does: the editor it opens in, a solution that loads, a script that does
// not run.

#include "BinaryEdit.h"
#include "BinaryEditInterface.h"
#include "CodeEdit.h"
#include "DisassemblyCodeEdit2.h"
#include "CodeEditDocument.h"
#include "EnvironmentSettings.h"
#include "GUIBuilder.h"
#include "GuiTestSupport.h"
#include "IdeFileTypes.h"
#include "IdeTestFixture.h"
#include "IdeTestSupport.h"
#include "JavaScriptFileType.h"
#include "ProductIdentity.h"
#include "TolmAction.h"
#include "TolmCodeEdit.h"
#include "TolmMessageBox.h"
#include "TolmWindow.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QMimeData>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {
const QString kRepo = QStringLiteral(MORVALEN_TEST_DATA "/../..");

class FileTypesWindow : public ::testing::Test
{
protected:
  void SetUp() override
  {
    testApplication();
    before_ = EnvironmentSettings::rootUserDirectory();
    EnvironmentSettings::setRootUserDirectory(root_.path());
    settings_ = std::make_unique<EnvironmentSettings>(new NoSaving);
    settings_->setSaveEnabled(false);
    settings_->defineSettings();
    ASSERT_TRUE(builder_.load(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml")));
    window_ = makeMainWindow(builder_);
    window_->setPerspective("Standard");
    window_->resize(1280, 800);
    TolmMessageBox::setAnswerer([this](TolmMessageBox &box) {
      boxes_ << box.text();
      return int(TolmDialog::Ok);
    });
  }
  void TearDown() override
  {
    TolmMessageBox::setAnswerer({});
    delete window_;
    settings_.reset();
    EnvironmentSettings::setRootUserDirectory(before_);
  }
  // A real file copied under a name into the work folder.
  QString copy(const QString &from, const QString &name)
  {
    const QString to = work_.filePath(name);
    QFile::remove(to);
    EXPECT_TRUE(QFile::copy(from, to)) << from.toStdString();
    return to;
  }

  QTemporaryDir root_, work_;
  QString before_;
  std::unique_ptr<EnvironmentSettings> settings_;
  GUIBuilder builder_;
  TolmWindow *window_ = nullptr;
  QStringList boxes_;
};
} // namespace

TEST_F(FileTypesWindow, RealFileNamesOpenInTheEditorTheirKindAsks)
{
  using F = FileType;
  const QString gccInclude = QStringLiteral("/usr/lib/gcc/arm-none-eabi/12.2.1/include/arm_acle.h");
  const struct
  {
    const char *source; // absolute, or relative to the repository
    const char *name;   // the name it is opened under
    const char *type;   // empty: no registered type
    int binary, operations, defaults;
    const char *opens;  // "text", "binary"
  } table[] = {
    {"bench/simulator/long_workload.c", "long_workload.c", "C source file", 0, F::Edit, F::Edit, "text"},
    {"bench/adapters/main.cpp", "main.cpp", "C++ source file", 0, F::Edit, F::Edit, "text"},
    {"/usr/share/doc/libhunspell-dev/examples/example.cxx", "example.cxx", "C++ source file", 0, F::Edit, F::Edit, "text"},
    {"/usr/src/googletest/googlemock/src/gmock_main.cc", "gmock_main.cc", "C++ source file", 0, F::Edit, F::Edit, "text"},
    {"/usr/lib/gcc/arm-none-eabi/12.2.1/include/arm_acle.h", "arm_acle.h", "C include file", 0, F::Edit, F::Edit, "text"},
    {"engine/language/tests/fixtures/outline/shapes.hpp", "shapes.hpp", "C include file", 0, F::Edit, F::Edit, "text"},
    {"/usr/include/hunspell/w_char.hxx", "w_char.hxx", "C include file", 0, F::Edit, F::Edit, "text"},
    {"engine/arm/debug/tests/programs/debugops/arm926_startup.S", "arm926_startup.S", "Assembly source file", 0, F::Edit,
     F::Edit, "text"},
    {"engine/arm/isa/tests/corpus/arm_neon.s", "arm_neon.s", "Assembly source file", 0, F::Edit, F::Edit, "text"},
    {"engine/arm/isa/tests/corpus/arm_neon.s", "startup.asm", "Assembly source file", 0, F::Edit, F::Edit, "text"},
    {"/usr/share/doc/fp-compiler/3.2.2/graph/ftrisgr.inc", "ftrisgr.inc", "Assembly include file", 0, F::Edit, F::Edit,
     "text"},
    {"resources/html/debugging.htm", "debugging.htm", "HTML File", 0, F::Edit, F::Edit, "text"},
    {"/usr/share/doc/bc/bc.html", "bc.html", "HTML File", 0, F::Edit, F::Edit, "text"},
    {"bench/script/programs/arrays.js", "arrays.js", "JavaScript File", 0, F::Edit | F::Run, F::Edit, "text"},
    {"engine/elf/tests/views/views.xml", "views.xml", "XML File", 0, F::Edit, F::Edit, "text"},
    {"/usr/share/qemu/vof.bin", "vof.bin", "Binary File", 1, F::View | F::Edit, F::View, "binary"},
    {"/usr/share/qemu/vof.bin", "FIRMWARE.BIN", "Binary File", 1, F::View | F::Edit, F::View, "binary"},
    {"bench/simulator/long_workload.c", "LONG_WORKLOAD.C", "C source file", 0, F::Edit, F::Edit, "text"},
    {"resources/tolm.xml", "linker.ld", "", 0, 0, 0, "text"},
    {"resources/tolm.xml", "Makefile", "", 0, 0, 0, "text"},
    {"resources/tolm.xml", "main.c.orig", "", 0, 0, 0, "text"},
  };
  ASSERT_TRUE(QFileInfo::exists(gccInclude));
  for (const auto &row : table) {
    QString source = QString::fromLatin1(row.source);
    if (!source.startsWith('/'))
      source = kRepo + "/" + source;
    const QString path = copy(source, QString::fromLatin1(row.name));
    FileType *type = window_->fileTypes().fileType(path);
    if (!*row.type) {
      EXPECT_EQ(type, nullptr) << row.name;
    } else {
      ASSERT_NE(type, nullptr) << row.name;
      EXPECT_EQ(type->name().toStdString(), row.type) << row.name;
      EXPECT_EQ(type->binary(), row.binary) << row.name;
      EXPECT_EQ(type->operations(), row.operations) << row.name;
      EXPECT_EQ(type->defaultOperations(), row.defaults) << row.name;
      EXPECT_EQ(type->handler(), static_cast<FileTypeHandler *>(window_)) << row.name;
      EXPECT_FALSE(type->pixmap().isNull()) << row.name;
    }
    QWidget *editor = window_->openFile(Path(path), 0);
    ASSERT_NE(editor, nullptr) << row.name;
    EXPECT_EQ(window_->findEditor(Path(path)), editor) << row.name;
    if (QString::fromLatin1(row.opens) == "text") {
      auto *code = qobject_cast<TolmCodeEdit *>(editor);
      ASSERT_NE(code, nullptr) << row.name;
      QFile file(source);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      EXPECT_EQ(code->document()->text().toUtf8().size() > 0, file.size() > 0) << row.name;
      EXPECT_EQ(editor->windowTitle().toStdString(), row.name);
    } else {
      auto *binary = qobject_cast<BinaryEdit *>(editor);
      ASSERT_NE(binary, nullptr) << row.name;
      ASSERT_NE(binary->model(), nullptr);
      EXPECT_EQ(qint64(binary->model()->size()), QFileInfo(source).size()) << row.name;
    }
    // Opening it again shows the same editor.
    EXPECT_EQ(window_->openFile(Path(path), 0), editor) << row.name;
  }
  EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join("\n").toStdString();
}

// Ctrl+E in the IDE's binary editor switches between a file that may
// change size, where Delete takes the byte out, and one of fixed size,
// where Delete zeroes it; the check mark of "Toggle Extend File" says which
// holds, and the saved bytes show what happened.
TEST_F(FileTypesWindow, CtrlETogglesWhetherTheBinaryEditorKeepsTheFileSize)
{
  const QString path = copy("/usr/share/qemu/vof.bin", "firmware.bin");
  QFile original(path);
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  const QByteArray before = original.readAll();
  original.close();
  ASSERT_GT(before.size(), 8);
  auto *binary = qobject_cast<BinaryEdit *>(window_->openFile(Path(path), 0));
  ASSERT_NE(binary, nullptr);
  window_->show();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
  window_->focusEdit(binary);
  binary->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([binary] { return binary->hasFocus(); }, 30000));
  auto *extend = binary->findChild<QAction *>("edit-toggle-extend-file");
  ASSERT_NE(extend, nullptr);
  // A file opened for editing may grow and shrink.
  EXPECT_TRUE(extend->isChecked());
  QByteArray expected = before;
  const struct
  {
    bool extending; // the state after the Ctrl+E before the Delete
  } cases[] = {{false}, {true}, {false}};
  int at = 0; // the caret's offset
  for (const auto &c : cases) {
    SCOPED_TRACE(c.extending);
    QTest::keyClick(binary, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(extend->isChecked(), c.extending);
    QTest::keyClick(binary, Qt::Key_Delete);
    if (c.extending) {
      expected.remove(at, 1);
    } else {
      expected[at] = 0;
      ++at;
    }
    ASSERT_TRUE(binary->save());
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), expected);
  }
}

TEST_F(FileTypesWindow, ASolutionLoadsAScriptEditsAndTheHandlersAnswerWhatTheyDid)
{
  ASSERT_EQ(QProcess::execute("cp", {"-r", kRepo + "/resources/samples/hello", work_.path()}), 0);
  const QString solution = work_.filePath("hello/hello.kqp");
  FileType *project = window_->fileTypes().fileType(solution);
  ASSERT_NE(dynamic_cast<ProjectFileType *>(project), nullptr);
  EXPECT_EQ(project->name(), QString::fromUtf8(tolmNameShort()) + " Project File");
  EXPECT_EQ(project->defaultOperation(), int(FileType::Load));
  EXPECT_EQ(window_->openFile(Path(solution), 0), nullptr);
  EXPECT_TRUE(window_->isSolutionLoaded());
  EXPECT_TRUE(window_->editors().isEmpty());

  // A script opens in an editor; only its run operation runs it.
  const QString marker = work_.filePath("ran.txt");
  const QString script = work_.filePath("hello/touch.js");
  {
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(("MVSys.writeStringToFile(\"" + marker + "\", \"ran\");\n").toUtf8());
  }
  FileType *js = window_->fileTypes().fileType(script);
  ASSERT_NE(dynamic_cast<JavaScriptFileType *>(js), nullptr);
  EXPECT_NE(qobject_cast<TolmCodeEdit *>(window_->openFile(Path(script), 0)), nullptr);
  EXPECT_FALSE(QFileInfo::exists(marker));
  EXPECT_TRUE(js->run(Path(script), nullptr));
  EXPECT_TRUE(QFileInfo::exists(marker));
  // A script that can't be read: the box and false.
  EXPECT_FALSE(js->run(Path(work_.filePath("missing.js")), nullptr));
  ASSERT_EQ(boxes_.size(), 1);
  EXPECT_EQ(boxes_.first(), "Can't open '" + work_.filePath("missing.js") + "' for reading.");

  // Load is the solution type's alone; run, compile and build are not the
  // main window's.
  FileType *c = window_->fileTypes().fileType(work_.filePath("hello/main.c"));
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(window_->onFileLoad(c, Path(work_.filePath("hello/main.c")), nullptr));
  EXPECT_FALSE(window_->onFileLoad(nullptr, Path(solution), nullptr));
  EXPECT_FALSE(c->load(Path(work_.filePath("hello/main.c")), nullptr));
  EXPECT_FALSE(c->run(Path(work_.filePath("hello/main.c")), nullptr));
  EXPECT_FALSE(c->compile(Path(work_.filePath("hello/main.c")), nullptr));
  EXPECT_FALSE(c->build(Path(work_.filePath("hello/main.c")), nullptr));
  // A file that can't be read opens no editor and says so.
  EXPECT_FALSE(c->edit(Path(work_.filePath("hello/absent.c")), nullptr));
  EXPECT_EQ(window_->findEditor(Path(work_.filePath("hello/absent.c"))), nullptr);
  // An HTML file's view operation follows it as a link; edit opens it.
  FileType *html = window_->fileTypes().fileType(kRepo + "/resources/html/debugging.htm");
  ASSERT_NE(dynamic_cast<HtmlFileType *>(html), nullptr);
  const QString page = copy(kRepo + "/resources/html/debugging.htm", "debugging.htm");
  EXPECT_TRUE(html->view(Path(page), nullptr));
  EXPECT_TRUE(window_->currentURL().endsWith("debugging.htm")) << window_->currentURL().toStdString();
  EXPECT_EQ(window_->findEditor(Path(page)), nullptr);
  EXPECT_TRUE(html->edit(Path(page), nullptr));
  EXPECT_NE(qobject_cast<TolmCodeEdit *>(window_->findEditor(Path(page))), nullptr);
  // Packages and packaged solutions are viewed, never edited.
  for (const char *name : {"board.kqq", "demo.kqr"}) {
    FileType *package = window_->fileTypes().fileType(work_.filePath(name));
    ASSERT_NE(dynamic_cast<PackageFileType *>(package), nullptr) << name;
    EXPECT_EQ(package->defaultOperation(), int(FileType::View)) << name;
    EXPECT_EQ(package->operations(), int(FileType::View)) << name;
  }
}

TEST_F(FileTypesWindow, AnObjectFileOpensInTheElfEditorWithTheSectionsReadelfLists)
{
  // An object file built now from the example's sources.
  const QString object = work_.filePath("main.o");
  ASSERT_EQ(QProcess::execute("arm-none-eabi-gcc", {"-mcpu=cortex-m3", "-mthumb", "-O1", "-c", "-I",
                                                     kRepo + "/resources/samples/hello", "-o", object,
                                                     kRepo + "/resources/samples/hello/main.c"}),
            0);
  FileType *type = window_->fileTypes().fileType(object);
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->name(), "ELF Object File");
  EXPECT_EQ(type->defaultOperation(), int(FileType::Disassemble));
  EXPECT_EQ(type->handler(), static_cast<FileTypeHandler *>(window_));
  for (const char *name : {"app.elf", "app.axf", "a.out"}) {
    FileType *executable = window_->fileTypes().fileType(work_.filePath(name));
    ASSERT_NE(executable, nullptr) << name;
    EXPECT_EQ(executable->name(), "ELF Executable File") << name;
    EXPECT_EQ(executable->operations(), FileType::Disassemble | FileType::Run) << name;
    EXPECT_EQ(executable->defaultOperation(), int(FileType::Disassemble)) << name;
  }
  QWidget *editor = window_->openFile(Path(object), 0);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->metaObject()->className(), QByteArray("ElfDisassemblyCodeEdit"));
  EXPECT_EQ(editor->windowTitle(), "main.o");
  auto *code = qobject_cast<CodeEdit *>(editor);
  ASSERT_NE(code, nullptr);
  QStringList listed;
  const QStringList lines = code->document()->text().split('\n');
  // First the build attributes (readelf -A's), then the sections.
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.first(), "section .ARM.attributes");
  for (const QString &line : lines.mid(1))
    if (line.startsWith("section "))
      listed << line.mid(8).trimmed();
  // The sections with contents that are loaded, as readelf lists them.
  QProcess readelf;
  readelf.start("arm-none-eabi-readelf", {"-S", "-W", object});
  ASSERT_TRUE(readelf.waitForFinished(60000));
  QStringList expected;
  const QRegularExpression row(R"(^\s*\[\s*\d+\]\s+(\S+)\s+PROGBITS\s+\S+\s+\S+\s+\S+\s+\S+\s+(\S*A\S*)\s)");
  for (const QString &line : QString::fromUtf8(readelf.readAllStandardOutput()).split('\n')) {
    const QRegularExpressionMatch m = row.match(line);
    if (m.hasMatch())
      expected << m.captured(1);
  }
  EXPECT_GE(expected.size(), 2);
  EXPECT_EQ(listed, expected);
  // Opening it again brings the same editor forward.
  EXPECT_EQ(window_->openFile(Path(object), 0), editor);
  EXPECT_EQ(window_->editors().size(), 1);
  // A file that is not ELF opens nothing.
  const QString fake = copy(kRepo + "/resources/tolm.xml", "fake.o");
  EXPECT_EQ(window_->openFile(Path(fake), 0), nullptr);
  EXPECT_EQ(window_->editors().size(), 1);
}

namespace {
// "address opcode" of every line objdump disassembles in the ".text"
// section of a file (code and the data words inside it), lower case.
QStringList objdumpCode(const QString &file)
{
  QProcess objdump;
  objdump.start("arm-none-eabi-objdump", {"-d", "-z", file});
  if (!objdump.waitForFinished(60000))
    return {"objdump did not finish"};
  QStringList rows;
  const QRegularExpression row(R"(^\s*([0-9a-f]+):\t([0-9a-f]+(?: [0-9a-f]+)?) *\t)");
  bool inText = false;
  for (const QString &line : QString::fromUtf8(objdump.readAllStandardOutput()).split('\n')) {
    if (line.startsWith("Disassembly of section "))
      inText = line == "Disassembly of section .text:";
    else if (const QRegularExpressionMatch m = row.match(line); inText && m.hasMatch())
      rows << QString::number(m.captured(1).toUInt(nullptr, 16), 16) + " " + m.captured(2).remove(' ');
  }
  return rows;
}
} // namespace

// Real start-up objects of the Debian multilibs (Thumb-2 with its literal
// pool, Thumb-1, ARM) and the example's statistics linked on their own
// (code at its load address): the ELF editor disassembles their code,
// one line per instruction or data word at the address and with the
// opcode that objdump reads.
TEST_F(FileTypesWindow, TheCodeOfMultilibObjectsIsListedAsObjdumpDisassemblesIt)
{
  const QString linked = work_.filePath("hello.elf");
  ASSERT_EQ(QProcess::execute("arm-none-eabi-gcc", {"-mcpu=cortex-m3", "-mthumb", "-O1", "-nostartfiles", "-nostdlib",
                                                     "-Wl,-e,0", "-o", linked,
                                                     kRepo + "/resources/samples/hello/stats.c", "-lgcc"}),
            0);
  const QString files[] = {"/usr/lib/arm-none-eabi/newlib/thumb/v7-m/nofp/crt0.o",
                           "/usr/lib/arm-none-eabi/newlib/thumb/v6-m/nofp/crt0.o",
                           "/usr/lib/arm-none-eabi/newlib/arm/v5te/softfp/crt0.o", linked};
  for (const QString &object : files) {
    SCOPED_TRACE(object.toStdString());
    ASSERT_TRUE(QFileInfo::exists(object)) << object.toStdString();
    auto *code = qobject_cast<DisassemblyCodeEdit2 *>(window_->openFile(Path(object), 0));
    ASSERT_NE(code, nullptr);
    QStringList listed;
    bool inCode = false;
    // The address in the margin; four blanks, the opcode and the
    // instruction in the text.
    const QRegularExpression row(R"(^    ([0-9A-F]{2,8}) +\S)");
    const QStringList lines = code->document()->text().split('\n');
    for (int i = 0; i < lines.size(); ++i) {
      const QString &line = lines[i];
      if (line.startsWith("section "))
        inCode = line == "section .text";
      else if (inCode && !line.isEmpty() && !line.startsWith('<') && !line.startsWith(QChar(0x2014))) {
        // Every line but the functions' labels and the rules that head
        // source lines (crt0's source is not installed) is an instruction.
        const QRegularExpressionMatch m = row.match(line);
        EXPECT_TRUE(m.hasMatch()) << line.toStdString();
        EXPECT_GE(code->lineAddress(i), 0) << line.toStdString();
        listed << QString::number(code->lineAddress(i), 16) + " " + m.captured(1).toLower();
      }
    }
    const QStringList expected = objdumpCode(object);
    EXPECT_GE(expected.size(), 10);
    EXPECT_EQ(listed, expected);
    if (object == linked) {
      // The editor as it stands in a main window of 1280 x 800.
      window_->resize(1280, 800);
      window_->show();
      QApplication::processEvents();
      code->grab().save(screensDirectory() + QStringLiteral("/elf-file-disassembly.png"));
    }
  }
}

namespace {
// The text of a main window command without its mnemonic marks.
QString commandText(const char *name)
{
  auto *action = qobject_cast<QAction *>(GUIBuilder::findObject(QString::fromLatin1(name)));
  return action ? action->text().remove(QLatin1Char('&')) : QString();
}

QAction *mainCommand(const char *name) { return qobject_cast<QAction *>(GUIBuilder::findObject(QString::fromLatin1(name))); }

QString statusText(TolmWindow *window, const char *field)
{
  auto *label = window->statusBar()->findChild<QLabel *>(QString::fromLatin1(field));
  return label ? label->text() : QStringLiteral("(no field)");
}

QByteArray fileBytes(const QString &path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// The main window's commands reach a binary editor as they reach a code
// editor: the status bar shows its caret as "At <offset>" and whether the
// file may be written, Edit > Undo and Redo take back and redo its typing,
// Edit > Go to Line opens its go-to dialog, Edit > Find its find dialog,
// the Bookmarks menu sets its
// bookmarks and moves between them, its context menu offers the
// window's Read Only and Find beside its own toggles, without accelerators,
// File > Close asks before unsaved bytes are lost, and File > Save and
// Close writes the bytes and closes it.
TEST_F(FileTypesWindow, TheMainWindowsCommandsReachTheBinaryEditor)
{
  const QString path = copy("/usr/share/qemu/vof.bin", "firmware.bin");
  const QByteArray original = fileBytes(path);
  ASSERT_GT(original.size(), 0x40);
  auto *binary = qobject_cast<BinaryEdit *>(window_->openFile(Path(path), 0));
  ASSERT_NE(binary, nullptr);
  window_->show();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
  window_->focusEdit(binary);
  binary->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([binary] { return binary->hasFocus(); }, 30000));
  if (BinaryEdit::insertMode())
    QTest::keyClick(binary, Qt::Key_Insert);
  ASSERT_FALSE(BinaryEdit::insertMode());

  // The caret's offset in the status bar, as the keys move it.
  const struct
  {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    unsigned offset;
  } moves[] = {{Qt::Key_Down, Qt::NoModifier, 16}, {Qt::Key_Right, Qt::ControlModifier, 20},
               {Qt::Key_Home, Qt::ControlModifier, 0}};
  for (const auto &m : moves) {
    QTest::keyClick(binary, m.key, m.modifiers);
    QApplication::processEvents();
    EXPECT_EQ(binary->cursor(), m.offset);
    EXPECT_EQ(statusText(window_, "caret-position-label"), QString::asprintf("At %08X", m.offset));
  }
  EXPECT_EQ(statusText(window_, "read-only-label"), "R+W");
  EXPECT_EQ(statusText(window_, "insert-mode-label"), "OVR");
  // Insert switches the typing mode of every binary editor.
  for (const char *mode : {"INS", "OVR"}) {
    QTest::keyClick(binary, Qt::Key_Insert);
    QApplication::processEvents();
    EXPECT_EQ(statusText(window_, "insert-mode-label"), mode);
  }
  ASSERT_FALSE(BinaryEdit::insertMode());

  // Typing A B overwrites the first byte; the Edit menu's Undo and Redo.
  QTest::keyClicks(binary, "AB");
  QApplication::processEvents();
  QByteArray typed = original;
  typed[0] = char(0xAB);
  EXPECT_EQ(statusText(window_, "caret-position-label"), "At 00000001");
  QAction *undo = mainCommand("EditUndo"), *redo = mainCommand("EditRedo");
  ASSERT_NE(undo, nullptr);
  ASSERT_NE(redo, nullptr);
  window_->updateGUI();
  ASSERT_TRUE(undo->isEnabled());
  EXPECT_FALSE(redo->isEnabled());
  undo->trigger();
  undo->trigger();
  window_->updateGUI();
  EXPECT_EQ(binary->hexText(0).left(2), QString::asprintf("%02X", uchar(original[0])));
  EXPECT_FALSE(undo->isEnabled());
  ASSERT_TRUE(redo->isEnabled());
  redo->trigger();
  redo->trigger();
  window_->updateGUI();
  EXPECT_EQ(binary->hexText(0).left(2), "AB");

  // Edit > Go to Line, from the menu and by its key: the editor's go-to
  // dialog, in address mode.
  QAction *goTo = mainCommand("EditGoToLine");
  ASSERT_NE(goTo, nullptr);
  ASSERT_TRUE(goTo->isEnabled());
  for (const unsigned offset : {0x25u, 0x31u}) {
    QString dialogTitle;
    QTimer::singleShot(0, [&dialogTitle, offset] {
      auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
      if (!dialog)
        return;
      dialogTitle = dialog->windowTitle();
      if (auto *spin = dialog->findChild<QSpinBox *>("spin"))
        spin->setValue(int(offset));
      for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->text() == "Go")
          b->click();
      dialog->reject();
    });
    if (offset == 0x25u)
      goTo->trigger();
    else
      QTest::keyClick(binary, Qt::Key_G, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(dialogTitle, "Go To");
    EXPECT_EQ(binary->cursor(), offset);
    EXPECT_EQ(statusText(window_, "caret-position-label"), QString::asprintf("At %08X", offset));
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
    binary->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([binary] { return binary->hasFocus(); }, 30000));
  }

  // Bookmarks at 0x20, 0x10 and 0x30 from the Bookmarks menu, and its moves.
  auto moveTo = [binary](unsigned offset) {
    QTest::keyClick(binary, Qt::Key_Home, Qt::ControlModifier);
    for (unsigned i = 0; i < offset / 16; ++i)
      QTest::keyClick(binary, Qt::Key_Down);
    for (unsigned i = 0; i < offset % 16; ++i) {
      QTest::keyClick(binary, Qt::Key_Right);
      QTest::keyClick(binary, Qt::Key_Right);
    }
    ASSERT_EQ(binary->cursor(), offset);
  };
  QAction *toggle = mainCommand("BookmarkToggle");
  ASSERT_NE(toggle, nullptr);
  for (const unsigned offset : {0x20u, 0x10u, 0x30u}) {
    moveTo(offset);
    ASSERT_FALSE(HasFatalFailure());
    window_->updateGUI();
    ASSERT_TRUE(toggle->isEnabled());
    toggle->trigger();
  }
  EXPECT_EQ(binary->bookmarks(), (QList<unsigned>{0x20, 0x10, 0x30}));
  const struct
  {
    unsigned from;
    const char *command;
    unsigned to;
  } bookmarkMoves[] = {{0x18, "BookmarkNext", 0x20}, {0x18, "BookmarkPrev", 0x10}, {0x30, "BookmarkNext", 0x10},
                       {0x10, "BookmarkPrev", 0x30}, {0x25, "BookmarkFirst", 0x10}, {0x05, "BookmarkLast", 0x30}};
  for (const auto &m : bookmarkMoves) {
    SCOPED_TRACE(m.command);
    moveTo(m.from);
    ASSERT_FALSE(HasFatalFailure());
    QAction *move = mainCommand(m.command);
    ASSERT_NE(move, nullptr);
    window_->updateGUI();
    ASSERT_TRUE(move->isEnabled());
    move->trigger();
    EXPECT_EQ(binary->cursor(), m.to);
    EXPECT_EQ(statusText(window_, "caret-position-label"), QString::asprintf("At %08X", m.to));
  }

  // Edit > Find: the editor's find dialog searching hexadecimal values from
  // the byte after the caret, as QByteArray::indexOf finds them.
  QAction *find = mainCommand("EditFind");
  ASSERT_NE(find, nullptr);
  const QByteArray pair = typed.mid(0x30, 2);
  const struct
  {
    QString digits;
    qsizetype expected; // -1: a warning, the caret stays
  } searches[] = {{QString::asprintf("%02X%02X", uchar(pair[0]), uchar(pair[1])), typed.indexOf(pair, 1)},
                  {QString::asprintf("%02x", uchar(typed[0x31])), typed.indexOf(typed[0x31], 1)},
                  {"ABC", -1}};
  for (const auto &search : searches) {
    SCOPED_TRACE(search.digits.toStdString());
    QTest::keyClick(binary, Qt::Key_Home, Qt::ControlModifier);
    ASSERT_EQ(binary->cursor(), 0u);
    boxes_.clear();
    QString title;
    QTimer::singleShot(0, [&title, &search] {
      auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
      if (!dialog)
        return;
      title = dialog->windowTitle();
      if (auto *field = dialog->findChild<QLineEdit *>("text1"))
        QTest::keyClicks(field, search.digits);
      if (auto *next = dialog->findChild<QPushButton *>("findNext"))
        next->click();
      dialog->reject();
    });
    window_->updateGUI();
    ASSERT_TRUE(find->isEnabled());
    find->trigger();
    QApplication::processEvents();
    EXPECT_EQ(title, "Find");
    if (search.expected < 0) {
      EXPECT_EQ(boxes_, QStringList{"Please enter an even length argument."});
      EXPECT_EQ(binary->cursor(), 0u);
    } else {
      EXPECT_TRUE(boxes_.isEmpty()) << boxes_.join("; ").toStdString();
      EXPECT_EQ(binary->cursor(), unsigned(search.expected));
    }
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
    binary->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([binary] { return binary->hasFocus(); }, 30000));
  }

  // The context menu.
  QStringList entries;
  bool shortcuts = false;
  QTimer::singleShot(0, [&] {
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu)
      return;
    QAction *readOnly = nullptr;
    for (QAction *a : menu->actions()) {
      entries << a->text().remove(QLatin1Char('&'));
      shortcuts = shortcuts || !a->shortcut().isEmpty();
      if (!readOnly)
        readOnly = a;
    }
    menu->hide();
    if (readOnly)
      readOnly->trigger();
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(100, 20), binary->mapToGlobal(QPoint(100, 20)));
  QApplication::sendEvent(binary, &event);
  QApplication::processEvents();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
  binary->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([binary] { return binary->hasFocus(); }, 30000));
  EXPECT_EQ(entries, (QStringList{commandText("EditToggleReadOnly"), "Toggle Extend File", "",
                                  commandText("EditFind"), "Toggle Text input mode"}));
  EXPECT_FALSE(commandText("EditFind").isEmpty());
  EXPECT_FALSE(shortcuts);
  // Read Only chosen: typing changes nothing, the status bar says so.
  EXPECT_FALSE(binary->canEdit());
  window_->updateGUI();
  EXPECT_EQ(statusText(window_, "read-only-label"), "R/O");
  QTest::keyClicks(binary, "00");
  EXPECT_EQ(binary->hexText(0).left(2), "AB");
  binary->toggleReadOnly();

  // File > Close asks about the unsaved bytes; Cancel keeps the editor.
  QStringList asked;
  int answer = TolmDialog::Cancel;
  TolmMessageBox::setAnswerer([&asked, &answer](TolmMessageBox &box) {
    asked << box.text();
    return answer;
  });
  QAction *close = mainCommand("FileClose");
  ASSERT_NE(close, nullptr);
  window_->updateGUI();
  ASSERT_TRUE(close->isEnabled());
  close->trigger();
  QApplication::processEvents();
  EXPECT_EQ(asked, QStringList{"Do you want to save the changes made to " + path + "?"});
  EXPECT_EQ(window_->binaryEditors(), QList<QWidget *>{binary});
  EXPECT_EQ(fileBytes(path), original);

  // File > Save and Close.
  QAction *saveAndClose = mainCommand("FileSaveAndClose");
  ASSERT_NE(saveAndClose, nullptr);
  window_->updateGUI();
  ASSERT_TRUE(saveAndClose->isEnabled());
  QPointer<BinaryEdit> closing(binary);
  saveAndClose->trigger();
  EXPECT_TRUE(QTest::qWaitFor([&closing] { return closing.isNull(); }, 30000));
  EXPECT_TRUE(window_->binaryEditors().isEmpty());
  EXPECT_EQ(fileBytes(path), typed);

  // Closing with No leaves the file as it was.
  auto *again = qobject_cast<BinaryEdit *>(window_->openFile(Path(path), 0));
  ASSERT_NE(again, nullptr);
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
  window_->focusEdit(again);
  again->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([again] { return again->hasFocus(); }, 30000));
  QTest::keyClicks(again, "12");
  asked.clear();
  answer = TolmDialog::No;
  window_->updateGUI();
  close->trigger();
  QApplication::processEvents();
  EXPECT_EQ(asked.size(), 1) << asked.join("; ").toStdString();
  EXPECT_TRUE(window_->binaryEditors().isEmpty());
  EXPECT_EQ(fileBytes(path), typed);
}

// File > Save As on a binary editor: its save dialog, the bytes written
// under the new name, and the Window menu and the status bar naming the
// new file.
TEST_F(FileTypesWindow, SaveAsOfTheBinaryEditorNamesTheNewFileInTheWindowMenu)
{
  const QString path = copy("/usr/share/qemu/vof.bin", "firmware.bin");
  const QByteArray original = fileBytes(path);
  auto *binary = qobject_cast<BinaryEdit *>(window_->openFile(Path(path), 0));
  ASSERT_NE(binary, nullptr);
  window_->show();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
  window_->focusEdit(binary);
  binary->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([binary] { return binary->hasFocus(); }, 30000));
  const QString renamed = work_.filePath("image copy.bin");
  QString dialogName;
  QTimer::singleShot(0, [&dialogName, &renamed] {
    auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    if (!dialog)
      return;
    dialogName = dialog->objectName();
    dialog->selectFile(renamed);
    QMetaObject::invokeMethod(dialog, "accept");
  });
  QAction *saveAs = mainCommand("FileSaveAs");
  ASSERT_NE(saveAs, nullptr);
  window_->updateGUI();
  ASSERT_TRUE(saveAs->isEnabled());
  saveAs->trigger();
  QApplication::processEvents();
  EXPECT_EQ(dialogName, "saveAs file dialog");
  EXPECT_EQ(fileBytes(renamed), original);
  EXPECT_EQ(binary->windowTitle(), "image copy.bin");
  EXPECT_EQ(QFileInfo(binary->path()).canonicalFilePath(), QFileInfo(renamed).canonicalFilePath());
  // The Window menu's entry of the editor.
  QStringList entries;
  for (TolmAction *a : TolmWindow::windowListActions())
    if (a->isVisible())
      entries << a->text();
  ASSERT_EQ(entries.size(), 1) << entries.join(", ").toStdString();
  EXPECT_TRUE(entries[0].contains("image copy.bin")) << entries[0].toStdString();
  EXPECT_FALSE(entries[0].contains("firmware.bin")) << entries[0].toStdString();
}

// Edit > Paste in a binary editor offers the clipboard's formats; the
// chosen one's bytes go in at the caret (the file may grow), File > Save
// writes them, and the saved edits can no longer be undone.
TEST_F(FileTypesWindow, EditPasteInTheBinaryEditorInsertsTheChosenFormatsBytes)
{
  const QString path = copy("/usr/share/qemu/vof.bin", "firmware.bin");
  const QByteArray original = fileBytes(path);
  ASSERT_GT(original.size(), 0x10);
  auto *binary = qobject_cast<BinaryEdit *>(window_->openFile(Path(path), 0));
  ASSERT_NE(binary, nullptr);
  window_->show();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
  window_->focusEdit(binary);
  binary->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([binary] { return binary->hasFocus(); }, 30000));
  QTest::keyClick(binary, Qt::Key_Down);
  ASSERT_EQ(binary->cursor(), 16u);
  const QByteArray bytes("\x00\x7f\x80\xff zz", 7);
  auto *data = new QMimeData;
  data->setData("application/x-firmware-patch", bytes);
  data->setText("not these");
  QApplication::clipboard()->setMimeData(data);
  QStringList offered;
  QTimer::singleShot(0, [&offered] {
    auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    if (!dialog)
      return;
    auto *combo = dialog->findChild<QComboBox *>("combo1");
    if (!combo)
      return;
    for (int i = 0; i < combo->count(); ++i)
      offered << combo->itemText(i);
    combo->setCurrentIndex(combo->findText("application/x-firmware-patch"));
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
      if (b->text() == "OK")
        b->click();
  });
  QAction *paste = mainCommand("EditPaste");
  ASSERT_NE(paste, nullptr);
  window_->updateGUI();
  ASSERT_TRUE(paste->isEnabled());
  paste->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(offered.contains("application/x-firmware-patch")) << offered.join(", ").toStdString();
  EXPECT_TRUE(offered.contains("text/plain")) << offered.join(", ").toStdString();
  EXPECT_EQ(binary->cursor(), 16u + unsigned(bytes.size()));
  QByteArray expected = original;
  expected.insert(16, bytes);
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
  binary->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([binary] { return binary->hasFocus(); }, 30000));
  QAction *save = mainCommand("FileSave");
  ASSERT_NE(save, nullptr);
  window_->updateGUI();
  ASSERT_TRUE(save->isEnabled());
  save->trigger();
  EXPECT_EQ(fileBytes(path), expected);
  // Saving forgets the edits: nothing to undo.
  window_->updateGUI();
  QAction *undo = mainCommand("EditUndo");
  ASSERT_NE(undo, nullptr);
  EXPECT_FALSE(undo->isEnabled());
}

namespace {
// od's hexadecimal dump of length bytes of the file from offset, upper
// case, one line of sixteen bytes each, without od's padding.
QString odHex(const QString &path, int offset, int length)
{
  QStringList lines;
  for (const QString &line : toolOutput("od", {"-An", "-v", "-tx1", "-j", QString::number(offset), "-N",
                                              QString::number(length), path})
                                 .split('\n', Qt::SkipEmptyParts))
    lines << line.simplified().toUpper();
  return lines.join('\n');
}
} // namespace

// Edit > Copy and Ctrl+C in a binary editor put the selected bytes on the
// clipboard: as text the pane holding the caret shows them (od's digits in
// the hexadecimal pane, the characters of the text pane with '?' for the
// control bytes), and as the bytes themselves, which Edit > Paste in
// another binary editor inserts unchanged.
TEST_F(FileTypesWindow, CopyInTheBinaryEditorPutsTheSelectedBytesOnTheClipboard)
{
  QByteArray original;
  for (int i = 0; i < 64; ++i)
    original.append(char((i * 37 + 5) & 0xff));
  const QString path = work_.filePath("image.bin");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(original);
  }
  auto *binary = qobject_cast<BinaryEdit *>(window_->openFile(Path(path), 0));
  ASSERT_NE(binary, nullptr);
  window_->show();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
  const auto focus = [this](BinaryEdit *edit) {
    window_->focusEdit(edit);
    edit->setFocus();
    return QTest::qWaitFor([edit] { return edit->hasFocus(); }, 30000);
  };
  ASSERT_TRUE(focus(binary));
  // The text pane's characters as tr(1) makes them of the bytes: control
  // bytes become '?', the others stay (read as Latin-1).
  const auto trText = [&](int offset, int length) {
    QProcess tr;
    tr.start("tr", {"\\000-\\037", "?"});
    tr.waitForStarted(30000);
    tr.write(original.mid(offset, length));
    tr.closeWriteChannel();
    tr.waitForFinished(30000);
    return QString::fromLatin1(tr.readAllStandardOutput());
  };
  const struct
  {
    const char *what;
    int from, length;
    bool textPane, byKey;
  } cases[] = {
    {"hex pane, one line, Edit > Copy", 4, 9, false, false},
    {"hex pane, over a line's end, Ctrl+C", 4, 30, false, true},
    {"text pane, Ctrl+C", 8, 24, true, true},
    {"text pane, Edit > Copy", 0, 17, true, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    QApplication::clipboard()->clear();
    QTest::keyClick(binary, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < c.from; ++i)
      QTest::keyClick(binary, Qt::Key_Right), QTest::keyClick(binary, Qt::Key_Right);
    ASSERT_EQ(binary->cursor(), unsigned(c.from));
    for (int i = 0; i < c.length; ++i)
      QTest::keyClick(binary, Qt::Key_Right, Qt::ShiftModifier);
    auto *textHex = binary->findChild<QAction *>("edit-toggle-text-hex");
    ASSERT_NE(textHex, nullptr);
    if (textHex->isChecked() != c.textPane)
      QTest::keyClick(binary, Qt::Key_T, Qt::ControlModifier);
    if (c.byKey) {
      QTest::keyClick(binary, Qt::Key_C, Qt::ControlModifier);
    } else {
      QAction *copy = mainCommand("EditCopy");
      ASSERT_NE(copy, nullptr);
      window_->updateGUI();
      ASSERT_TRUE(copy->isEnabled());
      copy->trigger();
    }
    const QMimeData *data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data("application/octet-stream"), original.mid(c.from, c.length));
    EXPECT_EQ(data->text(), c.textPane ? trText(c.from, c.length) : odHex(path, c.from, c.length));
    if (c.textPane)
      QTest::keyClick(binary, Qt::Key_T, Qt::ControlModifier);
  }

  // Nothing selected: the clipboard keeps what it had.
  QTest::keyClick(binary, Qt::Key_Home, Qt::ControlModifier);
  QApplication::clipboard()->setText("kept");
  QTest::keyClick(binary, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "kept");

  // The copied bytes pasted into another file, and saved.
  for (int i = 0; i < 5; ++i)
    QTest::keyClick(binary, Qt::Key_Right), QTest::keyClick(binary, Qt::Key_Right);
  for (int i = 0; i < 12; ++i)
    QTest::keyClick(binary, Qt::Key_Right, Qt::ShiftModifier);
  QTest::keyClick(binary, Qt::Key_C, Qt::ControlModifier);
  const QString targetPath = work_.filePath("target.bin");
  const QByteArray target("\x01\x02\x03\x04", 4);
  {
    QFile f(targetPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(target);
  }
  auto *other = qobject_cast<BinaryEdit *>(window_->openFile(Path(targetPath), 0));
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(focus(other));
  QTest::keyClick(other, Qt::Key_Right);
  QTest::keyClick(other, Qt::Key_Right);
  ASSERT_EQ(other->cursor(), 1u);
  QTimer::singleShot(0, [] {
    auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    auto *combo = dialog ? dialog->findChild<QComboBox *>("combo1") : nullptr;
    if (!combo)
      return;
    combo->setCurrentIndex(combo->findText("application/octet-stream"));
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
      if (b->text() == "OK")
        b->click();
  });
  QTest::keyClick(other, Qt::Key_V, Qt::ControlModifier);
  ASSERT_TRUE(other->save());
  QByteArray expected = target;
  expected.insert(1, original.mid(5, 12));
  EXPECT_EQ(fileBytes(targetPath), expected);
}

// A selection that reaches the end of a binary editor's data takes the last
// byte, while the caret stays on that byte and the data keeps its size:
// Edit > Select All and Ctrl+A select every byte (Edit > Copy gives the file,
// as cmp and od read it), Shift+End on the last line and Ctrl+Shift+End
// select through the end, and Shift+Right on the last byte of a file that
// keeps its size (Ctrl+E) selects it, as does a Shift+click below its data.
// Shift+End on an earlier line selects through that line's last byte, the
// caret on it; Shift+Left and Shift+Home from there give bytes back.
// The selection's fill covers the last selected byte's cell and no more.
TEST_F(FileTypesWindow, ASelectionToTheEndOfTheBinaryEditorTakesTheLastByte)
{
  window_->show();
  window_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
  enum How { MenuSelectAll, CtrlA, ShiftEnd, CtrlShiftEnd, ShiftRightFixed, ShiftClickBelowFixed, Keys };
  using Key = std::pair<Qt::Key, Qt::KeyboardModifiers>;
  const Key shiftEnd{Qt::Key_End, Qt::ShiftModifier}, shiftHome{Qt::Key_Home, Qt::ShiftModifier},
    shiftLeft{Qt::Key_Left, Qt::ShiftModifier}, shiftDown{Qt::Key_Down, Qt::ShiftModifier},
    shiftUp{Qt::Key_Up, Qt::ShiftModifier};
  const struct
  {
    const char *what;
    int size;
    How how;
    int from; // the first selected byte; -1: the start of the last line
    int presses;
    int to = -1;    // after the last selected byte; -1: the end of the data
    int caret = -1; // where the caret ends; -1: on the last selected byte
    std::vector<Key> keys = {};
    int start = -1; // where the caret starts; -1: on the first selected byte
  } cases[] = {
    {"Shift+End on the first line", 48, ShiftEnd, 3, 1, 16},
    {"Shift+End on a middle line, from its start", 48, ShiftEnd, 16, 1, 32},
    {"Shift+End twice on a middle line", 37, ShiftEnd, 21, 2, 32},
    {"Shift+End on the line before a partial last line", 37, ShiftEnd, 30, 1, 32},
    {"Shift+End then Shift+Left", 48, Keys, 3, 1, 15, 15, {shiftEnd, shiftLeft}},
    {"Shift+End then Shift+Left twice", 48, Keys, 3, 1, 14, 14, {shiftEnd, shiftLeft, shiftLeft}},
    {"Shift+Down, Shift+End, Shift+Home", 48, Keys, 5, 1, 16, 16, {shiftDown, shiftEnd, shiftHome}},
    {"Shift+End, Shift+Down", 48, Keys, 5, 1, 32, 31, {shiftEnd, shiftDown}},
    {"Shift+End, Shift+Down, Shift+Up", 48, Keys, 5, 1, 16, 15, {shiftEnd, shiftDown, shiftUp}},
    {"Shift+Home back over a Shift+End", 48, Keys, 0, 1, 5, 0, {shiftEnd, shiftHome}, 5},
    {"Edit > Select All, a partial last line", 37, MenuSelectAll, 0, 1},
    {"Edit > Select All, a full last line", 48, MenuSelectAll, 0, 1},
    {"Ctrl+A", 37, CtrlA, 0, 1},
    {"Edit > Select All, one byte", 1, MenuSelectAll, 0, 1},
    {"Ctrl+A, one byte", 1, CtrlA, 0, 1},
    {"Shift+End on a partial last line", 37, ShiftEnd, -1, 1},
    {"Shift+End on a full last line", 48, ShiftEnd, -1, 1},
    {"Shift+End from the middle of the last line", 48, ShiftEnd, 41, 1},
    {"Ctrl+Shift+End", 37, CtrlShiftEnd, 5, 1},
    {"Ctrl+Shift+End twice, one byte", 1, CtrlShiftEnd, 0, 2},
    {"Shift+Right onto and over the last byte", 37, ShiftRightFixed, 34, 3},
    {"Shift+Right pressed beyond the end", 48, ShiftRightFixed, 45, 6},
    {"Shift+click below the data", 37, ShiftClickBelowFixed, 20, 1},
  };
  int n = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    QByteArray original;
    for (int i = 0; i < c.size; ++i)
      original.append(char((i * 53 + 0x2b) & 0xff));
    original[c.size - 1] = char(0xa7);
    const QString path = work_.filePath(QStringLiteral("end%1.bin").arg(++n));
    {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(original);
    }
    auto *binary = qobject_cast<BinaryEdit *>(window_->openFile(Path(path), 0));
    ASSERT_NE(binary, nullptr);
    window_->focusEdit(binary);
    binary->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([binary] { return binary->hasFocus(); }, 30000));
    // Laid out in the window: every line of the data in sight.
    ASSERT_TRUE(QTest::qWaitFor(
      [binary] { return binary->height() >= 8 * QFontMetrics(binary->font()).height(); }, 30000))
      << binary->height();
    if (c.how == ShiftRightFixed || c.how == ShiftClickBelowFixed) {
      QTest::keyClick(binary, Qt::Key_E, Qt::ControlModifier);
      auto *extend = binary->findChild<QAction *>("edit-toggle-extend-file");
      ASSERT_NE(extend, nullptr);
      ASSERT_FALSE(extend->isChecked());
    }
    const int from = c.from < 0 ? (c.size - 1) / 16 * 16 : c.from;
    const int start = c.start < 0 ? from : c.start;
    QTest::keyClick(binary, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < start; ++i)
      QTest::keyClick(binary, Qt::Key_Right), QTest::keyClick(binary, Qt::Key_Right);
    ASSERT_EQ(binary->cursor(), unsigned(start));
    for (int i = 0; i < c.presses; ++i) {
      switch (c.how) {
      case MenuSelectAll: {
        window_->updateGUI();
        QAction *all = mainCommand("EditSelectAll");
        ASSERT_NE(all, nullptr);
        ASSERT_TRUE(all->isEnabled());
        all->trigger();
        break;
      }
      case CtrlA:
        QTest::keyClick(binary, Qt::Key_A, Qt::ControlModifier);
        break;
      case ShiftEnd:
        QTest::keyClick(binary, Qt::Key_End, Qt::ShiftModifier);
        break;
      case CtrlShiftEnd:
        QTest::keyClick(binary, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        break;
      case ShiftRightFixed:
        QTest::keyClick(binary, Qt::Key_Right, Qt::ShiftModifier);
        break;
      case ShiftClickBelowFixed: {
        // On the sixth byte's digits, five lines below the last line.
        const QFontMetrics m(binary->font());
        const int cw = m.horizontalAdvance(QLatin1Char(' '));
        QTest::mouseClick(binary, Qt::LeftButton, Qt::ShiftModifier,
                          QPoint(8 * cw + 15 + 20 + 5 * 3 * cw + cw / 2, (c.size / 16 + 5) * m.height() + m.height() / 2));
        break;
      }
      case Keys:
        for (const Key &key : c.keys)
          QTest::keyClick(binary, key.first, key.second);
        break;
      }
    }
    // The caret stands on the last selected byte (or where the keys left
    // it); nothing grew.
    const int to = c.to < 0 ? c.size : c.to;
    const int caret = c.caret < 0 ? to - 1 : c.caret;
    EXPECT_EQ(binary->cursor(), unsigned(caret));
    EXPECT_EQ(binary->selectionStart(), unsigned(from));
    EXPECT_EQ(binary->selectionEnd(), unsigned(to));
    EXPECT_EQ(binary->model()->size(), unsigned(c.size));
    EXPECT_EQ(statusText(window_, "caret-position-label"), QString::asprintf("At %08X", caret));
    window_->updateGUI();
    QAction *undo = mainCommand("EditUndo");
    ASSERT_NE(undo, nullptr);
    EXPECT_FALSE(undo->isEnabled());

    // Edit > Copy: od's dump of the selected bytes of the file, and the
    // same bytes.
    QApplication::clipboard()->setText("before");
    QAction *copyCommand = mainCommand("EditCopy");
    ASSERT_NE(copyCommand, nullptr);
    window_->updateGUI();
    ASSERT_TRUE(copyCommand->isEnabled());
    copyCommand->trigger();
    const QMimeData *data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), odHex(path, from, to - from));
    const QString copied = work_.filePath(QStringLiteral("copied%1.bin").arg(n));
    {
      QFile f(copied);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(data->data("application/octet-stream"));
    }
    EXPECT_EQ(toolOutput("od", {"-An", "-v", "-tx1", copied}),
              toolOutput("od", {"-An", "-v", "-tx1", "-j", QString::number(from), "-N", QString::number(to - from), path}));
    if (from == 0 && to == c.size) {
      EXPECT_EQ(QProcess::execute("cmp", {copied, path}), 0);
    }

    // The fill behind the selected bytes: on the blank after the last
    // byte's digits, and not on the byte before the first selected one.
    const QFontMetrics m(binary->font());
    const int cw = m.horizontalAdvance(QLatin1Char(' ')), lh = m.height();
    const int hexX = 8 * cw + 15 + 20;
    ASSERT_EQ(binary->topOffset(), 0u) << binary->width() << "x" << binary->height();
    const auto blankAfter = [&](int offset) {
      return QPoint(hexX + offset % 16 * 3 * cw + 2 * cw + cw / 4, offset / 16 * lh + lh / 2);
    };
    const QImage shot = binary->grab().toImage();
    if (n == 1)
      shot.save(screensDirectory() + "/binary-select-all.png");
    const QColor fill = binary->palette().color(QPalette::Midlight);
    ASSERT_NE(fill.rgb(), QColor(Qt::white).rgb());
    EXPECT_EQ(QColor(shot.pixel(blankAfter(to - 1))).name(), fill.name());
    EXPECT_EQ(QColor(shot.pixel(blankAfter(from))).name(), fill.name());
    if (from > 0) {
      EXPECT_EQ(QColor(shot.pixel(blankAfter(from - 1))).name(), QColor(Qt::white).name());
    }
    if (to < c.size) {
      EXPECT_EQ(QColor(shot.pixel(blankAfter(to))).name(), QColor(Qt::white).name());
    }

    // The file is as it was.
    EXPECT_EQ(fileBytes(path), original);
    binary->setModified(false);
    binary->close();
  }
}
