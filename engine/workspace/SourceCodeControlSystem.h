#pragma once
// The source-control system: the provider list of the installation
// ("bin/scproviders.xml"), the provider libraries loaded from "bin", each
// provider's options as environment settings, the choice of the provider
// that controls a solution, and the command runner providers use.  Also the
// names of the source-control commands the windows share, and the rules by
// which an item's state becomes its status text, its marks and the
// commands that apply to it.

#include "SourceCodeControlInterface.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class EnvironmentPropertyValue;
class EnvironmentSettings;
class PropertyClass;

class SourceCodeControlSystem : public SourceCodeControlSystemProviderInterfaceHelpers
{
public:
  struct Provider
  {
    QString name;
    QString library;        // the "dll" text as written
    QString repositoryName;
    QString browse;
    QList<EnvironmentPropertyValue *> options;
    void *handle = nullptr;
    SourceCodeControlSystemProviderInterface *interface = nullptr;
    ReleaseSourceCodeControlSystemInterfaceFunction release = nullptr;
  };

  // installDirectory: $(TolmDir); settings: where the provider options are
  // defined (none: the options are kept without settings).
  explicit SourceCodeControlSystem(const QString &installDirectory, EnvironmentSettings *settings = nullptr);
  ~SourceCodeControlSystem() override;
  SourceCodeControlSystem(const SourceCodeControlSystem &) = delete;
  SourceCodeControlSystem &operator=(const SourceCodeControlSystem &) = delete;

  static SourceCodeControlSystem *instance();
  static void setInstance(SourceCodeControlSystem *system);
  // The current provider's interface, or null.
  static SourceCodeControlSystemProviderInterface *currentInterface();

  // Reads bin/scproviders.xml; a missing or unreadable file gives no
  // providers (the reason in lastError()).
  void readProviderList();
  void loadProviders();
  void loadProvider(Provider &provider);
  const QList<Provider *> &providers() const { return providers_; }
  QString lastError() const { return error_; }

  // The first provider, in list order, that controls the directory.
  Provider *providerFor(const QString &directory, QString &information);
  void setCurrentProvider(Provider *provider);
  Provider *currentProvider() const { return current_; }
  // A changed setting: every provider option of that name is handed on.
  void optionChanged(const QString &settingName);

  // What providers call.
  int runCommand(const QStringList &arguments, const QString &workingDirectory) override;
  QStringList standardOutput() const override { return output_; }
  QStringList standardError() const override { return errors_; }
  QByteArray standardOutputBytes() const override { return outputBytes_; }
  // The command lines run, "cd <dir>" before each one given a directory,
  // while transcribing is on.
  const QStringList &transcript() const { return transcript_; }
  void setTranscribing(bool on) { transcribing_ = on; }

private:
  QString installDirectory_;
  EnvironmentSettings *settings_;
  QList<Provider *> providers_;
  QList<PropertyClass *> classes_;
  Provider *current_ = nullptr;
  QStringList output_, errors_, transcript_;
  QByteArray outputBytes_;
  bool transcribing_ = true;
  QString error_;
};

// The one lock all provider calls are made under, and the command names.
namespace SourceControl {
enum Command { Commit = 0, Update, Revert, Lock, Unlock, Add, Remove, Resolved, Get };
enum CommandBits { Recursive = 0x10, Immediate = 0x20 };

QRecursiveMutex &lock();
// "Commit" ... "Get" for the code (bits ignored); empty for any other.
QString verb(int code);
// "SourceControl" + verb + "Immediate" (0x20) + "Recursive" (0x10).
QString actionName(int code);
// The key of the code's "Immediate" setting (bits ignored).
QString immediateSettingKey(int code);

// Item states.
enum State { NotControllable = 0, Unknown = 1, Controlled = 2, NotControlled = 3 };
enum Overlay { NoOverlay = 0, ConflictMark, ModifiedMark, UpdateMark };
QString statusText(int state, int flags);
int overlay(int state, int flags);
// Whether a command applies to an item in a state with flags, for a
// connected project window.
bool commandApplies(int command, int state, int flags, bool fileExists, bool lockingAvailable);

// "//" folded, one leading and one trailing "/" taken off.
QString normaliseRepositoryPath(const QString &text);
// The path below the root; false when the path is not under it.
bool relativeRepositoryPath(const QString &root, const QString &path, QString &relative);
} // namespace SourceControl
