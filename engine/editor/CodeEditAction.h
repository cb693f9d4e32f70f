#pragma once
// One recorded change of an editor's text and its reversal.  The three
// kinds (insertion, deletion, within-line replacement) share this base;
// a transaction owns the actions it holds.

#include "CodeBufferPosition.h"

#include <QString>

class CodeEditDocument;

class CodeEditAction {
public:
  virtual ~CodeEditAction() = default;
  virtual void undo(CodeEditDocument *document) = 0;
  virtual void redo(CodeEditDocument *document) = 0;
  virtual QString description() const = 0;

protected:
  // The text cut to 10 characters and "..." when longer.
  static QString shortened(const QString &text);
};

class CodeEditInsertAction : public CodeEditAction {
public:
  CodeEditInsertAction(const QString &t, CodeBufferPosition s, CodeBufferPosition e) : text(t), start(s), end(e) {}
  void undo(CodeEditDocument *document) override;
  void redo(CodeEditDocument *document) override;
  QString description() const override;
  QString text;
  CodeBufferPosition start, end;
};

class CodeEditDeleteAction : public CodeEditAction {
public:
  CodeEditDeleteAction(const QString &t, CodeBufferPosition s, CodeBufferPosition e) : text(t), start(s), end(e) {}
  void undo(CodeEditDocument *document) override;
  void redo(CodeEditDocument *document) override;
  QString description() const override;
  QString text;
  CodeBufferPosition start, end;
};

class CodeEditReplaceAction : public CodeEditAction {
public:
  CodeEditReplaceAction(const QString &o, const QString &n, CodeBufferPosition p) : oldText(o), newText(n), position(p) {}
  void undo(CodeEditDocument *document) override;
  void redo(CodeEditDocument *document) override;
  QString description() const override;
  QString oldText, newText;
  CodeBufferPosition position;
};
