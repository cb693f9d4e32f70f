/*
 * Imports small foreign project files with the dialogs answered by code and checks what reaches
 * the resulting solution. The fixture writes a template file and a project into a temporary
 * directory and creates the project system over them. Each import asks for a template, then for
 * the properties that the template leaves open; the dialog runner stands in for the user in both.
 * The result is judged by opening the solution again and reading the property from it, not by the
 * dialog's state.
 */
#include "ARMProjectSystem.h"
#include "GuiTestSupport.h"
#include "ProjectElement.h"
#include "ProjectImportDialogs.h"
#include "PropertyClass.h"
#include "SystemMacros.h"
#include "TolmMessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Creates the missing directories first, as the "p" directory does not exist at the start. The
// helper returns void because ASSERT_TRUE leaves the function with a plain return.
void writeFile(const QString &path, const QByteArray &text)
{
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

struct ImportDialogsTest : ::testing::Test
{
  void SetUp() override
  {
    testApplication();
    ASSERT_TRUE(tmp.isValid());
    // The first template has two properties marked choose="Yes"; these become the two rows of the
    // properties dialog, with arm_fpu_type as row 0. The core type is fixed and is not offered.
    writeFile(tmp.filePath("templates.xml"),
              "<projects>\n"
              "  <project template_name=\"Cortex_M_Executable\" type=\"Executable\">\n"
              "    <property name=\"arm_core_type\" value=\"Cortex-M3\"/>\n"
              "    <property name=\"arm_fpu_type\" choose=\"Yes\"/>\n"
              "    <property name=\"arm_endian\" value=\"Little\" choose=\"Yes\"/>\n"
              "    <configuration name=\"Debug\"/>\n"
              "  </project>\n"
              "  <project template_name=\"Cortex_M_Library\" type=\"Library\"/>\n"
              "  <project template_name=\"Cortex_M_LIB_Executable\" type=\"Executable\"/>\n"
              "</projects>\n");
    writeFile(tmp.filePath("p/blink.uvprojx"),
              "<Project><Targets><Target><TargetName>Debug</TargetName><TargetOption><TargetCommonOption>"
              "<Device>LPC1768</Device></TargetCommonOption></TargetOption></Target></Targets></Project>");
    system.reset(new ARMProjectSystem(tmp.filePath("templates.xml"), {QString()}, false));
    // Records the title of each message box and answers OK, so a report can be counted and does
    // not block the test.
    previous = TolmMessageBox::setAnswerer([this](TolmMessageBox &box) {
      boxes << box.windowTitle();
      return int(TolmDialog::Ok);
    });
  }
  void TearDown() override
  {
    // The runner refers to locals of the test body, which are gone by now, so it must be removed
    // before another test can use it.
    DialogProjectImportInterface::setDialogRunner(nullptr);
    TolmMessageBox::setAnswerer(previous);
  }

  // Imports, opens the solution that was written and returns the value set on the project itself.
  // A null string means that no such value is set; a missing project gives a text instead, so it
  // cannot pass for null.
  QString fpuAfterImport()
  {
    const QString solution = runImportProjectCommand(nullptr, *system, QString(),
                                                     [this] { return tmp.filePath("p/blink.uvprojx"); });
    EXPECT_FALSE(solution.isEmpty());
    system->openSolution(solution, nullptr, nullptr, nullptr);
    ProjectElement *project = ProjectSystem::findProject(system->solution(), "blink");
    const QString value = project ? ProjectSystem::localPropertyValue(project, system->propertyClass("arm_fpu_type"), "Common")
                                  : QString("(no project)");
    system->closeSolution();
    return value;
  }

  // Declared before the project system, so the directory is removed only after the system has
  // gone.
  QTemporaryDir tmp;
  std::unique_ptr<ARMProjectSystem> system;
  QStringList boxes;
  TolmMessageBox::Answerer previous;
};

// The chooser offers the templates without LIB; the properties dialog
// edits the new project; Cancel puts the rows back, OK keeps them.
TEST_F(ImportDialogsTest, ChooserAndPropertiesDialog)
{
  QStringList offered;
  bool pictured = false;
  bool acceptProperties = false;
  // Called for each dialog in place of showing it; true stands for OK and false for Cancel.
  DialogProjectImportInterface::setDialogRunner([&](TolmDialog &d) {
    if (auto *chooser = dynamic_cast<ProjectTemplateChooserDialog *>(&d)) {
      EXPECT_EQ(chooser->windowTitle(), "Select project template for device LPC1768");
      for (int i = 0; i < chooser->templateList()->count(); ++i)
        offered << chooser->templateList()->item(i)->text();
      // The second import appends the same names again, but indexOf finds the first occurrence, so
      // the row is 0 both times.
      chooser->templateList()->setCurrentRow(int(offered.indexOf("Cortex_M_Executable")));
      return true;
    }
    // The cast to a reference throws for a dialog of another kind, so an unexpected one cannot go
    // unnoticed.
    auto &dialog = dynamic_cast<ImportProjectDialog &>(d);
    EXPECT_EQ(dialog.objectName(), "ImportProjectPropertiesDialog");
    EXPECT_EQ(dialog.windowTitle(), "Import Project Properties Dialog");
    EXPECT_EQ(dialog.propertyList()->topLevelItemCount(), 2);
    // The edit is made on both runs, so only the answer to the dialog can make the difference
    // between them.
    dialog.editRow(0, "FPv4-SP-D16");
    if (!pictured) {
      dialog.show();
      EXPECT_TRUE(dialog.grab().save(screensDirectory() + "/import_project_properties.png"));
      pictured = true;
    }
    if (acceptProperties)
      return true;
    // The dialog is not really run, so the test calls reject itself to have the edited row put
    // back.
    dialog.reject();
    return false;
  });
  EXPECT_TRUE(fpuAfterImport().isNull());
  EXPECT_EQ(offered, (QStringList{"Cortex_M_Executable", "Cortex_M_Library"}));
  acceptProperties = true;
  // Removes the solution of the first import, so the second one starts without it.
  QFile::remove(tmp.filePath("p/blink.kqp"));
  EXPECT_EQ(fpuAfterImport(), "FPv4-SP-D16");
}

// A malformed file is reported and gives no solution.
TEST_F(ImportDialogsTest, MalformedFileIsReported)
{
  // The configuration element is never closed, so the text is not well-formed XML.
  writeFile(tmp.filePath("bad.ewp"), "<project><configuration></project>");
  EXPECT_TRUE(runImportProjectCommand(nullptr, *system, QString(), [this] { return tmp.filePath("bad.ewp"); }).isEmpty());
  EXPECT_EQ(boxes.size(), 1);
}

} // namespace
