#pragma once
// The Forth console window: Forth text typed one line at a time, its
// output, errors and " OK" on the same line, word-name completion and an
// input history kept in the environment settings.

#include "ConsoleWidget.h"

#include <memory>

class PelliskConsole;
class PelliskIdeInterface;
class PropertyValue;

class FSConsole : public ConsoleWidget {
  Q_OBJECT
public:
  // historyStore: the "Environment/Pellisk/Console History" setting (may be
  // null); ide: what the IDE words reach (may be null).
  explicit FSConsole(QWidget *parent = nullptr, PropertyValue *historyStore = nullptr,
                     PelliskIdeInterface *ide = nullptr);
  ~FSConsole() override;

  PelliskConsole &engine() { return *engine_; }
  void fillContextMenu(QMenu *menu);

protected slots:
  void process(const QString &line);

protected:
  void contextMenuEvent(QContextMenuEvent *event) override;

private:
  FSConsole(QWidget *parent, PropertyValue *historyStore, std::unique_ptr<PelliskConsole> engine);
  std::unique_ptr<PelliskConsole> engine_;
};
