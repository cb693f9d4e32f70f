#include "SarnelStartup.h"
#include "TolmCodeEdit.h"

#include "ARMProjectSystem.h"
#include "ARMSarnelEnvironmentSettings.h"
#include "GCCProjectSystem.h"
#include "GCCSarnelWindow.h"
#include "SolutionLoadError.h"
#include "ClangInterface.h"
#include "CrashHandler.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "FileUtilities.h"
#include "GUIBuilder.h"
#include "HException.h"
#include "HostPlatform.h"
#include "PaintHelpers.h"
#include "ProductIdentity.h"
#include "PunctuationProvider.h"
#include "AboutDialog.h"
#include "SkinFollower.h"
#include "Splash.h"
#include "SarnelArgParse.h"
#include "HUD.h"
#include "PackageSystem.h"
#include "HistoryManager.h"
#include "WorkspaceWindows.h"
#include "StyleChoice.h"
#include "WindowGroup.h"
#include "StyleCustomizer.h"
#include "SystemMacros.h"
#include "TolmApplication.h"
#include "TolmDockWindow.h"
#include "TolmIconFactory.h"
#include "TolmInstallations.h"
#include "TolmMessageBox.h"
#include "TolmWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QGuiApplication>
#include <QMutex>
#include <QScreen>
#include <QTimer>
#include <QTextStream>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include <unistd.h>

namespace {

// Qt's warnings and the GUI description's problems: on standard error and
// in the per-user log "sarnel.log".
QFile *logFile = nullptr;
QMutex logMutex;

void routeMessage(QtMsgType type, const QMessageLogContext &, const QString &text)
{
  if (type == QtDebugMsg || type == QtInfoMsg)
    return;
  const QByteArray line = text.toLocal8Bit() + '\n';
  std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
  QMutexLocker lock(&logMutex);
  if (logFile && logFile->isOpen()) {
    logFile->write(line);
    logFile->flush();
  }
}

void openLog()
{
  const QString directory = EnvironmentSettings::tolmUserDir();
  if (directory.isEmpty() || !QDir().mkpath(directory))
    return;
  auto *file = new QFile(directory + QStringLiteral("/sarnel.log"));
  if (file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
    QMutexLocker lock(&logMutex);
    logFile = file;
  } else {
    delete file;
  }
}

// With no person to answer (no display, or a scripted run asking for it)
// message boxes are written to standard error and take their first button.
void installAutomaticAnswers()
{
  const QString platform = QGuiApplication::platformName();
  if (qEnvironmentVariableIsEmpty("MORVALEN_ANSWER_MESSAGE_BOXES") && platform != QLatin1String("offscreen") &&
      platform != QLatin1String("minimal"))
    return;
  bool ok = false;
  const int code = qEnvironmentVariableIntValue("MORVALEN_ANSWER_MESSAGE_BOXES", &ok);
  TolmMessageBox::setAnswerer([code, ok](TolmMessageBox &box) {
    const QString text = box.windowTitle() + QStringLiteral(": ") + box.text();
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    // The asked button when the box has it, else its first.
    if (ok && code > 1 && box.button(code))
      return code;
    return box.buttonCount() > 0 ? box.buttonCode(0) : int(TolmDialog::Ok);
  });
}

// The file layer's questions (replace an existing file, create a missing
// directory, a directory that can't be made) in the IDE's message box, over
// the window the user works in.
int askFileWarning(QWidget *parent, const QString &caption, const QString &heading, const QString &text,
                   int button0, int button1, int button2)
{
  return TolmMessageBox::run(TolmMessageBox::Warning, parent ? parent : QApplication::activeWindow(), caption,
                             heading, text, button0, button1, button2);
}

int askFileCritical(QWidget *parent, const QString &caption, const QString &heading, const QString &text,
                    int button0, int button1, int button2)
{
  return TolmMessageBox::run(TolmMessageBox::Critical, parent ? parent : QApplication::activeWindow(), caption,
                             heading, text, button0, button1, button2);
}

} // namespace

void installFileQuestions()
{
  messageWarningHook = askFileWarning;
  messageCriticalHook = askFileCritical;
}

namespace {

// The splash screen while the IDE starts (null when the setting turns it
// off, and once the main window is about to be shown).
Splash *splash = nullptr;

// With MORVALEN_STARTUP_REPORT naming a file, the start-up writes there
// when each of its phases begins ("phase <µs since the epoch> <name>"),
// and once the main window's first frame is drawn "frame <µs>" and
// "rss <kB>": what a start-up timing program reads.
FILE *startupReport = nullptr;

long long epochMicroseconds()
{
  return std::chrono::duration_cast<std::chrono::microseconds>(
           std::chrono::system_clock::now().time_since_epoch())
    .count();
}

void phase(const char *name)
{
  if (!startupReport)
    return;
  std::fprintf(startupReport, "phase %lld %s\n", epochMicroseconds(), name);
  std::fflush(startupReport);
}

// The resident set of this process in kB (0 when it cannot be read).
long residentKilobytes()
{
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly))
    return 0;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:"))
      return line.mid(6).trimmed().split(' ').value(0).toLong();
  return 0;
}

// Reports the first frame the window draws, then, when the start-up is
// only being timed, ends the program.
class FirstFrameWatcher : public QObject
{
public:
  FirstFrameWatcher(QWidget *window, bool quit) : QObject(window), quit_(quit) { window->installEventFilter(this); }
  bool eventFilter(QObject *watched, QEvent *event) override
  {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      watched->removeEventFilter(this);
      // The frame is on the screen once the paint that starts here has
      // been flushed: at the next turn of the event loop.
      QTimer::singleShot(0, this, [this] {
        if (startupReport) {
          std::fprintf(startupReport, "frame %lld\nrss %ld\n", epochMicroseconds(), residentKilobytes());
          std::fclose(startupReport);
          startupReport = nullptr;
        }
        if (quit_)
          QApplication::quit();
      });
    }
    return false;
  }

private:
  bool quit_;
  bool seen_ = false;
};

// A progress text of the start-up: on the splash screen at once, one fade
// step further, while it exists; nothing afterwards.
void progress(const QString &text)
{
  phase(text.toUtf8().constData());
  if (!splash)
    return;
  splash->message(text);
  splash->fadeStep();
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString extensionAfterFirstDot(const QString &file)
{
  const QString name = QFileInfo(file).fileName();
  const int dot = name.indexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.mid(dot + 1);
}

} // namespace

int ideMain(int argc, char **argv, TolmWindow **windowOut)
{
  *windowOut = nullptr;
  if (const QByteArray report = qgetenv("MORVALEN_STARTUP_REPORT"); !report.isEmpty())
    startupReport = std::fopen(report.constData(), "w");
  phase("Starting...");
  // 1, 2: the macro table, the installation one level above bin/.
  static SystemMacros macros;
  initInstallDirectories(executablePath().toLocal8Bit().constData(), 1);
  defineTolmMacros(installDirectory());
  // 3: old dumps pruned and the crash handler installed, unless the first
  // word turns it off.
  if (!(argc > 1 && std::strcmp(argv[1], "-disable-crash-handler") == 0)) {
    removeOldCrashDumps();
    installCrashHandler(argc, argv, false, true);
  }
  // 4, 5
  PunctuationProvider::setPlainPunctuation();
  qInstallMessageHandler(routeMessage);
  // The usage needs no display: it is printed before the application
  // exists.  Qt's own options are not known to this parse; its errors are
  // those of the real first pass below.
  {
    std::ostringstream ignored;
    ErrorChannel quiet("sarnel", ignored);
    SarnelArgParse helpOptions(quiet);
    helpOptions.parse(argc - 1, argv + 1, 0);
    if (helpOptions.help && quiet.errorCount == 0) {
      std::fputs(SarnelArgParse::usage(), stdout);
      std::fflush(stdout);
      std::exit(0);
    }
  }
  // 6
  phase("Creating Application...");
  static TolmApplication *application = new TolmApplication(argc, argv);
  installAutomaticAnswers();
  installFileQuestions();
  // 7: the first pass; its errors end the program.
  static std::ostringstream errorText;
  static ErrorChannel channel("sarnel", errorText);
  static SarnelArgParse options(channel);
  options.parse(argc - 1, argv + 1, 0);
  if (channel.errorCount > 0) {
    const QString text = QString::fromLocal8Bit(errorText.str().c_str()).trimmed();
    std::fprintf(stderr, "%s\n%s", text.toLocal8Bit().constData(), SarnelArgParse::usage());
    std::fflush(stderr);
    // On a terminal the message is where the user looks; started from a
    // desktop there is no terminal, and the box says it.
    if (!isatty(STDERR_FILENO))
      TolmMessageBox::run(TolmMessageBox::Critical, nullptr, QStringLiteral("Command Line Error"),
                          QStringLiteral("Command Line Error"),
                          text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")), 1);
    std::exit(1);
  }
  openLog();
  // 8
  for (Qt::UIEffect effect : {Qt::UI_General, Qt::UI_AnimateMenu, Qt::UI_FadeMenu, Qt::UI_AnimateCombo,
                              Qt::UI_AnimateTooltip, Qt::UI_FadeTooltip})
    QApplication::setEffectEnabled(effect, false);
  // 9: the GUI description.
  phase("Reading GUI Description...");
  static GUIBuilder *builder = new GUIBuilder;
  const QString description = installDirectory() + QStringLiteral("/bin/tolm.xml");
  if (!builder->load(description)) {
    const QString text =
      QStringLiteral("'tolm.xml' user interface configuration file can't be found or isn't valid XML.");
    std::fprintf(stderr, "sarnel: error: %s (%s)\n", text.toLocal8Bit().constData(),
                 description.toLocal8Bit().constData());
    TolmMessageBox::run(TolmMessageBox::Critical, nullptr, QString::fromUtf8(tolmName()),
                        QString::fromUtf8(tolmNameShort()) + QStringLiteral(" configuration error"), text, 1);
    // A failure: nothing after this has run.
    std::exit(1);
  }
  StyleCustomizer::setDefaultSource(builder);
  // The documentation generator's menu paths come from the same file.
  loadDocumentationSchemes(description);
  // 10: the second pass and the settings.
  phase("Reading Settings...");
  options.parse(argc - 1, argv + 1, 1);
  static EnvironmentSettings *settings =
    options.host ? new EnvironmentSettings : static_cast<EnvironmentSettings *>(new ARMSarnelEnvironmentSettings);
  settings->connectSettingChanged([](const QString &key) { builder->environmentSettingChanged(key); });
  settings->defineSettings();
  // The editors' per-language indentation and tabs.
  TolmCodeEdit::defineLanguageSettings(settings);
  settings->setSaveEnabled(options.saveSettings);
  for (const auto &pair : options.settingsToSet)
    settings->setSetting(pair.first, pair.second);
  // 11: default fonts.
  auto fillFont = [](const char *key, const QFont &font) {
    EnvironmentPropertyValue *value = settings->option(QString::fromLatin1(key));
    if (value && value->valueText().isEmpty())
      value->setValue(font.toString());
  };
  const int pointSize = QApplication::font().pointSize();
  fillFont("Environment/Application Main Font", defaultFont(pointSize));
  fillFont("Environment/Application Monospace Font", findFixedPitchFont(10));
  fillFont("Text Editor/Font", findFixedPitchFont(pointSize));
  // 12: global macros.
  if (EnvironmentPropertyValue *list = settings->globalMacros())
    macros.setGlobalMacros(SystemMacros::macrosFromList(list->stringListValue()));
  // 13: the symbol index's libclang, run in the index program unless
  // "-noindex".  Without $(LIBCLANG) or the installation's own copy the
  // system's libclang is taken.
  if (!options.noClang && isClangSupported()) {
    QString libclang = macros.expandMacros(macros.globalMacros(),
                                           QStringLiteral("$(LIBCLANG:$(TolmDir)/llvm/bin/libclang$(HostDLLExt))"));
    if (!QFileInfo::exists(libclang))
      libclang = defaultLibclangPath();
    setClangConfiguration(!options.noIndex, libclang);
  }
  // 14: project templates.
  QString templatesFile = options.templatesFile;
  if (templatesFile.isEmpty()) {
    macros.setMacro(QStringLiteral("PROJECT_TEMPLATE_FILE"),
                    QString::fromLatin1(options.host  ? "host_project_templates"
                                        : options.gcc ? "gcc_project_templates"
                                                      : "project_templates"),
                    QStringLiteral("system project templates filename"));
    templatesFile = QStringLiteral("$(TolmDir)/targets/$(PROJECT_TEMPLATE_FILE:project_templates).xml;"
                                   "$(TargetsDir)/*/project_templates*.xml;$(TargetsDir)/*/*/project_templates*.xml");
  }
  // 15: the launcher.
  auto boolSetting = [](const char *key, bool fallback) {
    EnvironmentPropertyValue *value = settings->option(QString::fromLatin1(key));
    return value ? value->toBool() : fallback;
  };
  if (options.launcher && boolSetting("Environment/Launcher Enabled", true) && !options.file.isEmpty()) {
    const LauncherResult result =
      runLauncher(options.file, boolSetting("Environment/Launcher Use Latest Installations Only", false));
    if (result != LauncherResult::GoOn)
      return 0;
  }
  // 16: the single instance (source control is not part of this program yet).
  if (application->isRunning()) {
    const bool multiple =
      boolSetting("Environment/Permit Multiple Tolm Instances", false) || options.permitMultipleInstances;
    const bool solutionOrNone = options.file.isEmpty() || extensionAfterFirstDot(options.file) == QLatin1String("kqp");
    if (!(multiple && solutionOrNone)) {
      application->sendMessage(options.file.isEmpty() ? QString() : QFileInfo(options.file).absoluteFilePath());
      return 0;
    }
  } else {
    application->initialize();
  }
  // 17, 18: icons and style.
  phase("Applying Style...");
  static TolmIconFactory *icons = new TolmIconFactory;
  TolmIconFactory::installDefaultFactory(icons);
  if (!options.noStyle) {
    // The theme follows the setting from now on: a new one chosen in Tools ›
    // Options takes effect at once.
    EnvironmentPropertyValue *skin = settings->option(QStringLiteral("Environment/General/Skin"));
    if (skin) {
      static SkinFollower *follower = new SkinFollower(skin, QStringList());
      Q_UNUSED(follower);
    } else {
      applySkin(1, QStringList());
    }
  }
  TolmDockWindow::setProgressHandler(progress);
  int status = 0;
  try {
    // 19: the splash screen, unless "Environment/Splash Screen" is "Never".
    if (EnvironmentPropertyValue *value = settings->splashScreen(); value && value->intValue() > 0)
      splash = new Splash(nullptr, AboutDialog::splashImage(), 0, QString(), true);
    if (splash)
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // 20: application fonts.
    if (EnvironmentPropertyValue *font = settings->option(QStringLiteral("Environment/Application Main Font"))) {
      QFont f;
      if (f.fromString(font->valueText()))
        QApplication::setFont(f);
    }
    // 22: the main window.
    progress(QStringLiteral("Creating Tolm Window..."));
    if (options.gcc && options.host) {
      const QString name = QString::fromUtf8(tolmName()) + QStringLiteral(" (HOST-GCC)");
      setTolmName(name.left(1023).toUtf8().constData());
    } else if (options.gcc) {
      settings->setSetting(QStringLiteral("ARM/Build/Use External GCC"), QStringLiteral("Yes"));
    }
    // The host variant has its own window (with the host's project system
    // and a debugger that is never connected).
    static TolmWindow *window = options.gcc && options.host
                                  ? static_cast<TolmWindow *>(new GCCSarnelWindow(builder, templatesFile))
                                  : new TolmWindow(builder, templatesFile);
    *windowOut = window;
    TolmWindow::installTerminationSignals(window);
    window->setWindowTitle(QString::fromUtf8(tolmName()));
    application->installEventFilter(window);
    const QString icon = executableDirectory() + QStringLiteral("/TolmIcon.png");
    if (QFile::exists(icon))
      window->setWindowIcon(QIcon(icon));
    // 23: "-D" macros.
    for (const auto &pair : options.macroDefinitions)
      macros.setGlobalMacro(pair.first, pair.second);
    // The project system of the program's lifetime (the process-wide
    // instance): the host's GCC for the host variant, ARM otherwise.
    [[maybe_unused]] static ProjectSystem *projects =
      options.gcc && options.host ? ProjectSystem::instance()
                                  : new ARMProjectSystem(templatesFile, {QString()}, options.gcc);
    // 24: the dock windows (the debugger's, hidden until a session or the
    // user shows them, are made on first use).
    createDockWindows(window, true);
    WindowGroup::setDockWindows(window->findChildren<TolmDockWindow *>());
    // The head-up windows of the last run, hidden until a perspective shows them.
    progress(QStringLiteral("Creating HUDs..."));
    HUD::createFromList(window);
    // 30, 31: menus, tool bars and connections.
    progress(QStringLiteral("Loading GUI Configuration..."));
    window->loadGUIConfiguration();
    progress(QStringLiteral("Making Connections..."));
    window->makeConnections();
    // 32: recovery copies older than the keep time go; the editors' shared
    // settings are read.
    progress(QStringLiteral("Initialising Auto Recovery..."));
    window->startEditorSettings();
    // 33: the packages.
    progress(QStringLiteral("Updating Packages..."));
    window->startPackageSystem();
    // "-packagesdir" names the packages directory for this run.
    if (!options.packagesDirectory.isEmpty())
      window->packageSystem()->setPackagesDirectory(options.packagesDirectory);
    // 34: the news feeds, now and as their options change.
    if (boolSetting("Environment/Internet/RSS Update", true))
      progress(QStringLiteral("Updating News Feeds..."));
    startInternetUpdates(window, window->packageSystem());
    // A solution named on the command line opens in the Project Explorer.
    if (!options.file.isEmpty() && extensionAfterFirstDot(options.file) == QLatin1String("kqp")) {
      progress(QStringLiteral("Opening Solution..."));
      if (window->openSolution(QFileInfo(options.file).absoluteFilePath()))
        window->setState(TolmWindow::Idle);
    }
    // 38: otherwise the last solution of the project history, when the
    // setting asks for it and its file is still there (a missing one is
    // passed over without a message).
    if (!window->isSolutionLoaded() && boolSetting("Environment/Load Last Project On Startup", true)) {
      const QList<Bookmark> last =
        WorkspaceHistories::of(window)->projects()->sortedBookmarks(HistoryGrouping(7), 9999);
      if (!last.isEmpty() && QFileInfo(last.first().location()).isFile() &&
          window->openSolution(last.first().location()))
        window->setState(TolmWindow::Idle);
    }
    // 36: the layout.
    progress(QStringLiteral("Restoring Layout..."));
    window->setPerspective(window->isSolutionLoaded() ? QStringLiteral("Standard") : QStringLiteral("Welcome"));
    window->hideWindow(qobject_cast<TolmDockWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_output_window"))));
    window->hideWindow(qobject_cast<TolmDockWindow *>(GUIBuilder::findObject(QStringLiteral("$ide_source_navigator"))));
    // 39: the splash screen goes; later progress texts do nothing.
    progress(QStringLiteral("Starting Up..."));
    delete splash;
    splash = nullptr;
    // 40: messages from other instances, then show.
    phase("Showing Main Window...");
    QObject::connect(application, &TolmApplication::messageReceived, window, &TolmWindow::handleMessage);
    // The layout, geometry and state of the last run (a first start fills
    // the screen: the state's default is maximized).
    window->restoreWindowSettings();
    QApplication::sendPostedEvents();
    window->activateWindow();
    window->raise();
    // Start-up timing (the bench) and scripted checks end here once the
    // frame has been shown and painted.
    // 37: a script named on the command line runs once the window is up,
    // so that it can drive it.
    if (extensionAfterFirstDot(options.file) == QLatin1String("js")) {
      const QString script = options.file;
      QTimer::singleShot(0, window, [script] {
        if (TolmWindow *w = TolmWindow::instance())
          w->openScriptFile(script);
      });
    }
    if (startupReport)
      new FirstFrameWatcher(window, !qEnvironmentVariableIsEmpty("MORVALEN_QUIT_WHEN_SHOWN"));
    else if (!qEnvironmentVariableIsEmpty("MORVALEN_QUIT_WHEN_SHOWN"))
      QTimer::singleShot(0, application, &QApplication::quit);
    // 41: the event loop.
    for (;;) {
      try {
        status = QApplication::exec();
        break;
      } catch (const HException &e) {
        if (*e.text())
          window->displayError(QString::fromUtf8(e.text()));
      } catch (const TolmCancelException &) {
      }
    }
  } catch (...) {
    TolmMessageBox::run(TolmMessageBox::Critical, nullptr, QString::fromUtf8(tolmName()),
                        QStringLiteral("Unrecoverable failure"),
                        QStringLiteral("Internal error detected. ") + QString::fromUtf8(tolmNameShort()) +
                          QStringLiteral(" must close."),
                        1);
    status = 1;
  }
  settings->saveSettings();
  application->closeInstanceChannel();
  return status;
}
