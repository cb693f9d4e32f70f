#include "SourceControlCompare.h"

#include "DiffDialog.h"
#include "DiffDisplayWidget.h"
#include "DiffDocument.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "ProductIdentity.h"
#include "ProjectFileMerge.h"
#include "ProjectItem.h"
#include "ProjectSystem.h"
#include "ProjectWindow.h"
#include "SourceCodeControlInterface.h"
#include "SourceControlRecord.h"
#include "SourceCodeControlSystem.h"
#include "SystemMacros.h"
#include "TolmMessageBox.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QProcess>
#include <QTemporaryDir>

namespace
{
// The file a row stands for: the solution row's solution file.
QString localFileOf(ProjectItem *item)
{
  if (item->isSolution())
    if (ProjectSystem *system = ProjectSystem::instance())
      return system->path(item->element(), QStringLiteral("Common")).absFilePath();
  return item->pathString();
}
} // namespace

void reportSourceControlFailure(QWidget *parent, SourceCodeControlSystemProviderInterface *provider)
{
  TolmMessageBox::run(TolmMessageBox::Critical, parent, QString::fromUtf8(tolmName()),
                      QStringLiteral("Source control operation failed"),
                      QStringLiteral("Command:\n\n") + (provider ? provider->lastCommand() : QString()) +
                          QStringLiteral("\n\nError:\n\n") + (provider ? provider->lastOutput() : QString()),
                      TolmDialog::Ok | TolmDialog::DefaultButton | TolmDialog::EscapeButton);
}

SourceControlCompare::Result compareWithSourceControl(ProjectWindow *window, ProjectItem *item,
                                                      const QString &revision)
{
  using namespace SourceControlCompare;
  if (!window || !item || !window->saveForSourceControl(item))
    return NothingCompared;
  const SourceControlRecord &record = item->sourceControl();
  const QString chosen = revision.isEmpty() ? record.localRevision : revision;
  SourceCodeControlSystemProviderInterface *provider = window->sourceControlProvider();
  if (chosen.isEmpty() || !provider)
    return NothingCompared;
  const QString localFile = localFileOf(item);
  const QString repositoryPath = record.repositoryPath;
  // A directory of the user's own (mode 0700) for the copy: no other user
  // can place or read a file under the name it will have.
  QTemporaryDir directory;
  if (!directory.isValid())
    return NothingCompared;
  const QString remote = directory.filePath(QFileInfo(localFile).fileName() + QStringLiteral("_remote"));

  bool exported = false;
  {
    QMutexLocker<QRecursiveMutex> locker(&SourceControl::lock());
    exported = provider->getFile(repositoryPath, remote, chosen);
  }
  // With or without an external program, a revision that could not be
  // written is reported and nothing is compared.
  if (!exported || !QFileInfo::exists(remote)) {
    reportSourceControlFailure(window, provider);
    return ExportFailed;
  }

  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *option =
      settings ? settings->option(QStringLiteral("Environment/Source Code Control/DiffCommand")) : nullptr;
  const QStringList command = option ? option->stringListValue() : QStringList();
  if (!command.isEmpty() && !command.first().isEmpty()) {
    SystemMacros::MacroMap macros;
    macros.insert(QStringLiteral("localfile"), localFile);
    macros.insert(QStringLiteral("localname"), localFile);
    macros.insert(QStringLiteral("remotefile"), remote);
    macros.insert(QStringLiteral("remotename"), repositoryPath);
    QStringList arguments;
    for (int i = 1; i < command.size(); ++i)
      arguments << (SystemMacros::instance() ? SystemMacros::instance()->expandMacros(macros, command.at(i))
                                             : command.at(i));
    // Each word is one argument of the program: no shell reads them.
    QProcess process;
    process.start(command.first(), arguments);
    if (process.waitForStarted(-1))
      process.waitForFinished(-1);
    return ExternalRun;
  }

  // Both sides are read as the compare document reads its files: as UTF-8
  // when both are UTF-8 text, else one character a byte, so that bytes of
  // another encoding compare as themselves.
  QStringList left, right;
  QString encoding;
  const bool read = DiffDocument::readTexts(remote, localFile, left, right, encoding);
  QFile::remove(remote);
  if (!read) {
    TolmMessageBox::run(TolmMessageBox::Critical, window, QString::fromUtf8(tolmName()),
                        QStringLiteral("File Difference"), QStringLiteral("Can't read %1").arg(localFile),
                        TolmDialog::Ok | TolmDialog::DefaultButton | TolmDialog::EscapeButton);
    return NothingCompared;
  }
  if (left == right) {
    TolmMessageBox::run(TolmMessageBox::Success, window, QString::fromUtf8(tolmName()),
                        QStringLiteral("File Difference"), QStringLiteral("Files are identical."),
                        TolmDialog::Ok | TolmDialog::DefaultButton | TolmDialog::EscapeButton);
    return Identical;
  }
  DiffDialog dialog(window, repositoryPath, QFileInfo(localFile).fileName(), left, right,
                    QStringLiteral("Compare editor copy to source control copy ") + chosen);
  if (encoding != QLatin1String("UTF-8")) {
    dialog.display()->setStatusSuffix(QStringLiteral(" (not UTF-8 text: compared byte for byte as %1)").arg(encoding));
    dialog.display()->setTexts(left, right);
  }
  ProjectWindow::runDialog(&dialog);
  return Different;
}

namespace
{
ProjectWindow::UnsavedFileSaver unsavedFileSaver;
}

void ProjectWindow::setUnsavedFileSaver(UnsavedFileSaver saver) { unsavedFileSaver = std::move(saver); }

bool ProjectWindow::saveForSourceControl(ProjectItem *item)
{
  if (!item)
    return false;
  if (item->isSolution())
    return save();
  return !unsavedFileSaver || unsavedFileSaver(localFileOf(item));
}

void ProjectWindow::vcsCompare()
{
  if (ProjectItem *item = currentItem())
    compareWithSourceControl(this, item, QString());
}

// Merges the current file with its repository revisions in the merge tool
// of "Environment/Source Code Control/MergeCommand"; a merge the tool
// wrote replaces the file when the user agrees.
void ProjectWindow::vcsMerge()
{
  ProjectItem *item = currentItem();
  SourceCodeControlSystemProviderInterface *provider = sourceControlProvider();
  if (!item || !provider || !saveForSourceControl(item))
    return;
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  const EnvironmentPropertyValue *value =
    settings ? settings->option(QStringLiteral("Environment/Source Code Control/MergeCommand")) : nullptr;
  const QStringList command = value ? value->stringListValue() : QStringList();
  if (command.isEmpty() || command.first().isEmpty())
    return;
  const SourceControlRecord &record = item->sourceControl();
  const QString localFile = localFileOf(item);
  const QString repositoryPath = record.repositoryPath;
  const QString base = record.localRevision;
  const QString latest = record.remoteRevision.isEmpty() ? base : record.remoteRevision;
  ProjectFileMerge merge(provider, [this](const QString &path) {
    return (TolmMessageBox::run(TolmMessageBox::Warning, this, QStringLiteral("Save Merge"), QStringLiteral("Save Merge"),
                                QStringLiteral("Do you want to overwrite ") + path + QStringLiteral(" with the merged file"),
                                TolmDialog::Yes | TolmDialog::DefaultButton, TolmDialog::No | TolmDialog::EscapeButton) &
            0xff) == TolmDialog::Yes;
  });
  ProjectFileMerge::Result result;
  {
    QMutexLocker<QRecursiveMutex> locker(&SourceControl::lock());
    result = merge.merge(localFile, repositoryPath, base, latest, repositoryPath, command);
    if (result == ProjectFileMerge::Merged)
      provider->resolved(repositoryPath);
  }
  if (result == ProjectFileMerge::Failed) {
    reportSourceControlFailure(this, provider);
    return;
  }
  if (result == ProjectFileMerge::Merged) {
    refreshSourceControlStatus();
    if (host().refreshEditors)
      host().refreshEditors();
  }
}
