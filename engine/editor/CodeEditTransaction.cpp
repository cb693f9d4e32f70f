#include "CodeEditTransaction.h"

QString CodeEditTransaction::kindText(int kind) {
  static const char *const texts[] = {"Macro",          "Cut",         "Paste",           "Delete",
                                      "Move",           "Copy",        "Indent",          "Outdent",
                                      "Typing",         "Typing",      "Make Uppercase",  "Make Lowercase",
                                      "Switch Case",    "Comment",     "Uncomment",       "Sort Ascending",
                                      "Sort Descending", "Transpose Lines", "Transpose Words", "Template Expansion",
                                      "Tabify",         "Untabify",    "Align",           "Macro"};
  if (kind < 0 || kind > 23) kind = 0;
  return QString::fromLatin1(texts[kind]);
}

void CodeEditTransaction::takeActions(CodeEditTransaction &other) {
  for (auto &a : other.actions_) actions_.push_back(std::move(a));
  other.actions_.clear();
}

void CodeEditTransaction::undo(CodeEditDocument *document) {
  for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) (*it)->undo(document);
}

void CodeEditTransaction::redo(CodeEditDocument *document) {
  for (auto &a : actions_) a->redo(document);
}
