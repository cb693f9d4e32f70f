#include "FSConsole.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "HException.h"
#include "PelliskConsole.h"
#include "TolmPopupMenu.h"

#include <QContextMenuEvent>

namespace {
// The console's history between runs: the given store, else the hidden
// setting of the environment settings when the program has them.
PropertyValue *historyOrSetting(PropertyValue *historyStore, const char *key) {
  if (historyStore) return historyStore;
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  return settings ? settings->option(QString::fromLatin1(key)) : nullptr;
}
} // namespace

FSConsole::FSConsole(QWidget *parent, PropertyValue *historyStore, PelliskIdeInterface *ide)
    : FSConsole(parent, historyOrSetting(historyStore, "Environment/Pellisk/Console History"),
                std::make_unique<PelliskConsole>(ide)) {}

FSConsole::FSConsole(QWidget *parent, PropertyValue *historyStore, std::unique_ptr<PelliskConsole> engine)
    : ConsoleWidget(parent, historyStore, engine.get()), engine_(std::move(engine)) {
  setObjectName(QStringLiteral("FSConsole"));
  setFrameShape(QFrame::NoFrame);
  setEchoNewline(false);
  connect(this, &ConsoleWidget::inputReady, this, &FSConsole::process);
  append(engine_->banner());
  startInput(QString());
}

FSConsole::~FSConsole() = default;

void FSConsole::process(const QString &line) {
  QString answer;
  try {
    answer = engine_->process(line);
  } catch (const HException &e) {
    answer = QStringLiteral(" ") + QString::fromStdString(e.message) + QLatin1Char('\n');
  }
  append(answer);
  startInput(engine_->prompt());
}

void FSConsole::fillContextMenu(QMenu *menu) {
  addContextMenuItems(menu);
  if (!history().isEmpty()) {
    menu->addSeparator();
    addHistoryMenu(menu);
  }
}

void FSConsole::contextMenuEvent(QContextMenuEvent *event) {
  TolmPopupMenu menu(this);
  fillContextMenu(&menu);
  menu.removeAccels();
  menu.exec(event->globalPos());
}
