#pragma once
// The test application of the property windows and a fixture with the real
// project system on a copy of the example solution, with environment
// settings of their own in a temporary user directory.

#include "ARMProjectSystem.h"
#include "ARMSarnelEnvironmentSettings.h"
#include "EnvironmentPropertyValue.h"
#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "SystemMacros.h"

#include "GuiTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

class NeverSave : public EnvironmentSettings::SaveScheduler
{
public:
  void start(int, std::function<void()>) override {}
};

// The example solution opened by the ARM project system.
class HelloSolution : public ::testing::Test
{
protected:
  void SetUp() override
  {
    testApplication();
    ASSERT_TRUE(directory.isValid());
    EnvironmentSettings::setRootUserDirectory(directory.path() + "/user");
    settings = std::make_unique<ARMSarnelEnvironmentSettings>(new NeverSave);
    settings->setSaveEnabled(false);
    settings->defineSettings();
    defineTolmMacros(QStringLiteral(MORVALEN_INSTALL_TREE));
    solutionDirectory = directory.path() + "/hello";
    ASSERT_EQ(QProcess::execute("cp", {"-r", QStringLiteral(MORVALEN_SAMPLES "/hello"), solutionDirectory}), 0);
    solutionFile = solutionDirectory + "/hello.kqp";
    system = std::make_unique<ARMProjectSystem>(QString(), QStringList{QString()}, false);
    system->openSolution(solutionFile, nullptr, nullptr, nullptr);
    ASSERT_NE(system->solution(), nullptr);
    project = ProjectSystem::findProject(system->solution(), QStringLiteral("hello"));
    ASSERT_NE(project, nullptr);
  }
  void TearDown() override
  {
    system.reset();
    settings.reset();
    EnvironmentSettings::setRootUserDirectory(QString());
  }
  ProjectElement *child(ProjectElement *node, const QString &name)
  {
    return system->findNode(node, name);
  }
  EnvironmentPropertyValue *option(const char *key) { return settings->option(QString::fromLatin1(key)); }

  QTemporaryDir directory;
  std::unique_ptr<ARMSarnelEnvironmentSettings> settings;
  std::unique_ptr<ARMProjectSystem> system;
  QString solutionDirectory, solutionFile;
  ProjectElement *project = nullptr;
};
