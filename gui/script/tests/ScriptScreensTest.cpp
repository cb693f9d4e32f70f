// Pictures of the script console window with both consoles in use.

#include "FSConsole.h"
#include "JavaScriptConsole.h"
#include "ScriptTestApplication.h"
#include "ScriptWindow.h"

#include <QMainWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void typeLine(QWidget *w, const QString &line) {
  QTest::keyClicks(w, line);
  QTest::keyClick(w, Qt::Key_Return);
}

void save(QWidget &w, const QString &name) {
  w.show();
  QApplication::processEvents();
  const QImage image = w.grab().toImage();
  ASSERT_FALSE(image.isNull());
  ASSERT_TRUE(image.save(scriptScreensDirectory() + "/" + name + ".png"));
}

TEST(ScriptScreens, ScriptConsoleWindow) {
  scriptTestApplication();
  QMainWindow main;
  auto *window = new ScriptWindow("&Script Console", "ScriptWindow", &main, "$ide_script_console_window");
  main.setCentralWidget(new QWidget);
  main.addDockWidget(Qt::BottomDockWidgetArea, window);
  auto *forth = new FSConsole;
  window->addPage(forth, "Forth");
  main.resize(720, 300);
  JavaScriptConsole *js = window->javaScriptConsole();
  for (const char *line : {"var clock = 168000000", "clock / 1000000 + ' MHz'", "(0x20000000).toString(16)",
                           "undefinedThing.call()", "Math.sqrt(2)"})
    typeLine(js, line);
  QTest::keyClicks(js, "clock >> 3");
  js->setFocus();
  save(main, "script-console-window");

  window->raiseWidget(1);
  for (const char *line : {"1 2 + .", ": SQ DUP *", ";", "12 SQ .", "FOO", "255 2 * ."})
    typeLine(forth, line);
  QTest::keyClicks(forth, "WOR");
  save(main, "forth-console-window");
}

} // namespace
