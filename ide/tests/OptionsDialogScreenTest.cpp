// Tools > Options fits the screen it opens on: on every page the dialog's
// frame and its OK button lie within the screen's available area, on a
// small screen as on a large one.  The screens are the offscreen
// platform's, set by a configuration file for a run of this test program of
// its own (a process's screens are fixed when its application starts).
#include "IdeTestFixture.h"

#include "EnvironmentOptionsDialog.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class OptionsDialogScreen : public IdeTestFixture
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(setUpIde([](TolmMessageBox &) { return int(TolmDialog::Ok); }));
    makeWindow();
  }
  void TearDown() override { tearDownIde(); }
};

QString describe(const QRect &r)
{
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

// On the screen of this process, whatever its size.
TEST_F(OptionsDialogScreen, EveryPageOfToolsOptionsLiesWithinTheScreen)
{
  QScreen *screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QRect area = screen->availableGeometry();
  if (const QByteArray wanted = qgetenv("MORVALEN_OPTIONS_SCREEN"); !wanted.isEmpty()) {
    // The configured screen is the one in use.
    ASSERT_EQ(QStringLiteral("%1x%2").arg(screen->geometry().width()).arg(screen->geometry().height()),
              QString::fromLatin1(wanted));
  }
  QStringList shown, outside;
  QTimer::singleShot(0, qApp, [&] {
    auto *dialog = qobject_cast<EnvironmentOptionsDialog *>(QApplication::activeModalWidget());
    if (!dialog)
      return;
    QStringList names = dialog->pageNames();
    if (dialog->page(QStringLiteral("Color Schemes")))
      names << QStringLiteral("Color Schemes");
    QPushButton *ok = dialog->button(TolmDialog::Ok);
    for (const QString &name : names) {
      dialog->showPage(name);
      QApplication::processEvents();
      QApplication::processEvents();
      shown << name;
      const QRect frame = dialog->frameGeometry();
      if (!area.contains(frame))
        outside << name + ": dialog " + describe(frame);
      if (!ok || !ok->isVisible()) {
        outside << name + ": no OK button shown";
        continue;
      }
      const QRect button(ok->mapToGlobal(QPoint(0, 0)), ok->size());
      if (!area.contains(button) || !dialog->geometry().contains(button))
        outside << name + ": OK " + describe(button);
    }
    dialog->reject();
  });
  command("ToolOptions")->trigger();
  EXPECT_TRUE(shown.contains("Environment")) << shown.join(", ").toStdString();
  EXPECT_TRUE(shown.contains("Text Editor")) << shown.join(", ").toStdString();
  EXPECT_TRUE(shown.contains("Color Schemes")) << shown.join(", ").toStdString();
  EXPECT_TRUE(outside.isEmpty()) << "screen " << describe(area).toStdString() << "\n  "
                                 << outside.join("\n  ").toStdString();
}

// The same on a 1400x900 and a 1024x768 screen.
TEST(OptionsDialogScreens, ToolsOptionsFitsALargeAndASmallScreen)
{
  testApplication();
  if (!qEnvironmentVariableIsEmpty("MORVALEN_OPTIONS_SCREEN"))
    return; // this is the run on one of the screens
  for (const QSize size : {QSize(1400, 900), QSize(1024, 768)}) {
    const QString name = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    SCOPED_TRACE(name.toStdString());
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QJsonObject screen{{"name", "Screen"}, {"x", 0},           {"y", 0},
                       {"width", size.width()}, {"height", size.height()}, {"logicalDpi", 96},
                       {"logicalBaseDpi", 96},  {"dpr", 1}};
    const QJsonObject configuration{{"windowFrameMargins", true}, {"screens", QJsonArray{screen}}};
    QFile file(home.filePath("screens.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(configuration).toJson());
    file.close();
    const ProcessResult r =
        runProgram(QCoreApplication::applicationFilePath(),
                   {"--gtest_filter=OptionsDialogScreen.EveryPageOfToolsOptionsLiesWithinTheScreen"}, home.path(),
                   {"QT_QPA_PLATFORM=offscreen:configfile=" + file.fileName(), "MORVALEN_OPTIONS_SCREEN=" + name},
                   240000);
    ASSERT_TRUE(r.finished) << r.output.toStdString();
    EXPECT_EQ(r.status, 0) << r.output.toStdString();
    // The run ran the test, not nothing.
    EXPECT_TRUE(r.output.contains("[  PASSED  ] 1 test")) << r.output.toStdString();
  }
}
