// The IDE's start-up with a witness: every text the splash screen paints,
// in order, whether the splash screen is gone when the main window shows,
// and the solution and packages directory then, printed on standard output
// once the IDE has ended.  Built beside
// links to the installation (an IDE finds its files one level above its
// program), for the start-up tests.
#include "PackageSystem.h"
#include "ProjectSystem.h"
#include "SarnelStartup.h"
#include "Splash.h"
#include "TolmWindow.h"

#include <QApplication>
#include <QEvent>
#include <QStringList>
#include <QWidget>

#include <cstdio>

namespace {

QStringList &trace()
{
  static QStringList lines;
  return lines;
}

class Witness : public QObject
{
public:
  bool eventFilter(QObject *watched, QEvent *event) override
  {
    if (event->type() == QEvent::Paint)
      if (auto *splash = qobject_cast<Splash *>(watched))
        if (trace().isEmpty() || trace().last() != splash->messageText())
          trace() << splash->messageText();
    if (event->type() == QEvent::Show && qobject_cast<TolmWindow *>(watched)) {
      bool splashLeft = false;
      for (QWidget *w : QApplication::topLevelWidgets())
        splashLeft = splashLeft || qobject_cast<Splash *>(w);
      trace() << (splashLeft ? QStringLiteral("[main window shown, splash screen still there]")
                             : QStringLiteral("[main window shown]"));
      ProjectSystem *projects = ProjectSystem::instance();
      auto *window = static_cast<TolmWindow *>(watched);
      trace() << QStringLiteral("solution ") + (window->isSolutionLoaded() && projects && projects->solution()
                                                  ? ProjectSystem::nodeName(projects->solution())
                                                  : QStringLiteral("(none)"));
      if (PackageSystem *packages = PackageSystem::instance())
        trace() << QStringLiteral("packages ") + packages->packagesDirectory();
    }
    return false;
  }
};

void installWitness() { qApp->installEventFilter(new Witness); }

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installWitness)

int main(int argc, char **argv)
{
  TolmWindow *window = nullptr;
  const int status = ideMain(argc, argv, &window);
  for (const QString &line : trace())
    std::printf("%s\n", line.toLocal8Bit().constData());
  std::printf("status %d\n", status);
  std::fflush(stdout);
  std::_Exit(status);
}
