#pragma once
// The interface between the IDE and a version-control provider.  The IDE
// speaks no version-control protocol itself: each system is served by a
// provider library listed in "bin/scproviders.xml", which exports
// AllocateSourceCodeControlSystemInterface returning an object of this
// interface.  The host side offers providers a way to run command-line
// programs.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Source-control flags of an item and of a provider's status record.
namespace SourceControlFlags {
enum : int {
  Reported = 0x01,
  Locked = 0x02,
  Modified = 0x04,
  UpdateAvailable = 0x08,
  Conflict = 0x10,
  Removed = 0x20,
  Added = 0x40,
};
}

// What queryStatus gives for one file.
struct SourceCodeControlStatus
{
  QString repositoryPath; // relative to the repository root
  int flags = 0;
  QString providerStatus;
  QString localRevision;
  QString remoteRevision;
  QString lastAuthor;
};

// What the host offers providers.
class SourceCodeControlSystemProviderInterfaceHelpers
{
public:
  virtual ~SourceCodeControlSystemProviderInterfaceHelpers() = default;
  // Runs a program (the first argument) in a directory to its end; its
  // exit status (-1 when it ended by a signal, 255 when it could not start).
  virtual int runCommand(const QStringList &arguments, const QString &workingDirectory) = 0;
  // The lines the last command wrote, in order; empty before any command.
  virtual QStringList standardOutput() const = 0;
  virtual QStringList standardError() const = 0;
  // The bytes the last command wrote to standard output, exactly as it
  // wrote them (NUL-separated lists and file contents keep every byte).
  virtual QByteArray standardOutputBytes() const = 0;
};

class SourceCodeControlSystemProviderInterface
{
public:
  virtual ~SourceCodeControlSystemProviderInterface() = default;

  virtual void initialise(SourceCodeControlSystemProviderInterfaceHelpers *host) = 0;
  // True when the provider controls the directory; the repository
  // information is the provider's own, handed back to login.
  virtual bool controls(const QString &directory, QString &repositoryInformation) = 0;
  virtual void setOption(const QString &name, const QString &value) = 0;
  virtual bool checkLogin(const QString &userName) = 0;
  // The repository's root (a local directory for a working copy) and the
  // solution's sub-directory in it (may be empty).
  virtual bool login(const QString &userName, const QString &password, const QString &repositoryInformation,
                     QString &repositoryRoot, QString &subDirectory) = 0;
  virtual void logout() = 0;
  virtual bool lockingAvailable(int command, const QString &repositoryPath) = 0;
  virtual void purgeStatus(int flag) = 0;
  // Fills one record for each file at or below the repository path (empty:
  // the whole repository); 0 on success.
  virtual int queryStatus(const QString &repositoryPath, QList<SourceCodeControlStatus> &records) = 0;
  virtual bool add(const QString &repositoryPath) = 0;
  virtual bool fileSaved(const QString &repositoryPath) = 0;
  virtual bool update(const QString &repositoryPath) = 0;
  virtual bool getFile(const QString &repositoryPath, const QString &localFile, const QString &revision) = 0;
  virtual bool revert(const QString &repositoryPath) = 0;
  virtual bool lock(const QString &repositoryPath, const QString &comment) = 0;
  virtual bool unlock(const QString &repositoryPath) = 0;
  virtual bool resolved(const QString &repositoryPath) = 0;
  virtual bool commit(const QString &repositoryPath, const QString &comment) = 0;
  virtual void unused1() {}
  virtual bool remove(const QString &repositoryPath) = 0;
  // The repository explorer's operations.  Its paths are the root's text
  // followed by "/" and the names below it.
  virtual QString repositoryRoot() = 0;
  // Forgets what is known of the directory; true on success.
  virtual bool refreshDirectory(const QString &repositoryPath)
  {
    (void)repositoryPath;
    return true;
  }
  // The subdirectories (directoriesOnly) or the files of a directory of the
  // repository, handed out one by one by nextName().
  virtual bool list(const QString &repositoryPath, bool directoriesOnly, int &count) = 0;
  virtual QString nextName() = 0;
  // A new directory in the repository; true on success.
  virtual bool createDirectory(const QString &repositoryPath, const QString &name)
  {
    (void)repositoryPath;
    (void)name;
    return false;
  }
  virtual QString lastCommand() = 0;
  virtual QString lastOutput() = 0;
  virtual void beginOperation() = 0;
  virtual bool endOperation() = 0;
  // False when queryStatus for the path would have to wait for the
  // repository (the IDE then asks from a background thread).
  virtual bool statusAvailableAtOnce(const QString &repositoryPath)
  {
    (void)repositoryPath;
    return true;
  }
};

extern "C" {
typedef SourceCodeControlSystemProviderInterface *(*AllocateSourceCodeControlSystemInterfaceFunction)();
typedef void (*ReleaseSourceCodeControlSystemInterfaceFunction)(SourceCodeControlSystemProviderInterface *);
}
