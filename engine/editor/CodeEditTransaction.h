#pragma once
// One undo step: the actions of one command, in the order they were made,
// and the kind that names the step in the undo and redo menus.

#include "CodeEditAction.h"

#include <QString>

#include <memory>
#include <vector>

class CodeEditTransaction {
public:
  enum Kind {
    Macro = 0, Cut = 1, Paste, Delete, Move, Copy, Indent, Outdent, LineTyping, Typing, MakeUppercase,
    MakeLowercase, SwitchCase, Comment, Uncomment, SortAscending, SortDescending, TransposeLines,
    TransposeWords, TemplateExpansion, Tabify, Untabify, Align, MacroKind
  };
  explicit CodeEditTransaction(int kind) : kind_(kind) {}

  int kind() const { return kind_; }
  // The menu text of a kind ("Typing" for 8 and 9, "Macro" for unknown ones).
  static QString kindText(int kind);
  QString description() const { return kindText(kind_); }

  void append(std::unique_ptr<CodeEditAction> action) { actions_.push_back(std::move(action)); }
  bool isEmpty() const { return actions_.empty(); }
  int actionCount() const { return int(actions_.size()); }
  CodeEditAction *action(int i) const { return actions_[size_t(i)].get(); }
  // Moves every action of other to the end of this one.
  void takeActions(CodeEditTransaction &other);

  void undo(CodeEditDocument *document);
  void redo(CodeEditDocument *document);

  CodeBufferPosition caretAfter;
  // The caret and selection when the command began (anchor line -1: none), put back
  // by undo so that an undone command leaves the view as it found it.
  CodeBufferPosition anchorBefore{-1, -1}, endBefore{-1, -1};
  CodeBufferPosition caretBefore;

private:
  int kind_;
  std::vector<std::unique_ptr<CodeEditAction>> actions_;
};
