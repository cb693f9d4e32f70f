#pragma once
// What the command-line providers share: commands run through the host in
// the working copy's root, the last command and its output kept for the
// IDE's failure report, and the multi-file operation's overall result.

#include "SourceCodeControlInterface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

class CommandLineProvider : public SourceCodeControlSystemProviderInterface
{
public:
  void initialise(SourceCodeControlSystemProviderInterfaceHelpers *host) override { host_ = host; }
  void setOption(const QString &name, const QString &value) override
  {
    if (name.endsWith(QLatin1String("/Program")) && !value.isEmpty())
      program_ = value;
  }
  bool checkLogin(const QString &) override { return true; }
  // The information controls() gave: the working copy's root, then the
  // directory asked about.
  bool login(const QString &, const QString &, const QString &information, QString &root,
             QString &subDirectory) override
  {
    const QStringList parts = information.split(QLatin1Char('\n'));
    root_ = parts.value(0);
    const QString directory = QFileInfo(parts.value(1)).canonicalFilePath();
    const QString top = QFileInfo(root_).canonicalFilePath();
    subDirectory_ = directory.startsWith(top + QLatin1Char('/')) ? directory.mid(top.size() + 1) : QString();
    root = root_;
    subDirectory = subDirectory_;
    return !root_.isEmpty();
  }

  void logout() override {}
  void purgeStatus(int) override {}
  bool fileSaved(const QString &) override { return true; }
  QString repositoryRoot() override { return root_; }
  // The explorer's path is the root, or the root and names below it.
  bool list(const QString &repositoryPath, bool directoriesOnly, int &count) override
  {
    names_.clear();
    count = 0;
    QString relative = repositoryPath;
    if (relative == root_)
      relative.clear();
    else if (!root_.isEmpty() && relative.startsWith(root_ + QLatin1Char('/')))
      relative = relative.mid(root_.size() + 1);
    while (relative.endsWith(QLatin1Char('/')))
      relative.chop(1);
    if (!listRepository(relative, directoriesOnly, names_)) {
      names_.clear();
      operationFailed_ = true;
      return false;
    }
    count = int(names_.size());
    return true;
  }
  QString nextName() override { return names_.isEmpty() ? QString() : names_.takeFirst(); }
  QString lastCommand() override { return lastCommand_; }
  QString lastOutput() override { return lastOutput_; }
  void beginOperation() override { operationFailed_ = false; }
  bool endOperation() override { return !operationFailed_; }

protected:
  // The names in a directory of the repository (a path relative to the
  // root, empty for the root), as the repository holds it.
  virtual bool listRepository(const QString &relative, bool directoriesOnly, QStringList &names) = 0;
  // The program's standard output as one text, line feeds between lines.
  QString outputText() const { return output_.join(QLatin1Char('\n')); }

  // Runs the program with the arguments in the working copy's root; true
  // for exit status 0.  The output lines are in output_.
  bool run(const QStringList &arguments, const QString &directory = QString())
  {
    const QStringList command = QStringList{program_} + arguments;
    lastCommand_ = command.join(QLatin1Char(' '));
    output_.clear();
    outputBytes_.clear();
    if (!host_) {
      lastOutput_ = QStringLiteral("no host to run commands");
      operationFailed_ = true;
      return false;
    }
    const int status = host_->runCommand(command, directory.isEmpty() ? root_ : directory);
    output_ = host_->standardOutput();
    outputBytes_ = host_->standardOutputBytes();
    lastOutput_ = (output_ + host_->standardError()).join(QLatin1Char('\n'));
    if (status != 0)
      operationFailed_ = true;
    return status == 0;
  }
  // The argument for a repository path: "." for the root.
  static QString pathArgument(const QString &repositoryPath)
  {
    return repositoryPath.isEmpty() ? QStringLiteral(".") : repositoryPath;
  }
  // Writes the command's output to a file, byte for byte.
  bool writeOutput(const QString &localFile)
  {
    QFile file(localFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return false;
    return file.write(outputBytes_) == outputBytes_.size() && file.flush();
  }
  // The fields of NUL-separated output (as `-z` options write it), each a
  // file name as the file system spells it; no empty field after the last NUL.
  QStringList nulFields() const
  {
    QStringList fields;
    qsizetype start = 0;
    for (qsizetype i = 0; i < outputBytes_.size(); ++i)
      if (outputBytes_[i] == '\0') {
        fields << QFile::decodeName(outputBytes_.mid(start, i - start));
        start = i + 1;
      }
    if (start < outputBytes_.size())
      fields << QFile::decodeName(outputBytes_.mid(start));
    return fields;
  }

  SourceCodeControlSystemProviderInterfaceHelpers *host_ = nullptr;
  QString program_;
  QString root_;
  QString subDirectory_;
  QStringList output_;
  QByteArray outputBytes_;
  QStringList names_;
  QString lastCommand_, lastOutput_;
  bool operationFailed_ = false;
};
