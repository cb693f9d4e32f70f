/*
 * Fetches two repository revisions, lets an external program rewrite the base copy, and puts that
 * copy in place of the local file once the callback agrees. The code itself touches the local file
 * only in the final rename, so every earlier return leaves its content to whatever the tool did.
 * Each call clears the error text first, and each failure sets it.
 */
#include "ProjectFileMerge.h"

#include "SourceCodeControlInterface.h"
#include "SystemMacros.h"

#include "QTxProcess.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The SHA-256 of the file's content, or an empty array when the file cannot be opened; a real
// digest has 32 bytes, so the two never compare equal.
QByteArray digest(const QString &path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QByteArray();
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(&file);
  return hash.result();
}

} // namespace

ProjectFileMerge::ProjectFileMerge(SourceCodeControlSystemProviderInterface *provider,
                                   std::function<bool(const QString &)> overwriteQuestion)
  : provider_(provider), overwriteQuestion_(std::move(overwriteQuestion))
{
}

ProjectFileMerge::Result ProjectFileMerge::merge(const QString &localPath,
                                                 const QString &fileReference,
                                                 const QString &baseRevision,
                                                 const QString &latestRevision,
                                                 const QString &remoteName,
                                                 const QStringList &mergeCommand)
{
  errorText_.clear();
  if (!provider_ || mergeCommand.isEmpty()) {
    errorText_ = QStringLiteral("no source control or no merge command");
    return Failed;
  }
  // A private directory (mode 0700) for the revisions, removed on return.
  QTemporaryDir directory(QDir::tempPath() + QStringLiteral("/merge-XXXXXX"));
  if (!directory.isValid()) {
    errorText_ = directory.errorString();
    return Failed;
  }
  lastDirectory_ = directory.path();
  const QString name = QFileInfo(localPath).fileName();
  const QString remote = directory.filePath(name + QStringLiteral("_remote"));
  const QString common = directory.filePath(name + QStringLiteral("_common"));
  if (!provider_->getFile(fileReference, remote, latestRevision) ||
      !provider_->getFile(fileReference, common, baseRevision)) {
    errorText_ = QStringLiteral("cannot fetch ") + fileReference;
    return Failed;
  }
  // The tool writes its result into the common file, so the owner needs write permission even when
  // the fetch delivered it read-only.
  QFile::setPermissions(common, QFile::permissions(common) | QFile::WriteOwner);
  const QDateTime before = QFileInfo(common).lastModified();
  const QByteArray contentBefore = digest(common);

  SystemMacros::MacroMap macros;
  macros.insert(QStringLiteral("localfile"), localPath);
  macros.insert(QStringLiteral("localname"), localPath);
  macros.insert(QStringLiteral("commonfile"), common);
  macros.insert(QStringLiteral("commonname"), QStringLiteral("[merged]"));
  macros.insert(QStringLiteral("remotefile"), remote);
  macros.insert(QStringLiteral("remotename"), remoteName);
  // The program name is taken literally; only the arguments go through macro expansion, and they
  // pass unchanged when there is no SystemMacros instance.
  QStringList command{mergeCommand.first()};
  SystemMacros *table = SystemMacros::instance();
  for (int i = 1; i < mergeCommand.size(); ++i)
    command << (table ? table->expandMacros(macros, mergeCommand[i], false, false)
                      : mergeCommand[i]);
  QStringList output, errors;
  // Only a negative result ends the merge here; any other exit code goes on to the comparison
  // below.
  if (runProcess(command, true, QString(), &output, &errors) < 0) {
    errorText_ = QStringLiteral("cannot run ") + command.first();
    return Failed;
  }

  QFileInfo after(common);
  after.refresh();
  // Time and content must both be the same: the digest catches a change too quick for the time
  // stamp, while identical bytes saved with a new time still lead to the question.
  if (after.lastModified() == before && digest(common) == contentBefore)
    return Unchanged;
  if (!overwriteQuestion_ || !overwriteQuestion_(localPath))
    return Declined;
  // The merge replaces the local file in one step, so a failed copy keeps
  // the local file.
  const QString staged = localPath + QStringLiteral(".merged");
  // QFile::copy refuses to overwrite, so a staged file left by an earlier run has to go first.
  QFile::remove(staged);
  if (!QFile::copy(common, staged)) {
    errorText_ = QStringLiteral("cannot write ") + staged;
    return Failed;
  }
  // The copy carries the permissions of the fetched revision; it takes on those of the local file
  // before it gets that name.
  QFile::setPermissions(staged, QFile::permissions(localPath));
  // The staged file lies in the local file's directory, so the rename needs no copy across file
  // systems.
  if (std::rename(QFile::encodeName(staged).constData(),
                  QFile::encodeName(localPath).constData()) != 0) {
    QFile::remove(staged);
    errorText_ = QStringLiteral("cannot replace ") + localPath;
    return Failed;
  }
  provider_->resolved(fileReference);
  return Merged;
}
