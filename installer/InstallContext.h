#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class InstallConfigurationList;
class InstallMedia;

// A component action failed; the message says why.
class InstallException
{
public:
  explicit InstallException(const QString &text) : message(text) {}
  QString message;
};

// Ends the run.
class InstallShutdownException
{
};

// The user chose to terminate the installation.
class InstallUserCancelException
{
};

// Button codes of the installer's questions; a set is their bitwise or.
enum CheckButton
{
  CheckYes = 1,
  CheckYesToAll = 2,
  CheckOK = 4,
  CheckRetry = 8,
  CheckNo = 16,
  CheckNoToAll = 32,
  CheckIgnore = 64,
  CheckIgnoreAll = 128,
  CheckCancel = 256
};

// Asks the user (message, detail, button set, default button) and returns the
// code of the answer.  The windowed program installs its message box here;
// without a handler every question takes its default answer.
using InstallQuestionHandler = std::function<int(const QString &, const QString &, int, int)>;
void setInstallQuestionHandler(InstallQuestionHandler handler);

// Asks where a missing source file is: gets the path text, may change it
// (or the macros it names) and returns true, or returns false when the user
// gives up.  Without a handler a missing file is an error at once.
using InstallLocateHandler = std::function<bool(QString &path)>;
void setInstallLocateHandler(InstallLocateHandler handler);
int askInstallQuestion(const QString &message, const QString &detail, int buttons, int defaultButton);

// The user asked to end the run while it works: items and media check this
// between their steps and throw InstallUserCancelException.
void requestInstallCancel(bool requested);
bool installCancelRequested();
// Throws InstallUserCancelException when a cancel was requested.
void checkInstallCancel();

// Called before an item of a run writes anything, and again when an item
// knows the names it is about to write: the run keeps its record of what is
// installed up to date there, so that whatever a run that is killed part-way
// put on the machine is in the record its uninstaller reads.
using InstallJournal = std::function<void()>;
void setInstallJournal(InstallJournal journal);
void noteInstallWriting();

// The installer's own macro table, process-wide.
void setInstallMacro(const QString &name, const QString &text);
void setInstallMacroText(const QString &name, const QString &text);
QString installMacroText(const QString &name);
int installMacroInt(const QString &name);
void setInstallMacroInt(const QString &name, int number);
void clearInstallMacros();
void defineInstallMacros(const QString &programPath);
// Replaces "$(Name)" references pass after pass until a pass changes
// nothing; a table that keeps growing the text (a macro referring to itself)
// stops after a bounded number of passes or a bounded length.
QString expandInstallMacros(const QString &text);
constexpr int maxInstallMacroPasses = 32;
constexpr int maxInstallMacroLength = 1 << 16;

// The run's shared context: mode, media and the commands started at the end.
class InstallApplication : public QObject
{
  Q_OBJECT
  Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY modeChanged)

public:
  enum Mode
  {
    Minimal,
    Typical,
    Full,
    Custom,
    Modify,
    Repair,
    Remove,
    Upgrade
  };
  Q_ENUM(Mode)

  InstallApplication();
  ~InstallApplication() override;

  Mode mode() const { return mode_; }
  void setMode(Mode mode);

  // Throws InstallException "No installation media" when there is none.
  InstallMedia *installMedia() const;
  void setInstallMedia(std::unique_ptr<InstallMedia> media);

  // The component tree of the run, may be null.
  InstallConfigurationList *configurationList() const { return list_; }
  void setConfigurationList(InstallConfigurationList *list) { list_ = list; }

  void queueCommand(const QString &command, bool unique);
  const QStringList &queuedCommands() const { return commands_; }
  void runQueuedCommands();

signals:
  void modeChanged(InstallApplication::Mode mode);

private:
  Mode mode_ = Typical;
  std::unique_ptr<InstallMedia> media_;
  InstallConfigurationList *list_ = nullptr;
  QStringList commands_;
};

// The application object while one exists, else null.
extern InstallApplication *installApplication;

// Overwrite questions, remembered for the whole process.
QString locateSourceFile(const QString &path);
bool mayWriteDestination(qint64 sourceTime, quint64 sourceSize, const QString &destination);
bool confirmOverwrite(qint64 sourceTime, quint64 sourceSize, const QString &destination);
bool confirmReadOnlyOverwrite(const QString &destination);
void resetOverwriteAnswers();
