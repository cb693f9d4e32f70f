// The build-configurations dialog on a copy of the example solution:
// rename, delete and inheritance end up in the saved solution file, which
// xmllint reads and the project system opens again with the same
// configurations.

#include "ARMProjectSystem.h"
#include "ConfigurationEditor.h"
#include "GuiTestSupport.h"
#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "ProjectWindow.h"
#include "TolmDialog.h"
#include "TolmListView.h"
#include "TolmMessageBox.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString readFile(const QString &path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(ConfigurationEditorTest, RenameDeleteAndInheritAreSavedInTheSolution)
{
  testApplication();
  QTemporaryDir directory;
  ASSERT_EQ(QProcess::execute("cp", {"-r", QStringLiteral(MORVALEN_SAMPLES "/hello"), directory.path()}), 0);
  const QString file = directory.path() + "/hello/hello.kqp";
  auto system = std::make_unique<ARMProjectSystem>(QString(), QStringList{QString()}, false);
  auto explorer = std::make_unique<ProjectWindow>();
  QString path = file;
  ASSERT_TRUE(explorer->openSolutionFile(path));
  ProjectElement *solution = system->solution();

  ConfigurationEditor editor(nullptr, solution);
  EXPECT_EQ(editor.publicConfigurations(), (QStringList{"Debug", "DebugIO", "Release"}));
  EXPECT_TRUE(editor.privateConfigurations().isEmpty());
  QStringList texts;
  int answer = TolmDialog::Ok;
  TolmMessageBox::Answerer previous = TolmMessageBox::setAnswerer([&](TolmMessageBox &box) {
    texts << box.text();
    return answer;
  });
  // Clashes are refused.
  EXPECT_FALSE(editor.createConfiguration("Common", false));
  EXPECT_FALSE(editor.renameConfiguration("Release", "Debug"));
  EXPECT_EQ(texts, (QStringList{"The configuration 'Common' already exists in solution hello",
                                "The configuration 'Debug' already exists in solution hello"}));
  EXPECT_TRUE(editor.renameConfiguration("Release", "Ship"));
  EXPECT_TRUE(editor.createConfiguration("  Flash   Base ", true));
  EXPECT_EQ(editor.privateConfigurations(), (QStringList{"Flash Base"}));
  editor.setInherited("Debug", "Flash Base", true);
  editor.setInherited("Ship", "Flash Base", true);
  editor.setInherited("Ship", "Flash Base", false);
  // Deleting asks; Cancel keeps it.
  answer = TolmDialog::Cancel;
  EXPECT_FALSE(editor.removeConfiguration("DebugIO"));
  answer = TolmDialog::Ok;
  EXPECT_TRUE(editor.removeConfiguration("DebugIO"));
  EXPECT_EQ(texts.last(), "Are you sure you wish to delete the public configuration 'DebugIO'?");
  TolmMessageBox::setAnswerer(previous);
  EXPECT_EQ(editor.publicConfigurations(), (QStringList{"Debug", "Ship"}));
  editor.configurationList()->expandAll();
  editor.resize(360, 420);
  editor.show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(editor.grab().save(screensDirectory() + "/build_configurations.png"));
  editor.accept();

  ASSERT_TRUE(explorer->save());
  EXPECT_EQ(QProcess::execute("xmllint", {"--noout", file}), 0);
  const QString text = readFile(file);
  EXPECT_FALSE(text.contains("DebugIO")) << text.toStdString();
  EXPECT_FALSE(text.contains("\"Release\"")) << text.toStdString();
  EXPECT_TRUE(text.contains("Name=\"Ship\"")) << text.toStdString();
  // Read back by the project system, the same configurations.
  explorer->closeSolution();
  path = file;
  ASSERT_TRUE(explorer->openSolutionFile(path));
  solution = system->solution();
  EXPECT_NE(ProjectSystem::configurationNode(solution, "Ship"), nullptr);
  EXPECT_EQ(ProjectSystem::configurationNode(solution, "DebugIO"), nullptr);
  ProjectElement *base = ProjectSystem::configurationNode(solution, "Flash Base");
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(ProjectSystem::attribute(base, "hidden"), "Yes");
  EXPECT_EQ(ProjectSystem::inheritedConfigurations(solution, "Debug"), (QStringList{"Flash Base"}));
  EXPECT_TRUE(ProjectSystem::inheritedConfigurations(solution, "Ship").isEmpty());
  // The project's own "DebugIO" settings went with the configuration.
  ProjectElement *project = ProjectSystem::findProject(solution, "hello");
  EXPECT_EQ(ProjectSystem::configurationNode(project, "DebugIO"), nullptr);
  explorer.reset();
}

} // namespace
