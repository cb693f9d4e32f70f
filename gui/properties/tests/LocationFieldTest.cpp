// The path field of the file and folder property editor on the example
// solution: how a project property's path is shown (below a replace macro's
// folder or the project's directory as "$(Macro)/rest"), how it reads back,
// and completion while the user types, against `ls`.

#include "PropertiesTestSupport.h"

#include "FileSystemLocationEditor.h"
#include "FileSystemLocationSelectorComboBox.h"
#include "ProjectPropertyValue.h"
#include "PropertyClass.h"
#include "SimplePropertyValue.h"
#include "TolmLineEdit.h"
#include "TolmListBox.h"

#include "DisclosurePanel.h"
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QTest>

namespace {

class LocationField : public HelloSolution
{
protected:
  void SetUp() override
  {
    if (!SystemMacros::instance())
      macros = std::make_unique<SystemMacros>();
    HelloSolution::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    fileClass = system->propertyClass(QStringLiteral("build_output_file_name"));
    dirClass = system->propertyClass(QStringLiteral("build_output_directory"));
    ASSERT_NE(fileClass, nullptr);
    ASSERT_NE(dirClass, nullptr);
    ASSERT_EQ(fileClass->type(), PropertyClass::FileName);
    ASSERT_EQ(dirClass->type(), PropertyClass::DirPath);
  }
  void TearDown() override
  {
    HelloSolution::TearDown();
    macros.reset();
  }
  std::unique_ptr<SystemMacros> macros;
  const PropertyClass *fileClass = nullptr;
  const PropertyClass *dirClass = nullptr;
};

QStringList rows(const TolmListBox *list)
{
  QStringList texts;
  for (int i = 0; i < list->count(); ++i)
    texts << list->item(i)->text();
  return texts;
}

// `ls -1dp` (directories marked with "/") of a shell pattern in a directory.
QStringList lsListing(const QString &directory, const QString &pattern, const QString &options)
{
  QProcess sh;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LC_ALL", "C");
  sh.setProcessEnvironment(env);
  sh.start("/bin/sh", {"-c", QString("cd '%1' && ls %2 -- %3 2>/dev/null").arg(directory, options, pattern)});
  EXPECT_TRUE(sh.waitForFinished(30000));
  QStringList names = QString::fromUtf8(sh.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  for (QString &name : names)
    name = directory + '/' + name;
  return names;
}

} // namespace

TEST_F(LocationField, ProjectPathsAreShownBelowTheirMacroAndReadBackAbsolute)
{
  // The project's directory is the solution's folder; the installation's is
  // the tree the tests run from.
  ASSERT_EQ(system->expandMacros(project, "$(ProjectDir)", "Debug"), solutionDirectory);
  const QString tolm = QDir(QStringLiteral(MORVALEN_INSTALL_TREE)).absolutePath();
  ASSERT_EQ(system->expandMacros(project, "$(TolmDir)", "Debug"), tolm);

  ProjectPropertyValue value(fileClass, QStringLiteral("Debug"), project);
  FileSystemLocationSelectorComboBox field(&value);
  EXPECT_EQ(field.mode(), int(FileSelectorComboBox::Files));
  struct Case {
    QString given;
    QString shown;
    QString readBack;
  } cases[] = {
      {solutionDirectory + "/src/main.c", "$(ProjectDir)/src/main.c", solutionDirectory + "/src/main.c"},
      {solutionDirectory + "/main.c", "$(ProjectDir)/main.c", solutionDirectory + "/main.c"},
      {solutionDirectory + "/a/b/../c/./x.s", "$(ProjectDir)/a/c/x.s", solutionDirectory + "/a/c/x.s"},
      {tolm + "/bin/tolm.xml", "$(TolmDir)/bin/tolm.xml", tolm + "/bin/tolm.xml"},
      {"/usr/lib/arm-none-eabi/include/stdio.h", "/usr/lib/arm-none-eabi/include/stdio.h",
       "/usr/lib/arm-none-eabi/include/stdio.h"},
      {"/usr//lib/./arm-none-eabi/include/stdio.h", "/usr/lib/arm-none-eabi/include/stdio.h",
       "/usr/lib/arm-none-eabi/include/stdio.h"},
      {directory.path() + "/elsewhere.c", directory.path() + "/elsewhere.c", directory.path() + "/elsewhere.c"},
      // A text with a macro reference stays as it is and expands on reading.
      {"$(ProjectDir)/lib/x.a", "$(ProjectDir)/lib/x.a", solutionDirectory + "/lib/x.a"},
      {"$(TolmDir)/../x", "$(TolmDir)/../x", tolm + "/../x"},
      // A relative text is not resolved against the program's directory.
      {"src/main.c", "src/main.c", "src/main.c"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.given.toStdString());
    field.setText(c.given);
    EXPECT_EQ(field.lineEdit()->text(), c.shown);
    EXPECT_EQ(field.fieldText(), c.shown);
    EXPECT_EQ(field.text(), c.readBack);
    EXPECT_FALSE(field.popupList()->isVisible());
  }

  // The macros of the option come first, in their order, and the project's
  // own macros count: a project macro for its src folder takes the file
  // before ProjectDir does; TolmDir left out of the option no longer fits.
  system->setLocalValue(project, "macros", "Common", "SourceTop=" + solutionDirectory + "/src");
  EnvironmentPropertyValue *replace = option("Environment/Project Explorer/Filename Replace Macros");
  ASSERT_NE(replace, nullptr);
  replace->setPropertyValue("SourceTop;TolmDir");
  field.setText(solutionDirectory + "/src/drivers/uart.c");
  EXPECT_EQ(field.lineEdit()->text(), "$(SourceTop)/drivers/uart.c");
  EXPECT_EQ(field.text(), solutionDirectory + "/src/drivers/uart.c");
  field.setText(solutionDirectory + "/include/board.h");
  EXPECT_EQ(field.lineEdit()->text(), "$(ProjectDir)/include/board.h");
  replace->setPropertyValue("SamplesDir");
  field.setText(tolm + "/bin/tolm.xml");
  EXPECT_EQ(field.lineEdit()->text(), tolm + "/bin/tolm.xml");
  field.setText(solutionDirectory + "/src/drivers/uart.c");
  EXPECT_EQ(field.lineEdit()->text(), "$(ProjectDir)/src/drivers/uart.c");

  // A value that is no project property shows and reads its text unchanged.
  SimplePropertyValue plain(dirClass, QString());
  FileSystemLocationSelectorComboBox folder(&plain);
  EXPECT_EQ(folder.mode(), int(FileSelectorComboBox::Directories));
  folder.setText(solutionDirectory + "/src");
  EXPECT_EQ(folder.lineEdit()->text(), solutionDirectory + "/src");
  folder.lineEdit()->setText("$(ProjectDir)/src");
  EXPECT_EQ(folder.text(), "$(ProjectDir)/src");
}

// The editor shows the stored path below its macro and hands back the text
// as shown, so a project stays relocatable.
TEST_F(LocationField, TheEditorKeepsTheMacroForm)
{
  system->setLocalValue(project, "build_output_file_name", "Debug", solutionDirectory + "/out/hello.elf");
  ProjectPropertyValue value(fileClass, QStringLiteral("Debug"), project);
  ASSERT_EQ(value.valueText(), solutionDirectory + "/out/hello.elf");
  FileSystemLocationEditor editor(&value);
  ASSERT_NE(editor.chooser(), nullptr);
  EXPECT_EQ(editor.chooser()->lineEdit()->text(), "$(ProjectDir)/out/hello.elf");
  EXPECT_GE(editor.chooser()->minimumWidth(), 480);
  EXPECT_EQ(editor.result(true), "$(ProjectDir)/out/hello.elf");
  EXPECT_EQ(system->expandMacros(project, editor.result(true), "Debug"), solutionDirectory + "/out/hello.elf");
  editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
  // The macros panel shows its button without the mouse over it, and the
  // button opens the list of the project's macros.
  auto *macros = editor.findChild<DisclosurePanel *>(QStringLiteral("macros-panel"));
  ASSERT_NE(macros, nullptr);
  QToolButton *open = macros->disclosureWidget()->button();
  EXPECT_TRUE(open->isVisibleTo(&editor));
  // Nothing below the OK and Cancel row: the class has no description.
  ASSERT_TRUE(fileClass->description().isEmpty());
  EXPECT_EQ(editor.findChild<QLabel *>(QStringLiteral("property-editor-description")), nullptr);
  QPushButton *ok = nullptr;
  for (QPushButton *b : editor.findChildren<QPushButton *>())
    if (b->text().remove('&') == QLatin1String("OK"))
      ok = b;
  ASSERT_NE(ok, nullptr);
  const int below = editor.height() - ok->mapTo(&editor, QPoint(0, ok->height())).y();
  EXPECT_LE(below, 2 * ok->fontMetrics().height()) << "a band under the buttons";
  editor.grab().save(screensDirectory() + "/location-field-editor.png");
  QTest::mouseClick(open, Qt::LeftButton);
  auto *list = macros->contentFrame()->findChild<QPlainTextEdit *>();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->isVisibleTo(&editor));
  // The sample solution's project is "hello".
  EXPECT_TRUE(list->toPlainText().contains("$(ProjectName)=hello\n")) << list->toPlainText();
}

// Typing a path: the popup offers what `ls` lists, at most 20 rows high
// (with a scroll bar for the rest), directories only in a folder field, and
// goes away when nothing matches.
TEST_F(LocationField, TypingCompletesTheFolder)
{
  const QString tree = directory.path() + "/tree";
  ASSERT_TRUE(QDir().mkpath(tree + "/src/sub_a"));
  ASSERT_TRUE(QDir().mkpath(tree + "/src/sub_b"));
  for (int i = 0; i < 26; ++i) {
    QFile f(tree + QStringLiteral("/src/module_%1.c").arg(i, 2, 10, QLatin1Char('0')));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  for (const char *name : {"startup.s", "system.h", "Makefile"}) {
    QFile f(tree + "/src/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }

  ProjectPropertyValue fileValue(fileClass, QStringLiteral("Debug"), project);
  ProjectPropertyValue dirValue(dirClass, QStringLiteral("Debug"), project);
  QWidget window;
  auto *files = new FileSystemLocationSelectorComboBox(&fileValue, &window);
  auto *dirs = new FileSystemLocationSelectorComboBox(&dirValue, &window);
  files->setGeometry(10, 10, 480, 26);
  dirs->setGeometry(10, 50, 480, 26);
  window.resize(500, 100);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  struct Case {
    const char *typed;   // after the tree's path
    const char *pattern; // the same for ls, in the tree
    int rows;            // rows the popup is high
  } cases[] = {
      {"/src/m", "src/m*", 20},  {"/src/module_1", "src/module_1*", 10}, {"/src/s", "src/s*", 4},
      {"/src/M", "src/M*", 1},   {"/src/x", "src/x*", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.typed);
    files->lineEdit()->clear();
    QTest::keyClicks(files->lineEdit(), tree + c.typed);
    EXPECT_TRUE(files->isEdited());
    TolmListBox *list = files->popupList();
    EXPECT_EQ(rows(list), lsListing(tree, c.pattern, "-1dp"));
    EXPECT_EQ(list->isVisible(), c.rows > 0);
    if (c.rows > 0) {
      EXPECT_EQ(list->height(), 2 * list->frameWidth() + c.rows * list->sizeHintForRow(0));
      EXPECT_EQ(list->width(), files->width());
      EXPECT_EQ(list->mapToGlobal(QPoint(0, 0)).y(), files->mapToGlobal(QPoint(0, files->height())).y() - 1);
      const bool scrolls = list->count() > 20;
      EXPECT_TRUE(QTest::qWaitFor([&] { return (list->verticalScrollBar()->maximum() > 0) == scrolls; }, 30000));
      // The field keeps the focus while the list is open.
      EXPECT_EQ(window.focusWidget(), files->lineEdit());
    }
  }
  // A folder field offers the folders only.
  QTest::keyClicks(dirs->lineEdit(), tree + "/src/");
  EXPECT_EQ(rows(dirs->popupList()), lsListing(tree, "src/*/", "-1d"));
  EXPECT_EQ(dirs->popupList()->count(), 2);
  // Choosing a row with the keys puts it in the field.
  QTest::keyClick(dirs->lineEdit(), Qt::Key_Down);
  QTest::keyClick(dirs->lineEdit(), Qt::Key_Down);
  QTest::keyClick(dirs->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(dirs->lineEdit()->text(), tree + "/src/sub_b/");
  EXPECT_FALSE(dirs->popupList()->isVisible());
}
