// The IDE's start-up with a witness: every text the splash screen paints,
// in order, whether the splash screen is gone when the main window shows,
// and the solution and packages directory then, printed on standard output
// once the IDE has ended.  With MORVALEN_TRACE_OPTION_READS set it also
// prints every option the program defines ("defined KEY"), every option it
// read up to showing its main window ("read KEY") and, once the window is
// up, every option its setting-changed handlers read when each option in
// turn is written with its own text again ("read KEY").  The files named by
// MORVALEN_TRACE_OPEN_FILES (a path list) open in editors once the window is up and
// before the options are written, so that what an editor reads when it
// opens, and what the main window's handlers pass on to open editors, is
// recorded too; "opened PATH" or "not opened PATH" says how that went.  A
// start that ends before any window shows (one that hands its file to the
// running instance) prints what it read up to then.  Built beside
// links to the installation (an IDE finds its files one level above its
// program), for the start-up tests.
#include "DebugWorkload.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentWorkload.h"
#include "Path.h"
#include "TolmCodeEdit.h"
#include "EnvironmentSettings.h"
#include "PackageSystem.h"
#include "PropertyClass.h"
#include "ProjectSystem.h"
#include "SarnelStartup.h"
#include "Splash.h"
#include "TolmWindow.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QSet>
#include <QStyle>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

QStringList &trace()
{
  static QStringList lines;
  return lines;
}

bool tracingReads() { return !qEnvironmentVariableIsEmpty("MORVALEN_TRACE_OPTION_READS"); }

QSet<QString> &readKeys()
{
  static QSet<QString> keys;
  return keys;
}

bool readsPrinted = false;

void traceReads()
{
  readsPrinted = true;
  QStringList read = readKeys().values();
  read.sort();
  for (const QString &key : read)
    trace() << QStringLiteral("read ") + key;
}

// Each defined option is written with the text it has, so that every
// setting-changed handler of the running program sees its key; what they
// read meanwhile is recorded.
void touchEveryOption()
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  if (!settings)
    return;
  EnvironmentSettings::ReadObserver record = EnvironmentSettings::setReadObserver(nullptr);
  QStringList defined;
  for (EnvironmentPropertyValue *value : settings->definedValues())
    if (value->propertyClass())
      defined << value->propertyClass()->name();
  for (const QString &key : defined) {
    EnvironmentPropertyValue *value = settings->option(key);
    const QString text = value ? value->valueText() : QString();
    EnvironmentSettings::setReadObserver(record);
    settings->setSetting(key, text);
    EnvironmentSettings::setReadObserver(nullptr);
  }
  for (const QString &key : defined)
    trace() << QStringLiteral("defined ") + key;
  traceReads();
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
      // MORVALEN_TRACE_SETTINGS ("KEY=TEXT" entries separated by "|"):
      // once the window is up each option is given its text as a row of
      // Tools › Options gives it; the application's style is printed before
      // and after ("style CLASS").
      if (!qEnvironmentVariableIsEmpty("MORVALEN_TRACE_SETTINGS") && !written_) {
        written_ = true;
        QTimer::singleShot(0, qApp, [] {
          auto style = [] {
            trace() << QStringLiteral("style ") + QString::fromLatin1(QApplication::style()->metaObject()->className());
          };
          style();
          for (const QString &entry :
               qEnvironmentVariable("MORVALEN_TRACE_SETTINGS").split(QLatin1Char('|'), Qt::SkipEmptyParts))
            if (EnvironmentSettings *settings = EnvironmentSettings::instance())
              if (EnvironmentPropertyValue *value = settings->option(entry.section(QLatin1Char('='), 0, 0)))
                value->setValue(entry.section(QLatin1Char('='), 1));
          QApplication::processEvents();
          style();
        });
      }
      if (tracingReads() && !touched_) {
        touched_ = true;
        QTimer::singleShot(0, qApp, [window] {
          const QStringList paths =
            qEnvironmentVariable("MORVALEN_TRACE_OPEN_FILES").split(QDir::listSeparator(), Qt::SkipEmptyParts);
          for (const QString &path : paths)
            trace() << (window->openTextFile(Path(path)) ? QStringLiteral("opened ") : QStringLiteral("not opened ")) +
                         path;
          // MORVALEN_TRACE_DEBUG_PROGRAM (an ARM ELF file): a debug session of it.
          if (!qEnvironmentVariableIsEmpty("MORVALEN_TRACE_DEBUG_PROGRAM"))
            runDebugWorkload(window, qEnvironmentVariable("MORVALEN_TRACE_DEBUG_PROGRAM"), trace());
          // A user's everyday work with a solution, for what is read at an action.
          if (const QString solution = qEnvironmentVariable("MORVALEN_TRACE_WORKLOAD_SOLUTION"); !solution.isEmpty())
            trace() << runEnvironmentWorkload(window, solution);
          touchEveryOption();
        });
      }
    }
    return false;
  }

private:
  bool touched_ = false;
  bool written_ = false;
};

void installWitness()
{
  qApp->installEventFilter(new Witness);
  if (tracingReads())
    EnvironmentSettings::setReadObserver([](const QString &key) { readKeys().insert(key); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installWitness)

int main(int argc, char **argv)
{
  TolmWindow *window = nullptr;
  const int status = ideMain(argc, argv, &window);
  if (tracingReads() && !readsPrinted)
    traceReads();
  for (const QString &line : trace())
    std::printf("%s\n", line.toLocal8Bit().constData());
  std::printf("status %d\n", status);
  std::fflush(stdout);
  std::_Exit(status);
}
