/*
 * Builds the outline tree of a C or C++ source from parser events that arrive in source order. Two
 * pointers act as a cursor: parentItem is the row whose children are being filled, null at the top
 * level, and currentItem is the last row at that level, null while it is empty. The event methods
 * add rows at the cursor and step in and out with enterScope() and leaveScope(). Depending on the
 * settings callback, runs of like rows are folded under a group row, which the cursor then enters,
 * so each event first closes the groups it does not belong to.
 */
#include "CPreviewOutliner.h"

#include <QRegularExpression>

CPreviewOutliner::CPreviewOutliner(std::function<bool(const QString &)> setting) : settings(std::move(setting))
{
  root.kind = -1;
}

// With an empty callback every setting counts as off.
bool CPreviewOutliner::setting(const char *name) const
{
  return settings && settings(QString::fromLatin1(name));
}

CodeOutlineItem *CPreviewOutliner::addItem(int kind, const QString &text, const QString &scope, int line)
{
  auto item = std::make_unique<CodeOutlineItem>();
  item->kind = kind;
  item->scope = scope;
  item->name = text;
  // The text shown carries the scope, as in Foo::bar, while name stays bare. Callers may replace
  // the name afterwards.
  item->text = scope.isEmpty() ? text : scope + QStringLiteral("::") + text;
  item->line = line;
  CodeOutlineItem *under = parentRow();
  item->parent = under;
  // Taken before the move below empties item. The pointer stays valid as the list grows, since the
  // vector moves the owning pointers and not the rows.
  currentItem = item.get();
  under->children.push_back(std::move(item));
  return currentItem;
}

// Makes the row just added the parent of what follows, so it has to come right after that row was
// added.
void CPreviewOutliner::enterScope()
{
  parentItem = currentItem;
  currentItem = nullptr;
}

// At the top level this does nothing, so an unmatched closing event cannot move the cursor above
// the root.
void CPreviewOutliner::leaveScope()
{
  if (!parentItem)
    return;
  parentItem = parentItem->parent == &root ? nullptr : parentItem->parent;
  // Rows are appended at the end, so the last child is the row just left.
  currentItem = parentRow()->lastChild();
}

// A group row has the same kind as its members, and that is how an open group is recognised.
// Directives are excluded because a nested #if also sits under a row of its own kind without being
// grouped.
void CPreviewOutliner::closeGroup()
{
  if (currentItem && parentItem && currentItem->kind != CodeOutlineItem::Directive &&
      currentItem->kind == parentItem->kind)
    leaveScope();
}

void CPreviewOutliner::closeConditionalGroup()
{
  // Inside the group row the rows are whole blocks: the parser is at the
  // group's own level, after one of them.
  if (parentItem && parentItem->conditionalGroup)
    leaveScope();
}

namespace {
bool startsWith(const CodeOutlineItem *row, const char *prefix)
{
  return row && row->kind == CodeOutlineItem::Directive && row->text.startsWith(QLatin1String(prefix));
}

bool isBranch(const CodeOutlineItem *row)
{
  return startsWith(row, "#elif") || startsWith(row, "#else");
}
} // namespace

// Moves the finished conditional block before the cursor into a new group row and leaves the
// cursor inside it, so the caller's next #if lands beside that block. Returns false and changes
// nothing if no complete block precedes.
bool CPreviewOutliner::groupPreviousConditional()
{
  // A whole block ends its last branch with "#endif".
  if (!currentItem || !(startsWith(currentItem, "#if") || isBranch(currentItem)) ||
      !startsWith(currentItem->lastChild(), "#endif"))
    return false;
  CodeOutlineItem *under = parentRow();
  auto &rows = under->children;
  // The block is its "#if" row and the "#elif"/"#else" rows beside it.
  size_t first = rows.size();
  // With the rows "int a", "#if A", "#else", first goes from 3 to 2, stops at the #if, and is then
  // lowered to 1, so the last two rows move.
  while (first > 0 && isBranch(rows[first - 1].get()))
    --first;
  if (first == 0 || !startsWith(rows[first - 1].get(), "#if"))
    return false;
  --first;
  std::vector<std::unique_ptr<CodeOutlineItem>> block;
  for (size_t i = first; i < rows.size(); ++i)
    block.push_back(std::move(rows[i]));
  // The emptied slots must go before addItem() appends the group, which then stands where the
  // block stood.
  rows.erase(rows.begin() + long(first), rows.end());
  CodeOutlineItem *group = addItem(CodeOutlineItem::Directive, QStringLiteral("#ifs"), QString(), block.front()->line);
  group->conditionalGroup = true;
  group->open = false;
  for (auto &row : block) {
    // leaveScope() climbs through parent, so the moved rows must point at the group.
    row->parent = group;
    group->children.push_back(std::move(row));
  }
  parentItem = group;
  currentItem = group->lastChild();
  return true;
}

// A single row gets no group. For three includes in a row, the first is added plainly, the second
// creates the group and pulls the first into it, and the third is recognised by its parent's kind
// and scope.
void CPreviewOutliner::addToGroup(const QString &text, int kind, const QString &scope, const QString &groupText,
                                  int line, bool open)
{
  if (parentItem && parentItem->kind == kind && parentItem->scope == scope) {
    addItem(kind, text, scope, line);
    return;
  }
  if (currentItem && currentItem->kind == kind) {
    // The second row of a run: a group row takes the place of the first.
    CodeOutlineItem *under = parentRow();
    // currentItem is the last child of its parent, so taking the back element takes that row.
    std::unique_ptr<CodeOutlineItem> earlier = std::move(under->children.back());
    under->children.pop_back();
    CodeOutlineItem *group = addItem(kind, groupText, scope, earlier->line);
    group->open = open;
    earlier->parent = group;
    group->children.push_back(std::move(earlier));
    // The cursor now stands in the group, so the addItem() at the end puts the new row there.
    parentItem = group;
    currentItem = group->lastChild();
  } else {
    closeGroup();
  }
  addItem(kind, text, scope, line);
}

void CPreviewOutliner::addGrouped(const char *name, const QString &text, int kind, const QString &scope,
                                  const QString &groupText, int line, bool open)
{
  if (setting(name)) {
    addToGroup(text, kind, scope, groupText, line, open);
  } else {
    // Needed even with the setting off, because scopeBegin() groups methods without asking for
    // one.
    closeGroup();
    addItem(kind, text, scope, line);
  }
}

namespace {
QString capture(const QString &pattern, const QString &text)
{
  const QRegularExpressionMatch m = QRegularExpression(pattern).match(text);
  return m.hasMatch() ? m.captured(1) : QString();
}
} // namespace

void CPreviewOutliner::preprocessorLine(const QString &directive, int line)
{
  // Runs of blanks become one, so the check below and the patterns further down meet at most a
  // single space.
  QString t = directive.simplified();
  // "# define X" is the directive "#define X".
  if (t.startsWith(QLatin1String("# ")))
    t.remove(1, 1);
  const bool conditional = t.startsWith(QLatin1String("#if"));
  // A conditional block right after another joins the run; anything else
  // ends it.
  if (!(conditional && parentItem && parentItem->conditionalGroup && setting("Windows/Outline/Group Ifs")))
    closeConditionalGroup();
  if (t.startsWith(QLatin1String("#include"))) {
    addGrouped("Windows/Outline/Group Includes", t, CodeOutlineItem::Include, QString(), QStringLiteral("#includes"),
               line, false);
    QString name = capture(QStringLiteral("#include (<.*>)"), t);
    const QString quoted = capture(QStringLiteral("#include (\".*\")"), t);
    if (!quoted.isEmpty())
      name = quoted;
    // Whichever way addGrouped() went, currentItem is the row it just added. With no match the
    // name stays the whole directive.
    if (!name.isEmpty())
      currentItem->name = name;
    return;
  }
  if (t.startsWith(QLatin1String("#define")) || t.startsWith(QLatin1String("#undef"))) {
    addGrouped("Windows/Outline/Group Defines", t, CodeOutlineItem::Define, QString(), QStringLiteral("#defines"), line,
               false);
    const QString name = capture(t.startsWith(QLatin1String("#define")) ? QStringLiteral("#define\\s+(\\w+)")
                                                                         : QStringLiteral("#undef\\s+(\\w+)"),
                                 t);
    if (!name.isEmpty())
      currentItem->name = name;
    return;
  }
  // Ends a run of includes, defines or the like, so that this directive is placed after the group
  // and not in it.
  if (parentItem && parentItem->kind != CodeOutlineItem::Directive)
    closeGroup();
  if (t.startsWith(QLatin1String("#if")) || t.startsWith(QLatin1String("#region"))) {
    const bool region = t.startsWith(QLatin1String("#region"));
    QString text = t;
    // "#region " is eight characters long: "#region Setup" is shown as "Setup".
    if (region && setting("Windows/Outline/Hide Region Prefix"))
      text = t.mid(8).simplified();
    if (conditional && !(parentItem && parentItem->conditionalGroup) && setting("Windows/Outline/Group Ifs"))
      groupPreviousConditional();
    // Read after the grouping above, which may have set parentItem: an #if inside a group
    // therefore starts closed.
    const bool atTop = !parentItem;
    CodeOutlineItem *row = addItem(CodeOutlineItem::Directive, text, QString(), line);
    row->open = region || atTop;
    QString name = capture(QStringLiteral("#ifdef\\s+(\\w+)"), t);
    if (name.isEmpty())
      name = capture(QStringLiteral("#ifndef\\s+(\\w+)"), t);
    if (!name.isEmpty())
      row->name = name;
    enterScope();
    return;
  }
  if (t.startsWith(QLatin1String("#elif")) || t.startsWith(QLatin1String("#else"))) {
    // Leaves the previous branch first, so that each branch is a row beside the #if and not
    // beneath it.
    leaveScope();
    const bool atTop = !parentItem;
    CodeOutlineItem *row = addItem(CodeOutlineItem::Directive, t, QString(), line);
    row->open = atTop;
    enterScope();
    return;
  }
  // The closing directive is added before the scope is left and so becomes the last child of the
  // branch it ends. groupPreviousConditional() relies on this.
  addItem(CodeOutlineItem::Directive, t, QString(), line);
  if (t.startsWith(QLatin1String("#endif")) || t.startsWith(QLatin1String("#endregion")))
    leaveScope();
}

void CPreviewOutliner::commentTag(const QString &tag, int line)
{
  closeConditionalGroup();
  addItem(CodeOutlineItem::CommentTag, tag, QString(), line);
}

void CPreviewOutliner::scopeBegin(int kind, const QString &name, const QString &text, const QString &scope, int line)
{
  closeConditionalGroup();
  CodeOutlineItem *row;
  // Methods defined one after another for the same scope are gathered in a group, whatever the
  // settings say. Other rows first end an open group.
  if (kind == CodeOutlineItem::Function && !scope.isEmpty() && currentItem && currentItem->scope == scope) {
    addToGroup(text, CodeOutlineItem::Function, scope, scope + QStringLiteral(" methods"), line, true);
    row = currentItem;
  } else {
    closeGroup();
    row = addItem(kind, text, scope, line);
  }
  row->name = name;
  row->open = true;
  enterScope();
}

void CPreviewOutliner::scopeEnd()
{
  closeConditionalGroup();
  leaveScope();
  // Leaving a class body from inside an access section only gets as far as the class level, with
  // the section as current row. One more step is needed to leave the class itself.
  if (currentItem && currentItem->kind == CodeOutlineItem::AccessSection)
    leaveScope();
}

void CPreviewOutliner::declaration(int kind, const QString &name, const QString &, int line)
{
  closeConditionalGroup();
  // Members of a type are listed one by one; only variables and typedefs outside a type are
  // grouped.
  const bool inType = parentItem && (parentItem->kind == CodeOutlineItem::AccessSection ||
                                     parentItem->kind == CodeOutlineItem::Class ||
                                     parentItem->kind == CodeOutlineItem::Structure);
  switch (kind) {
  case CodeOutlineItem::Class:
  case CodeOutlineItem::Structure:
    addItem(kind, name, QString(), line);
    break;
  case CodeOutlineItem::Variable:
    if (inType)
      addItem(kind, name, QString(), line);
    else
      addGrouped("Windows/Outline/Group Top Level Items", name, kind, QString(), QStringLiteral("File scope variables"),
                 line, false);
    break;
  case CodeOutlineItem::Typedef:
    if (inType)
      addItem(kind, name, QString(), line);
    else
      addGrouped("Windows/Outline/Group Top Level Items", name, kind, QString(), QStringLiteral("File scope typedefs"),
                 line, false);
    break;
  default:
    closeGroup();
    addItem(kind, name, QString(), line);
    break;
  }
}

void CPreviewOutliner::accessSpecifier(int access, int line)
{
  if (!setting("Windows/Outline/Group Visibility"))
    return;
  closeConditionalGroup();
  // Any other value adds no row.
  const char *text = access == 1 ? "public:" : access == 2 ? "protected:" : access == 4 ? "private:" : nullptr;
  if (!text)
    return;
  // The climb first makes sure that a class encloses the cursor; without it the loop inside would
  // unwind to the top level. With "public: int a; private:" it leaves the public section, so that
  // the private one is added beside it.
  for (CodeOutlineItem *row = currentItem; row && row != &root; row = row->parent)
    if (row->kind == CodeOutlineItem::Class || row->kind == CodeOutlineItem::Structure) {
      while (parentItem && parentItem->kind != CodeOutlineItem::Class &&
             parentItem->kind != CodeOutlineItem::Structure)
        leaveScope();
      break;
    }
  // Two specifiers in a row leave currentItem null, so the climb above did not run and the empty
  // section is closed here.
  if (!currentItem && parentItem && parentItem->kind == CodeOutlineItem::AccessSection)
    leaveScope();
  CodeOutlineItem *row = addItem(CodeOutlineItem::AccessSection, QString::fromLatin1(text), QString(), line);
  row->open = true;
  // The members that follow become children of the section until the next specifier or scopeEnd().
  enterScope();
}
