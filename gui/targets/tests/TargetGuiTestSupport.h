/*
 * Lets window code run in tests without a display or a real main window. Tests obtain the
 * application before creating a widget, hand the fake host to the window under test, and
 * afterwards read its counters and lists to see what the window asked for.
 */
#pragma once
// What the target window tests share: one QApplication (offscreen unless
// the environment names a platform), the pictures' directory and a main
// window side that connects one target at a time.

#include "TargetInterface.h"
#include "TargetWindowHost.h"

#include <QApplication>
#include <QStringList>
#include <QDir>
#include <QImage>
#include <QWidget>

inline QApplication *targetTestApplication()
{
  // QApplication keeps a reference to argc and uses the argv pointers for its whole life, so these
  // are static and outlive the call.
  static int argc = 1;
  static char name[] = "guitargets_tests";
  static char *argv[] = {name, nullptr};
  static QApplication *app = [] {
    // The platform plugin is chosen while QApplication is constructed, so the variable has to be
    // set before that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    auto *a = new QApplication(argc, argv);
    a->setApplicationName(QStringLiteral("Morvalen for ARM"));
    return a;
  }();
  return app;
}

// Writes the widget's picture to build/test/screens/<name>.png.
inline bool saveScreen(QWidget *widget, const QString &name)
{
  const QString dir = QStringLiteral(MORVALEN_BUILD_DIR "/screens");
  QDir().mkpath(dir);
  return widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

class FakeTargetHost : public TargetWindowHost
{
public:
  TargetInterface *currentTarget() override { return current; }
  void connectTargetInterface(TargetInterface *target) override
  {
    // The old target is disconnected even when the same one is passed again. Passing null only
    // disconnects, and connects stays as it was.
    if (current && current->isConnected())
      current->disconnect();
    current = target;
    if (target) {
      target->connect(target->selectedConnection(), false);
      ++connects;
    }
  }
  bool isDebugging() override { return debugging; }
  void invalidateMemoryWindows() override { ++invalidations; }
  void setJTAGPadding(int deviceType, int preIR, int postIR, int preDR, int postDR) override
  {
    jtagDeviceType = deviceType;
    padding = {preIR, postIR, preDR, postDR};
  }

  void downloadLoadFile(LoadFileInterface *, const QString &path) override { downloads << path; }
  bool verifyLoadFile(LoadFileInterface *, const QString &path) override
  {
    verifies << path;
    return true;
  }

  QStringList downloads, verifies;
  TargetInterface *current = nullptr;
  bool debugging = false;
  int connects = 0;
  int invalidations = 0;
  std::vector<int> padding;
  int jtagDeviceType = -1;
};
