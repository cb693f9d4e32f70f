#include "STAPLScripts.h"

#include "BuildLog.h"
#include "OutputWindow.h"
#include "STAPLDiagnosticParser.h"
#include "STAPLLog.h"
#include "STAPLPlayer.h"
#include "STAPLScriptFileType.h"
#include "TolmMessageBox.h"
#include "TolmWindow.h"

#include "Bookmark.h"
#include "ProductIdentity.h"

#include <QFile>

namespace
{
// The player's messages as rows of the pane: groups as groups, plain
// messages in its text view, errors as error rows, and the player's
// diagnostic lines read by the pane's parser into rows that lead to their
// file and line.
class BuildLogSTAPLLog : public STAPLLog
{
public:
  explicit BuildLogSTAPLLog(BuildLog *log) : log_(log) {}

  void clear() override
  {
    log_->clear();
    errors_ = 0;
  }
  void beginGroup(const QString &title, int flags) override { log_->beginGroup(title, flags); }
  void endGroup() override { log_->endGroup(); }
  void addMessage(const QString &text, int) override { log_->addPlainOutput(0, text); }
  void addError(const QString &text) override
  {
    errors_++;
    log_->addPlainOutput(0, QStringLiteral("error: ") + text);
    Bookmark mark(QString(), -1, -1, text);
    mark.setKind(Bookmark::Error);
    log_->addDiagnostic(0, log_->groupItem(), mark);
  }
  void processOutput(const QString &line, bool fromTool) override
  {
    BuildLogItem *row = log_->processOutput(line, fromTool);
    if (row && row->bookmark().kind() == Bookmark::Error)
      errors_++;
  }
  int errorCount() const override { return errors_; }

private:
  BuildLog *log_;
  int errors_ = 0;
};
} // namespace

STAPLScriptRunner::STAPLScriptRunner(TolmWindow *window) : window_(window) {}

STAPLScriptRunner::~STAPLScriptRunner() = default;

BuildLog *STAPLScriptRunner::prepareLog()
{
  if (!log_) {
    log_ = new BuildLog(nullptr, QStringLiteral("STAPL Script"));
    log_->setDiagnosticParser(new STAPLDiagnosticParser);
    window_->addOutputPane(log_, QStringLiteral("STAPL Script"));
    if (OutputWindow *output = window_->outputWindow()) {
      output->showLog(QStringLiteral("STAPL Script"));
      output->show();
    }
  }
  log_->clear();
  return log_;
}

bool STAPLScriptRunner::runFile(const QString &path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    TolmMessageBox::run(3, window_, QString::fromUtf8(tolmName()), QStringLiteral("Can't open file"),
                        QStringLiteral("%1\n\nCan't open file for reading.").arg(path), 1);
    return false;
  }
  // Scripts are 8-bit text.
  const QString text = QString::fromLatin1(file.readAll());
  file.close();
  play(path, text);
  return true;
}

int STAPLScriptRunner::play(const QString &path, const QString &text)
{
  BuildLogSTAPLLog log(prepareLog());
  STAPLPlayer player;
  player.setLog(&log);
  if (target_)
    player.setTarget(target_());
  // Cancel from the IDE's own cancel request (Escape during long work).
  player.setCancelCheck([this] { return window_->isCancelRequested(); });
  if (setup_)
    setup_(player);
  return player.run(path, text);
}
