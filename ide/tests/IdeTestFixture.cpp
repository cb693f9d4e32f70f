#include "IdeTestFixture.h"

#include "ARMSarnelEnvironmentSettings.h"
#include "GUIBuilder.h"
#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "SymbolicDebuggerInterface.h"

#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

QString toolOutput(const QString &program, const QStringList &arguments, const QString &directory)
{
  QProcess p;
  if (!directory.isEmpty())
    p.setWorkingDirectory(directory);
  p.start(program, arguments);
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString gitOutput(const QString &directory, const QStringList &arguments)
{
  QProcess p;
  p.setWorkingDirectory(directory);
  p.start("git", arguments);
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

void useTestGitIdentity()
{
  qputenv("GIT_AUTHOR_NAME", "Test");
  qputenv("GIT_AUTHOR_EMAIL", "test@example.com");
  qputenv("GIT_COMMITTER_NAME", "Test");
  qputenv("GIT_COMMITTER_EMAIL", "test@example.com");
  qputenv("GIT_CONFIG_NOSYSTEM", "1");
}

void exportNames(qint64 before, qint64 after, QStringList &names)
{
  for (qint64 t = before; t <= after; ++t) {
    QProcess date;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C");
    date.setProcessEnvironment(env);
    date.start("date", {QStringLiteral("-d"), QStringLiteral("@%1").arg(t), "+%d-%b-%y %H-%M-%S.txt"});
    ASSERT_TRUE(date.waitForFinished(30000));
    names << QString::fromUtf8(date.readAllStandardOutput()).trimmed();
  }
}

void IdeTestFixture::setUpIde(TolmMessageBox::Answerer answerer)
{
  testApplication();
  if (!SystemMacros::instance())
    macros_ = std::make_unique<SystemMacros>();
  defineTolmMacros(MORVALEN_INSTALL_TREE);
  before_ = EnvironmentSettings::rootUserDirectory();
  EnvironmentSettings::setRootUserDirectory(root_.filePath("user"));
  settings_ = std::make_unique<ARMSarnelEnvironmentSettings>(new NoSaving);
  settings_->setSaveEnabled(false);
  settings_->defineSettings();
  answerer_ = TolmMessageBox::setAnswerer(std::move(answerer));
  ASSERT_TRUE(builder_.load(QStringLiteral(MORVALEN_INSTALL_TREE "/bin/tolm.xml")));
}

void IdeTestFixture::makeWindow(const QString &templates)
{
  window_ = new TolmWindow(&builder_, templates);
  createDockWindows(window_);
  window_->loadGUIConfiguration();
  window_->makeConnections();
}

void IdeTestFixture::tearDownIde()
{
  delete window_;
  window_ = nullptr;
  restoreIde();
}

void IdeTestFixture::restoreIde()
{
  TolmMessageBox::setAnswerer(answerer_);
  settings_.reset();
  EnvironmentSettings::setRootUserDirectory(before_);
}

TolmMessageBox::Answerer IdeTestFixture::recordingAnswerer(QStringList &boxes, const QString &separator,
                                                           std::function<int()> answer)
{
  return [&boxes, separator, answer](TolmMessageBox &box) {
    boxes << box.windowTitle() + separator + box.text();
    return answer();
  };
}

void IdeTestFixture::open(const QString &directory, const QString &solution, const char *project,
                              const char *configuration)
{
  copySample(directory);
  ASSERT_FALSE(HasFatalFailure());
  activate(solution, project, configuration);
  ASSERT_FALSE(HasFatalFailure());
  elf_ = ProjectSystem::instance()->outputFileName(project_, configuration, true);
}

void IdeTestFixture::copySample(const QString &directory)
{
  sample_ = root_.filePath(QFileInfo(directory).fileName());
  ASSERT_EQ(QProcess::execute("cp", {"-r", directory, sample_}), 0);
}

void IdeTestFixture::activate(const QString &solution, const char *project, const char *configuration)
{
  ASSERT_TRUE(window_->openSolution(sample_ + "/" + solution));
  project_ = ProjectSystem::findProject(ProjectSystem::instance()->solution(), project);
  ASSERT_NE(project_, nullptr);
  window_->setActiveProject(project_);
  window_->setBuildConfiguration(configuration);
  // The installation's tool chain, as the installed program finds it.
  ProjectSystem::instance()->setLocalValue(project_, "build_toolchain_directory", "Common",
                                           MORVALEN_INSTALL_TREE "/gcc/arm-none-eabi/bin");
}

bool IdeTestFixture::waitForStop()
{
  return QTest::qWaitFor([this] { return window_->state() == TolmWindow::Stopped; }, 30000);
}

bool IdeTestFixture::startToStop()
{
  window_->setState(TolmWindow::Idle);
  window_->debugStartActiveClicked();
  return waitForStop();
}

uint32_t IdeTestFixture::pc()
{
  SymbolicDebuggerInterface *d = window_->currentDebugger();
  if (!d || d->frameCount() < 1)
    return 0;
  QString f, r, file;
  int line = 0;
  uint32_t at = 0, sp = 0;
  d->describeFrame(d->frame(0), f, r, file, line, at, sp);
  return at;
}

QString IdeTestFixture::function()
{
  SymbolicDebuggerInterface *d = window_->currentDebugger();
  QString f, r, file;
  int line = 0;
  uint32_t at = 0, sp = 0;
  if (d && d->frameCount() > 0)
    d->describeFrame(d->frame(0), f, r, file, line, at, sp);
  return f;
}

QAction *IdeTestFixture::command(const char *name)
{
  return qobject_cast<QAction *>(GUIBuilder::findObject(QString::fromLatin1(name)));
}

QAction *actionNamed(const QList<QAction *> &actions, const char *name)
{
  QAction *found = nullptr;
  for (QAction *a : actions)
    if (a->objectName() == QLatin1String(name))
      found = a;
  return found;
}

QAction *actionTitled(const QList<QAction *> &actions, const char *title)
{
  QAction *found = nullptr;
  for (QAction *a : actions)
    if (QString(a->text()).remove(QLatin1Char('&')) == QLatin1String(title))
      found = a;
  return found;
}

QString plain(QString text) { return text.remove(QLatin1Char('&')).trimmed(); }

QAction *menuAction(QMenuBar *bar, const QStringList &path)
{
  QList<QAction *> actions = bar->actions();
  QAction *found = nullptr;
  for (const QString &step : path) {
    found = nullptr;
    for (QAction *action : actions)
      if (plain(action->text()) == step)
        found = action;
    if (!found)
      return nullptr;
    if (QMenu *menu = found->menu()) {
      Q_EMIT menu->aboutToShow();
      actions = menu->actions();
    }
  }
  return found;
}

void IdeTestFixture::trigger(const char *name)
{
  QAction *action = command(name);
  ASSERT_NE(action, nullptr) << name;
  ASSERT_TRUE(action->isEnabled()) << name;
  action->trigger();
}
