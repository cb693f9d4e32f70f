#pragma once

#include "SourceBrowserEventInterface.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

// One row of a C or C++ outline: what it stands for (its kind, as the icons
// tell them apart), its text, the declaration's bare name and scope, its
// 0-based line and whether it shows open.  The outline window shows these
// rows; the tree is the window's model.
struct CodeOutlineItem
{
  enum Kind { AccessSection = 0, Class = 1, Function = 2, Variable = 3, Typedef = 4, Structure = 5, Directive = 8,
              Define = 9, Include = 10, CommentTag = 11 };

  int kind = 0;
  QString text;
  QString scope;
  QString name;
  int line = 0;
  bool open = false;
  // A row that only holds a run of whole conditional blocks.
  bool conditionalGroup = false;
  CodeOutlineItem *parent = nullptr;
  std::vector<std::unique_ptr<CodeOutlineItem>> children;

  CodeOutlineItem *lastChild() const { return children.empty() ? nullptr : children.back().get(); }
};

// Builds the outline of a C or C++ file from the parser's events alone, in
// the order they arrive; runs of similar rows may be folded under group rows
// as the outline settings ask.
class CPreviewOutliner : public SourceBrowserEventInterface
{
public:
  // The outline settings by name ("Windows/Outline/Group Includes", ...),
  // read at each event; none given reads every setting as false.
  explicit CPreviewOutliner(std::function<bool(const QString &)> setting = {});

  // The top-level rows.
  CodeOutlineItem &top() { return root; }

  void preprocessorLine(const QString &text, int line) override;
  void commentTag(const QString &tag, int line) override;
  void scopeBegin(int kind, const QString &name, const QString &text, const QString &scope, int line) override;
  void scopeEnd() override;
  void declaration(int kind, const QString &name, const QString &text, int line) override;
  void accessSpecifier(int access, int line) override;

private:
  bool setting(const char *name) const;
  CodeOutlineItem *addItem(int kind, const QString &text, const QString &scope, int line);
  void enterScope();
  void leaveScope();
  void closeGroup();
  // Leaves a run of grouped conditional blocks when what follows is no
  // further conditional block of the run.
  void closeConditionalGroup();
  // Puts the conditional block that ended just before into a new group row,
  // as the first of a run; false when no whole conditional block precedes.
  bool groupPreviousConditional();
  void addToGroup(const QString &text, int kind, const QString &scope, const QString &groupText, int line, bool open);
  void addGrouped(const char *name, const QString &text, int kind, const QString &scope, const QString &groupText,
                  int line, bool open);
  CodeOutlineItem *parentRow() const { return parentItem ? parentItem : const_cast<CodeOutlineItem *>(&root); }

  std::function<bool(const QString &)> settings;
  CodeOutlineItem root;
  CodeOutlineItem *currentItem = nullptr;
  CodeOutlineItem *parentItem = nullptr;
};
