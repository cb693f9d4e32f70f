#include "JavaScriptConsole.h"

#include "ESConversions.h"
#include "ESException.h"
#include "ESNativeError.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "HException.h"
#include "MyESContext.h"
#include "TolmPopupMenu.h"

#include <QContextMenuEvent>

namespace {
JavaScriptConsole *theConsole = nullptr;
}

JavaScriptConsole *JavaScriptConsole::instance() { return theConsole; }
void JavaScriptConsole::setInstance(JavaScriptConsole *console) { theConsole = console; }

namespace {
// The input history kept between runs in the hidden setting, when the
// program has environment settings.
PropertyValue *historySetting() {
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  return settings ? settings->option(QStringLiteral("Environment/JavaScript/Console History")) : nullptr;
}
} // namespace

JavaScriptConsole::JavaScriptConsole(QWidget *parent) : ConsoleWidget(parent, historySetting()) {
  setObjectName(QStringLiteral("JavaScriptConsole"));
  setFrameShape(QFrame::NoFrame);
  connect(this, &ConsoleWidget::inputReady, this, &JavaScriptConsole::process);
  startInput(QStringLiteral(">"));
}

JavaScriptConsole::~JavaScriptConsole() {
  if (theConsole == this)
    theConsole = nullptr;
}

ESContext *JavaScriptConsole::context() const { return context_.get(); }

bool JavaScriptConsole::isRunning() const { return context_ && context_->running > 0; }

void JavaScriptConsole::deleteContext() {
  if (context_ && context_->running > 0) {
    // An input is running in it: end that first; the context goes when
    // the input has unwound.
    context_->stopping = true;
    deletePending_ = true;
    return;
  }
  context_.reset();
}

void JavaScriptConsole::stop() {
  if (context_)
    context_->stopping = true;
}

void JavaScriptConsole::process(const QString &text) {
  if (!context_) {
    context_ = std::make_unique<MyESContext2>();
    ESContext::createGlobals(context_.get());
    if (initialiser_)
      initialiser_(context_.get());
  }
  MyESContext2 *c = context_.get();
  ++c->running;
  QString out;
  try {
    const ESEvalResult result = c->evaluate(QString(), text);
    if (result.status == ESEvalException) {
      const ESValue &v = result.value;
      if (v.isObject() && c->isInstance(c->errorClass->prototype(), v)) {
        const ESAtoms &atoms = esAtoms();
        const ESValue file = c->getProperty(v.object, atoms.fileName);
        // Console input has no file name: the position reads "line N".
        out = toString(c, c->getProperty(v.object, atoms.message)) + QLatin1Char('\n') +
              (file.isUndefined() || toString(c, file).isEmpty() ? QStringLiteral("line")
                                                                 : toString(c, file)) +
              QLatin1Char(':') + QString::number(toInt32(c, c->getProperty(v.object, atoms.lineNumber))) +
              QLatin1Char('\n');
      } else {
        out = QStringLiteral("Uncaught exception: ") + toString(c, v) + QLatin1Char('\n');
      }
    } else if (result.status == ESEvalStopped) {
      out = QStringLiteral("Stopped\n");
    } else if (!result.value.isUndefined()) {
      out = toString(c, result.value) + QLatin1Char('\n');
    }
  } catch (const HException &e) {
    out = QString::fromStdString(e.message) + QLatin1Char('\n');
  } catch (const ESFatalError &e) {
    // An engine failure ends this input only; the IDE goes on.
    out = QStringLiteral("Fatal error: ") + e.message + QLatin1Char('\n');
  } catch (const ESException &e) {
    out = QStringLiteral("Uncaught exception: ") + toString(c, e.value) + QLatin1Char('\n');
  }
  append(out);
  // The context may only go once no input runs in it any more.
  if (--c->running == 0) {
    const bool drop = c->stopping && context_.get() == c && deletePending_;
    c->stopping = false;
    if (drop) {
      deletePending_ = false;
      context_.reset();
    }
  }
  startInput(QStringLiteral(">"));
}

void JavaScriptConsole::fillContextMenu(QMenu *menu) {
  addContextMenuItems(menu);
  if (isRunning()) {
    menu->addSeparator();
    menu->addAction(QStringLiteral("Stop"), this, &JavaScriptConsole::stop);
  } else if (!history().isEmpty()) {
    menu->addSeparator();
    addHistoryMenu(menu);
  }
}

void JavaScriptConsole::contextMenuEvent(QContextMenuEvent *event) {
  TolmPopupMenu menu(this);
  fillContextMenu(&menu);
  menu.removeAccels();
  menu.exec(event->globalPos());
}
