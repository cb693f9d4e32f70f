#include "InstallContext.h"

#include "InstallMedia.h"

#include "FileUtilities.h"
#include "Path.h"
#include "ProductIdentity.h"
#include "QTxProcess.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <cstdlib>

InstallApplication *installApplication = nullptr;

namespace {

struct Macro
{
  QString text;
  bool path = false;
};

QMap<QString, Macro> &macroTable()
{
  static QMap<QString, Macro> table;
  return table;
}

InstallLocateHandler &locateHandler()
{
  static InstallLocateHandler handler;
  return handler;
}

InstallQuestionHandler &questionHandler()
{
  static InstallQuestionHandler handler;
  return handler;
}

enum Remembered
{
  Ask,
  YesToAll,
  NoToAll
};
Remembered overwriteAnswer = Ask;
Remembered readOnlyAnswer = Ask;

QString expandedValue(const Macro &macro)
{
  return macro.path ? normalisePath(macro.text) : macro.text;
}

} // namespace

namespace {
bool cancelRequested = false;
}

namespace {
InstallJournal &installJournal()
{
  static InstallJournal journal;
  return journal;
}
} // namespace

void setInstallJournal(InstallJournal journal)
{
  installJournal() = std::move(journal);
}

void noteInstallWriting()
{
  if (installJournal())
    installJournal()();
}

void requestInstallCancel(bool requested)
{
  cancelRequested = requested;
}

bool installCancelRequested()
{
  return cancelRequested;
}

void checkInstallCancel()
{
  if (cancelRequested)
    throw InstallUserCancelException();
}

void setInstallLocateHandler(InstallLocateHandler handler)
{
  locateHandler() = std::move(handler);
}

void setInstallQuestionHandler(InstallQuestionHandler handler)
{
  questionHandler() = std::move(handler);
}

int askInstallQuestion(const QString &message, const QString &detail, int buttons, int defaultButton)
{
  const InstallQuestionHandler &handler = questionHandler();
  if (!handler)
    return defaultButton;
  return handler(expandInstallMacros(message), expandInstallMacros(detail), buttons, defaultButton);
}

void setInstallMacro(const QString &name, const QString &text)
{
  Macro &macro = macroTable()[name];
  macro.text = text;
  macro.path = true;
}

void setInstallMacroText(const QString &name, const QString &text)
{
  macroTable()[name].text = text;
}

QString installMacroText(const QString &name)
{
  auto it = macroTable().constFind(name);
  if (it == macroTable().constEnd())
    return QString();
  return expandInstallMacros(expandedValue(*it));
}

int installMacroInt(const QString &name)
{
  return installMacroText(name).toInt();
}

void setInstallMacroInt(const QString &name, int number)
{
  setInstallMacroText(name, QString::number(number));
}

void clearInstallMacros()
{
  macroTable().clear();
}

void defineInstallMacros(const QString &programPath)
{
  const QString product = QString::fromUtf8(productName());
  const QString version = QString::fromUtf8(majorVersionString()) + QString::fromUtf8(minorVersionString());
  setInstallMacroText(QStringLiteral("Company"), QString::fromUtf8(companyName()));
  setInstallMacroText(QStringLiteral("Product"), product);
  setInstallMacroText(QStringLiteral("Version"), version);
  setInstallMacro(QStringLiteral("SrcDir"), QStringLiteral("$(SrcInstallerDir)"));
  QString folder = (product + QLatin1Char('_') + version).toLower();
  folder.replace(QLatin1Char(' '), QLatin1Char('_'));
  setInstallMacro(QStringLiteral("DestDir"), QStringLiteral("$(OSAppDir)/") + folder);
  setInstallMacro(QStringLiteral("ProgramFolderDir"), QStringLiteral("$(Company)/$(Product) $(Version)"));
  setInstallMacro(QStringLiteral("InstallerDir"), QStringLiteral("$(DestDir)/bin"));
  setInstallMacro(QStringLiteral("ProductRegKey"), QStringLiteral("$(Company)/$(Product)"));
  setInstallMacro(QStringLiteral("SrcInstallerDir"), QFileInfo(programPath).absolutePath());
  setInstallMacro(QStringLiteral("CurrentDir"), QDir::currentPath());
  setInstallMacro(QStringLiteral("OSRootDir"), QStringLiteral("/"));
  setInstallMacro(QStringLiteral("OSDir"), QStringLiteral("/"));
  setInstallMacro(QStringLiteral("OSArch"), QStringLiteral("x86"));
  setInstallMacro(QStringLiteral("OSAppDir"), QStringLiteral("/usr/share"));
  setInstallMacro(QStringLiteral("HomeDir"), QDir::homePath());
  QString tmp;
  for (const char *name : {"TMP", "TEMP", "TMPDIR"}) {
    tmp = QString::fromLocal8Bit(qgetenv(name));
    if (!tmp.isEmpty())
      break;
  }
  setInstallMacro(QStringLiteral("TmpDir"), tmp.isEmpty() ? QStringLiteral("/tmp") : tmp);
}

QString expandInstallMacros(const QString &text)
{
  QString result = text;
  const QMap<QString, Macro> &table = macroTable();
  for (int pass = 0; pass < maxInstallMacroPasses; ++pass) {
    const QString before = result;
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
      const QString reference = QStringLiteral("$(") + it.key() + QLatin1Char(')');
      if (result.contains(reference))
        result.replace(reference, expandedValue(*it));
      if (result.size() > maxInstallMacroLength)
        return result;
    }
    if (result == before)
      break;
  }
  return result;
}

InstallApplication::InstallApplication()
{
  installApplication = this;
}

InstallApplication::~InstallApplication()
{
  if (installApplication == this)
    installApplication = nullptr;
}

void InstallApplication::setMode(Mode mode)
{
  if (mode == mode_)
    return;
  mode_ = mode;
  emit modeChanged(mode);
}

InstallMedia *InstallApplication::installMedia() const
{
  if (!media_)
    throw InstallException(QStringLiteral("No installation media"));
  return media_.get();
}

void InstallApplication::setInstallMedia(std::unique_ptr<InstallMedia> media)
{
  media_ = std::move(media);
}

void InstallApplication::queueCommand(const QString &command, bool unique)
{
  if (unique && commands_.contains(command))
    return;
  commands_.append(command);
}

void InstallApplication::runQueuedCommands()
{
  for (const QString &command : commands_) {
    const QStringList words = splitCommandLine(command);
    if (!words.isEmpty())
      runProcess(words, false);
  }
}

QString locateSourceFile(const QString &path)
{
  QString text = path;
  QString expanded = expandInstallMacros(text);
  // Each answer is tried; a bounded number of them keeps a handler that
  // never gives up from looping for ever.
  for (int attempt = 0; attempt < 1000 && !QFileInfo::exists(expanded); ++attempt) {
    const InstallLocateHandler &handler = locateHandler();
    if (!handler || !handler(text))
      break;
    expanded = expandInstallMacros(text);
  }
  if (QFileInfo::exists(expanded))
    return expanded;
  throw InstallException(QStringLiteral("Cannot find file '") + QFileInfo(expanded).fileName() + QLatin1Char('\''));
}

bool mayWriteDestination(qint64 sourceTime, quint64 sourceSize, const QString &destination)
{
  const QFileInfo info(destination);
  if (!info.exists() && !info.isSymLink())
    return true;
  if (!confirmOverwrite(sourceTime, sourceSize, destination))
    return false;
  if (info.isWritable())
    return true;
  return confirmReadOnlyOverwrite(destination);
}

bool confirmOverwrite(qint64 sourceTime, quint64 sourceSize, const QString &destination)
{
  if (overwriteAnswer == NoToAll)
    return false;
  const QFileInfo info(destination);
  const qint64 time = info.lastModified().toSecsSinceEpoch();
  if (time == sourceTime && quint64(info.size()) == sourceSize)
    return false;
  if (overwriteAnswer == YesToAll)
    return true;
  const QString name = info.fileName();
  const QString path = normalisePath(info.absoluteFilePath());
  QString caption;
  QString text = QStringLiteral("Do you want to overwrite \"") + path + QLatin1Char('"');
  int defaultButton;
  if (time == sourceTime) {
    caption = name + QStringLiteral(" already exists");
    text += QLatin1Char('?');
    defaultButton = CheckNo;
  } else if (time < sourceTime) {
    caption = QStringLiteral("Older version of ") + name + QStringLiteral(" already exists");
    text += QStringLiteral(" with newer file?");
    defaultButton = CheckYes;
  } else {
    caption = QStringLiteral("Newer version of ") + name + QStringLiteral(" already exists");
    text += QStringLiteral(" with older file?");
    defaultButton = CheckNo;
  }
  const int answer = askInstallQuestion(caption, text, CheckYes | CheckYesToAll | CheckNo | CheckNoToAll | CheckCancel,
                                        defaultButton);
  switch (answer) {
  case CheckYesToAll:
    overwriteAnswer = YesToAll;
    return true;
  case CheckNoToAll:
    overwriteAnswer = NoToAll;
    return false;
  case CheckCancel:
    throw InstallUserCancelException();
  case CheckYes:
    return true;
  default:
    return false;
  }
}

bool confirmReadOnlyOverwrite(const QString &destination)
{
  if (readOnlyAnswer == NoToAll)
    return false;
  const QFileInfo info(destination);
  const QString name = info.fileName();
  const QString path = normalisePath(info.absoluteFilePath());
  if (readOnlyAnswer == Ask) {
    const int answer = askInstallQuestion(
        name + QStringLiteral(" is a read only file"),
        QStringLiteral("Do you want to overwrite read only file \"") + path + QStringLiteral("\"?"),
        CheckYes | CheckYesToAll | CheckNo | CheckNoToAll | CheckCancel, CheckNo);
    switch (answer) {
    case CheckYesToAll:
      readOnlyAnswer = YesToAll;
      break;
    case CheckNoToAll:
      readOnlyAnswer = NoToAll;
      return false;
    case CheckCancel:
      throw InstallUserCancelException();
    case CheckYes:
      break;
    default:
      return false;
    }
  }
  for (;;) {
    if (setFileWritable(destination, true) && QFileInfo(destination).isWritable())
      return true;
    const int answer = askInstallQuestion(QStringLiteral("Cannot make ") + name + QStringLiteral(" writable"),
                                          QStringLiteral("Do you want to skip over installation of ") + path +
                                              QLatin1Char('?'),
                                          CheckYes | CheckNo | CheckCancel, CheckYes);
    if (answer == CheckCancel)
      throw InstallUserCancelException();
    if (answer != CheckNo)
      return false;
  }
}

void resetOverwriteAnswers()
{
  overwriteAnswer = Ask;
  readOnlyAnswer = Ask;
}
