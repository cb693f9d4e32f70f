#include "TolmScriptSystem.h"

#include "ESConversions.h"
#include "ESException.h"
#include "ESNativeError.h"
#include "ESNativeGlobal.h"
#include "ESObject.h"
#include "HException.h"
#include "MyESContext.h"
#include "Path.h"
#include "PelliskConsole.h"
#include "ProductIdentity.h"
#include "PunctuationProvider.h"
#include "ScriptApprovalHook.h"
#include "ScriptApproveAll.h"
#include "TolmMessageBox.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>

namespace {
ScriptSystem *theScriptSystem = nullptr;

const int GoToCode = 23;
const int OkCode = 1;
} // namespace

ScriptSystem *ScriptSystem::instance() { return theScriptSystem; }
void ScriptSystem::setInstance(ScriptSystem *system) { theScriptSystem = system; }

class TolmScriptSystem::RefuseAll : public ScriptApprovalHook {
public:
  bool approve(const QString &, const QStringList &) override { return false; }
};

TolmScriptSystem::TolmScriptSystem(QWidget *mainWindow, QObject *parent)
    : ScriptSystem(parent), mainWindow_(mainWindow), refuseAll_(std::make_unique<RefuseAll>()),
      approveAll_(std::make_unique<ScriptApproveAll>()) {
  // The user's own scripts may change files and run programs.
  mvsys_.setApprovalHook(approveAll_.get());
}

TolmScriptSystem::~TolmScriptSystem() {
  if (theScriptSystem == this)
    theScriptSystem = nullptr;
}

ESContext *TolmScriptSystem::context() const { return context_.get(); }

void TolmScriptSystem::setActions(QAction *runScript, QAction *stopScript) {
  runAction_ = runScript;
  stopAction_ = stopScript;
  if (stopAction_)
    connect(stopAction_.data(), &QAction::triggered, this, &TolmScriptSystem::requestStop);
}

void TolmScriptSystem::enterRun(bool processEvents) {
  ++depth_;
  if (depth_ == 1) {
    stop_ = false;
    context_ = std::make_unique<MyESContext>(processEvents, [this] { return stop_; });
    ESContext::createGlobals(context_.get());
    if (!installDirectory_.isEmpty())
      context_->globalClass->addLoadPath(installDirectory_ + QStringLiteral("/bin"));
    mvsys_.initialise(context_.get());
    if (initialiser_)
      initialiser_(context_.get());
    if (stopAction_)
      stopAction_->setEnabled(true);
    if (runAction_)
      runAction_->setEnabled(false);
  }
  if (depth_ == RecursionLimit)
    throw HException("script recursion limit reached");
}

void TolmScriptSystem::leaveRun() {
  if (--depth_ > 0)
    return;
  depth_ = 0;
  context_.reset();
  if (stopAction_)
    stopAction_->setEnabled(false);
  if (runAction_)
    runAction_->setEnabled(true);
}

void TolmScriptSystem::showBox(const QString &heading, const QString &text, bool goTo, const QString &fileName,
                               int line, const QString &title) {
  const int answer = TolmMessageBox::run(TolmMessageBox::Critical, mainWindow_, QString::fromUtf8(tolmName()),
                                         heading, text, goTo ? GoToCode : OkCode, goTo ? OkCode : 0);
  if (goTo && answer == GoToCode && locator_)
    locator_(normalisePath(fileName), line - 1, title);
}

void TolmScriptSystem::reportError(const ESValue &value, const QString &fileName) {
  ESContext *c = context_.get();
  if (value.isObject() && c->isInstance(c->errorClass->prototype(), value)) {
    const ESAtoms &atoms = esAtoms();
    ESObject *error = value.object;
    const int line = toInt32(c, c->getProperty(error, atoms.lineNumber));
    const ESValue fileValue = c->getProperty(error, atoms.fileName);
    // Console and command inputs carry no file name: name the file given,
    // never "undefined".
    QString file = fileValue.isUndefined() ? fileName : toString(c, fileValue);
    const ESValue sourceValue = c->getProperty(error, atoms.sourceLine);
    const QString source = sourceValue.isUndefined() ? QString() : toString(c, sourceValue);
    const QString message = toString(c, c->getProperty(error, atoms.message));
    QString detail;
    if (line > 0)
      detail = QStringLiteral("At line %1 of %2").arg(line).arg(normalisePath(file));
    if (!source.isEmpty())
      detail += QStringLiteral("\n\nSource line in error: ") + source;
    while (detail.startsWith(QLatin1Char('\n')))
      detail.remove(0, 1);
    showBox(QStringLiteral("Script runtime error ") + PunctuationProvider::global().dash() + QLatin1Char(' ') + message,
            detail, line > 0, file, line, message);
  } else {
    showBox(QStringLiteral("Script runtime error"), QStringLiteral("Uncaught exception: ") + toString(c, value),
            false, QString(), 0, QString());
  }
}

bool TolmScriptSystem::runText(const QString &source, bool processEvents, QStringList *output,
                               const QString &fileName) {
  struct Leave {
    TolmScriptSystem *s;
    ~Leave() { s->leaveRun(); }
  } leave{this};
  enterRun(processEvents);
  try {
    const ESEvalResult result = context_->evaluate(fileName, source);
    if (result.status == ESEvalException) {
      reportError(result.value, fileName);
      return false;
    }
    if (result.status == ESEvalStopped)
      return false; // stopped on request: not an error, no message
    if (output && !result.value.isUndefined()) {
      if (result.value.isObject()) {
        for (const ESProperty &p : result.value.object->properties) {
          if (p.flags & ES_DONTENUM)
            continue;
          output->append(p.name->text);
          output->append(toString(context_.get(), p.value));
        }
      } else {
        output->append(toString(context_.get(), result.value));
      }
    }
    return true;
  } catch (const ESFatalError &e) {
    showBox(QStringLiteral("Script Fatal Error"), e.message, false, QString(), 0, QString());
    return false;
  } catch (const ESException &e) {
    reportError(e.value, fileName);
    return false;
  }
}

bool TolmScriptSystem::run(const QString &source, bool processEvents, const QString &fileName) {
  return runText(source, processEvents, nullptr, fileName);
}

QStringList TolmScriptSystem::evaluate(const QString &source, bool processEvents, const QString &fileName) {
  QStringList out;
  if (!runText(source, processEvents, &out, fileName))
    return QStringList();
  return out;
}

QStringList TolmScriptSystem::evaluateFromSolution(const QString &source, const QString &fileName) {
  struct Restore {
    MVSysESClass &m;
    ScriptApprovalHook *before;
    ~Restore() { m.setApprovalHook(before); }
  } restore{mvsys_, approveAll_.get()};
  mvsys_.setApprovalHook(solutionApproval_ ? solutionApproval_ : refuseAll_.get());
  return evaluate(source, true, fileName);
}

bool TolmScriptSystem::runFile(const QString &path, bool processEvents) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    showBox(QStringLiteral("Script runtime error"), QStringLiteral("Can't open file %1").arg(path), false,
            QString(), 0, QString());
    return false;
  }
  const QByteArray bytes = file.readAll();
  if (!path.endsWith(QLatin1String(".fs"), Qt::CaseInsensitive))
    return run(QString::fromUtf8(bytes), processEvents, QFileInfo(path).absoluteFilePath());
  // A Forth file: its own interpreter, one line at a time; the first error
  // ends it and is shown with its line.
  PelliskConsole forth;
  const QStringList lines = QString::fromLatin1(bytes).split(QLatin1Char('\n'));
  for (int i = 0; i < lines.size(); ++i) {
    QString line = lines.at(i);
    if (line.endsWith(QLatin1Char('\r')))
      line.chop(1);
    forth.process(line);
    if (!forth.lastError().isEmpty()) {
      const QString name = QFileInfo(path).absoluteFilePath();
      showBox(QStringLiteral("Script runtime error ") + PunctuationProvider::global().dash() + QLatin1Char(' ') +
                  forth.lastError(),
              QStringLiteral("At line %1 of %2").arg(i + 1).arg(normalisePath(name)), true, name, i + 1,
              forth.lastError());
      return false;
    }
  }
  return true;
}
