// The host variant's main window: the host's project system, owned with
// the Project Explorer, and a debugger that never leaves the idle state.

#include "EnvironmentSettings.h"
#include "GCCProjectSystem.h"
#include "GCCSarnelWindow.h"
#include "GDBSarnelDebugger.h"
#include "GUIBuilder.h"
#include "IdeTestSupport.h"
#include "ProjectWindow.h"
#include "SystemMacros.h"
#include "TolmMessageBox.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

TEST(GCCSarnelWindow, TheHostProjectSystemAndAStubDebuggerThatStaysIdle)
{
  testApplication();
  QTemporaryDir root;
  const QString before = EnvironmentSettings::rootUserDirectory();
  EnvironmentSettings::setRootUserDirectory(root.path());
  std::unique_ptr<SystemMacros> macros;
  if (!SystemMacros::instance())
    macros = std::make_unique<SystemMacros>();
  auto settings = std::make_unique<EnvironmentSettings>(new NoSaving);
  settings->setSaveEnabled(false);
  settings->defineSettings();
  QStringList boxes;
  TolmMessageBox::setAnswerer([&](TolmMessageBox &box) {
    boxes << box.text();
    return int(TolmDialog::Ok);
  });
  GUIBuilder builder;
  ASSERT_TRUE(builder.load(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml")));
  {
    auto *window = new GCCSarnelWindow(&builder, QString());
    createDockWindows(window);
    window->loadGUIConfiguration();
    window->makeConnections();
    auto *system = dynamic_cast<GCCProjectSystem *>(ProjectSystem::instance());
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system, window->projectSystem());
    // The explorer owns it, so that its rows go before the nodes.
    EXPECT_NE(qobject_cast<ProjectWindow *>(system->QObject::parent()), nullptr);
    EXPECT_TRUE(window->okToStopDebugging());
    EXPECT_EQ(window->frameCount(), 0);
    window->debugStart(nullptr, "Debug", 3);
    window->debugRestartClicked();
    window->stopDebugging();
    EXPECT_EQ(window->state(), TolmWindow::Idle);
    GDBSarnelDebugger *debugger = window->activeDebugger();
    ASSERT_NE(debugger, nullptr);
    EXPECT_EQ(debugger, window->activeDebugger());
    QString program, source;
    EXPECT_EQ(debugger->frameCount(), 0);
    EXPECT_EQ(debugger->lineOfAddress(0x8000, program, source), -1);
    EXPECT_EQ(debugger->hostDisplayLimit(), 256);
    EXPECT_EQ(debugger->hostStringLimit(), 256);
    // Source lines come from the file itself.
    EXPECT_EQ(debugger->hostSourceLine(QStringLiteral(MORVALEN_TEST_DATA "/../../resources/samples/hello/main.c"), 3),
              "#include \"stats.h\"");
    EXPECT_TRUE(debugger->hostSourceLine(root.filePath("absent.c"), 1).isEmpty());
    delete window;
  }
  EXPECT_EQ(ProjectSystem::instance(), nullptr);
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
  TolmMessageBox::setAnswerer({});
  settings.reset();
  EnvironmentSettings::setRootUserDirectory(before);
}
