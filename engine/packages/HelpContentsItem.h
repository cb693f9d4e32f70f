#pragma once

#include <QString>

#include <memory>
#include <vector>

// One entry of the help contents tree: a page of the documentation, a
// package header, a category of a package's documents or one of the three
// package groups.  Children are kept in the order they are shown.
class HelpContentsItem
{
public:
  HelpContentsItem(const QString &title = QString(), const QString &link = QString());
  ~HelpContentsItem();
  HelpContentsItem(const HelpContentsItem &) = delete;
  HelpContentsItem &operator=(const HelpContentsItem &) = delete;

  const QString &title() const { return title_; }
  void setTitle(const QString &title) { title_ = title; }
  // The link as stored (resolve false), or resolved against the help
  // directory and cached (resolve true).
  QString link(bool resolve = false) const;
  void setLink(const QString &link);

  qint32 id() const { return id_; }
  void setId(qint32 id) { id_ = id; }
  bool isExternal() const { return external_; }
  void setExternal(bool external) { external_ = external; }
  bool isGroup() const { return group_; }
  void setGroup(bool group) { group_ = group; }
  bool isOpen() const { return open_; }
  void setOpen(bool open) { open_ = open; }
  bool isVisible() const { return visible_; }
  void setVisible(bool visible) { visible_ = visible; }
  // Package entries: the package key ("name;title") and the category.
  const QString &packageKey() const { return packageKey_; }
  void setPackageKey(const QString &key) { packageKey_ = key; }
  const QString &category() const { return category_; }
  void setCategory(const QString &category) { category_ = category; }

  HelpContentsItem *parent() const { return parent_; }
  int childCount() const { return int(children_.size()); }
  HelpContentsItem *child(int i) const { return children_[size_t(i)].get(); }
  int indexOf(const HelpContentsItem *child) const;
  // Adds a child as the first or the last one; the item takes it over.
  HelpContentsItem *prependChild(std::unique_ptr<HelpContentsItem> child);
  HelpContentsItem *appendChild(std::unique_ptr<HelpContentsItem> child);
  void removeChildren() { children_.clear(); }
  std::unique_ptr<HelpContentsItem> takeChild(int i);

  // The entry of the page itself: this one when its resolved link holds
  // no "#", else the same question asked of the parent.
  const HelpContentsItem *pageEntry() const;
  // Title and link of each level from the top-level ancestor down to this
  // entry (resolved links).
  QStringList breadcrumb() const;

  // Depth-first walk of this entry and all below it.
  template <class F> void walk(F &&f) const
  {
    f(this);
    for (const auto &c : children_)
      c->walk(f);
  }

private:
  QString title_;
  QString link_;
  mutable QString resolved_;
  mutable bool resolvedValid_ = false;
  qint32 id_ = -1;
  bool external_ = false;
  bool group_ = false;
  bool open_ = false;
  bool visible_ = true;
  QString packageKey_;
  QString category_;
  HelpContentsItem *parent_ = nullptr;
  std::vector<std::unique_ptr<HelpContentsItem>> children_;
};
