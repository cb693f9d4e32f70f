#pragma once
// An interactive console over the text log: output scrolls above, and the
// last line holds a prompt and the line being typed, with its own cursor,
// history and word completion. Return hands the line out with inputReady.

#include "TextLogWidget.h"

#include <QPointer>
#include <QStringList>

class AutocompleteInterface;
class PropertyValue;
class TolmListBox;

class ConsoleWidget : public TextLogWidget {
  Q_OBJECT
public:
  // historyStore: a string-list setting that keeps the history between
  // runs (may be null); completionProvider: the word completions (may be
  // null). Neither is owned.
  ConsoleWidget(QWidget *parent = nullptr, PropertyValue *historyStore = nullptr,
                AutocompleteInterface *completionProvider = nullptr);
  ~ConsoleWidget() override;

  void setEchoNewline(bool on) { echoNewline_ = on; }
  bool echoNewline() const { return echoNewline_; }
  bool inputActive() const { return inputActive_; }
  QString input() const { return input_; }
  int inputCursor() const { return inputCursor_; }
  QString prompt() const { return prompt_; }
  QStringList history() const { return history_; }
  int historyIndex() const { return historyIndex_; }
  bool overwrite() const { return overwrite_; }
  TolmListBox *completionList() const { return completionList_; }

  void insertText(const QString &text) override;
  void addContextMenuItems(QMenu *menu) override;

public slots:
  void startInput();
  void startInput(const QString &prompt);
  void setInputString(const QString &text);
  void historySelected(int index);
  void completionSelected(const QString &text);
  void lineStart();
  void lineEnd();
  void del();
  void deleteBack();
  void overwriteToggle();
  void addHistoryMenu(QMenu *menu);
  void clear() override;

signals:
  void inputReady(const QString &text);

protected:
  void keyPressEvent(QKeyEvent *event) override;
  // The log's items, then the history submenu when there are earlier lines.
  void contextMenuEvent(QContextMenuEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void showInput(const QString &text, int cursor);
  void typeCharacter(QChar c);
  void endInput();
  void complete();
  void closeCompletion();

  bool inputActive_ = false;
  int inputCursor_ = 0;
  int historyIndex_ = 0;
  QString prompt_;
  QString input_;
  QStringList history_;
  bool overwrite_ = false;
  bool echoNewline_ = true;
  TolmListBox *completionList_ = nullptr;
  AutocompleteInterface *completionProvider_;
  int completionStart_ = -1;
  PropertyValue *historyStore_;
};
