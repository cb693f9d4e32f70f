#include "HelpContentsItem.h"

#include "HelpLinks.h"

#include <QStringList>

HelpContentsItem::HelpContentsItem(const QString &title, const QString &link) : title_(title), link_(link) {}

HelpContentsItem::~HelpContentsItem() = default;

QString HelpContentsItem::link(bool resolve) const
{
  if (!resolve)
    return link_;
  if (!resolvedValid_) {
    resolved_ = resolveHelpLink(link_);
    resolvedValid_ = true;
  }
  return resolved_;
}

void HelpContentsItem::setLink(const QString &link)
{
  link_ = link;
  resolvedValid_ = false;
}

int HelpContentsItem::indexOf(const HelpContentsItem *child) const
{
  for (size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == child)
      return int(i);
  return -1;
}

HelpContentsItem *HelpContentsItem::prependChild(std::unique_ptr<HelpContentsItem> child)
{
  child->parent_ = this;
  children_.insert(children_.begin(), std::move(child));
  return children_.front().get();
}

HelpContentsItem *HelpContentsItem::appendChild(std::unique_ptr<HelpContentsItem> child)
{
  child->parent_ = this;
  children_.push_back(std::move(child));
  return children_.back().get();
}

std::unique_ptr<HelpContentsItem> HelpContentsItem::takeChild(int i)
{
  std::unique_ptr<HelpContentsItem> c = std::move(children_[size_t(i)]);
  children_.erase(children_.begin() + i);
  c->parent_ = nullptr;
  return c;
}

const HelpContentsItem *HelpContentsItem::pageEntry() const
{
  const HelpContentsItem *item = this;
  while (item->link(true).contains(QLatin1Char('#')) && item->parent_)
    item = item->parent_;
  return item;
}

QStringList HelpContentsItem::breadcrumb() const
{
  QStringList path;
  for (const HelpContentsItem *item = this; item; item = item->parent_) {
    path.prepend(item->link(true));
    path.prepend(item->title());
  }
  return path;
}
