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
#include "TolmCodeEdit.h"
#include "Path.h"
#include "SymbolicDebuggerInterface.h"

#include <QApplication>
#include <QFile>
#include <QMenu>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Builds complete main windows from the installed GUI description and checks which debugger and
// project explorer each one is wired to. Both tests use the same frame: the user directory becomes
// a temporary one, the settings are defined without being saved, and each message box is answered
// Ok and its text kept. Windows are made and deleted inside that frame, before the settings go and
// the old directory is put back. The list of box texts must still be empty at the end, so a
// command that raised a box would fail the test even if the state stayed idle.
TEST(GCCSarnelWindow, TheHostProjectSystemAndAStubDebuggerThatStaysIdle)
{
  testApplication();
  QTemporaryDir root;
  const QString before = EnvironmentSettings::rootUserDirectory();
  EnvironmentSettings::setRootUserDirectory(root.path());
  std::unique_ptr<SystemMacros> macros;
  // Made only when no instance is there yet; otherwise the pointer stays empty and the test
  // destroys nothing it did not create.
  if (!SystemMacros::instance())
    macros = std::make_unique<SystemMacros>();
  auto settings = std::make_unique<EnvironmentSettings>(new NoSaving);
  settings->setSaveEnabled(false);
  settings->defineSettings();
  QStringList boxes;
  // The lambda holds a reference to the local list, so the answerer has to be cleared again before
  // the list goes out of scope.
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
    // The cast checks the dynamic type of the global instance; the comparison with the window's
    // own pointer then shows that there is one project system, not two.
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
    // A second call must hand back the same object, so callers may compare or keep the pointer
    // while the window lives.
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
    // Deleted by hand inside the block, because the check that follows needs the window, its
    // explorer and the project system gone while the settings still exist.
    delete window;
  }
  EXPECT_EQ(ProjectSystem::instance(), nullptr);
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
  TolmMessageBox::setAnswerer({});
  settings.reset();
  EnvironmentSettings::setRootUserDirectory(before);
}

// The host window as sarnel makes it: the explorer is the plain one, with
// no target commands, and the stub is the debugger the editor and the
// debug commands see, so the editor offers breakpoint editing and every
// debug command leaves the IDE idle.  The ARM window made the same way has
// no debugger until a session starts.
TEST(GCCSarnelWindow, TheStubIsTheIDEsDebuggerAndTheExplorerIsThePlainOne)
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
  const QString source = root.filePath("hello.c");
  {
    // The inner block closes the file, which flushes it to disk before an editor reads it.
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#include <stdio.h>\nint main(void)\n{\n  puts(\"host\");\n  return 0;\n}\n");
  }
  GUIBuilder builder;
  ASSERT_TRUE(builder.load(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml")));
  const struct
  {
    bool host;
    const char *explorerClass;
    bool editBreakpoint;
  } rows[] = {{true, "ProjectWindow", true}, {false, "SarnelProjectWindow", false}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.host ? "host" : "ARM");
    TolmWindow *window = row.host ? new GCCSarnelWindow(&builder, QString()) : new TolmWindow(&builder, QString());
    createDockWindows(window);
    window->loadGUIConfiguration();
    window->makeConnections();
    window->show();
    auto *explorer = window->findChild<ProjectWindow *>();
    ASSERT_NE(explorer, nullptr);
    // The search for a ProjectWindow also finds classes derived from it, so only the class name
    // tells the plain explorer from the ARM one.
    EXPECT_STREQ(explorer->metaObject()->className(), row.explorerClass);
    EXPECT_EQ(explorer->objectName(), QStringLiteral("$ide_project_explorer"));
    EXPECT_EQ(explorer->windowTitle().remove('&'), QStringLiteral("Project Explorer"));
    if (row.host) {
      auto *host = static_cast<GCCSarnelWindow *>(window);
      // Converted to the interface first, so that both sides of the comparison are pointers to the
      // same base.
      EXPECT_EQ(window->currentDebugger(), static_cast<SymbolicDebuggerInterface *>(host->activeDebugger()));
    } else {
      EXPECT_EQ(window->currentDebugger(), nullptr);
    }
    TolmCodeEdit *edit = window->openTextFile(Path(source));
    ASSERT_NE(edit, nullptr);
    edit->document()->setCaret(3, 2);
    {
      // The caller owns the menu; the block deletes it before the window goes.
      std::unique_ptr<QMenu> menu(edit->contextMenu(QPoint()));
      QStringList texts;
      for (QAction *a : menu->actions())
        texts << a->text();
      EXPECT_EQ(texts.contains("Edit Breakpoint..."), row.editBreakpoint) << texts.join('|').toStdString();
    }
    if (row.host) {
      // Every debug command is taken and nothing leaves the idle state.
      for (const char *name : {"Debug.Go", "Debug.StepInto", "Debug.StepOver", "Debug.Break", "Debug.Stop",
                               "Debug.Restart", "Debug.RunToMain"}) {
        if (auto *action = qobject_cast<QAction *>(GUIBuilder::findObject(QLatin1String(name))))
          action->trigger();
        // Lets work queued by the command run, so that a late change of state would be seen too.
        QApplication::processEvents();
        EXPECT_EQ(window->state(), TolmWindow::Idle) << name;
      }
      EXPECT_EQ(window->dataTip(source, 4, QStringLiteral("main")), QString());
    }
    delete window;
    QApplication::processEvents();
  }
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
  TolmMessageBox::setAnswerer({});
  settings.reset();
  EnvironmentSettings::setRootUserDirectory(before);
}
