#pragma once
// The JavaScript console: statements typed at the ">" prompt run in a
// context kept between inputs; the result or the error is written below.

#include "ConsoleWidget.h"

#include <functional>
#include <memory>

class ESContext;
class MyESContext2;

class JavaScriptConsole : public ConsoleWidget {
  Q_OBJECT
public:
  // Defines the main window's script objects in a new console context.
  using ContextInitialiser = std::function<void(ESContext *context)>;

  explicit JavaScriptConsole(QWidget *parent = nullptr);
  ~JavaScriptConsole() override;

  void setContextInitialiser(ContextInitialiser initialiser) { initialiser_ = std::move(initialiser); }
  ESContext *context() const;
  // An input is running (the context menu then offers "Stop").
  bool isRunning() const;

  // The console the Echo methods write to (null when none was made).
  static JavaScriptConsole *instance();
  static void setInstance(JavaScriptConsole *console);

  // The context menu's items.
  void fillContextMenu(QMenu *menu);

public slots:
  void deleteContext();

protected slots:
  void process(const QString &text);
  void stop();

protected:
  void contextMenuEvent(QContextMenuEvent *event) override;

private:
  std::unique_ptr<MyESContext2> context_;
  ContextInitialiser initialiser_;
  bool deletePending_ = false;
};
