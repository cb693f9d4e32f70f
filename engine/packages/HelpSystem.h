#pragma once

#include "HelpIndexList.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <vector>

class HelpContentsItem;

// One document an installed package brought: its path or address, title,
// category ("Uncategorized" for none) and package key ("name;title").
struct HelpPackageDocument
{
  QString location;
  QString title;
  QString category;
  QString packageKey;
};

// The help of the IDE: the registered contents files, the contents tree
// read from their binary forms (and from the packages' own), the word
// index and the quick links.  The contents window shows the tree; it is
// rebuilt as a whole by initialize() and, for the package groups, by
// populatePackages().
class HelpSystem : public QObject
{
  Q_OBJECT

public:
  explicit HelpSystem(QObject *parent = nullptr);
  ~HelpSystem() override;

  // The process's help system (the first one made), or null.
  static HelpSystem *instance();

  void addContentsFile(const QString &path);
  const QStringList &contentsFiles() const { return contentsFiles_; }
  const QList<QPair<QString, QString>> &quickLinks() const { return quickLinks_; }

  // Reads one binary contents file under parent (null: a new top-level
  // entry).  A file that does not open is skipped; a damaged one is
  // skipped with its message kept in errors().  The new root, or null.
  HelpContentsItem *load(const QString &path, HelpContentsItem *parent = nullptr);
  const QStringList &errors() const { return errors_; }

  void clear();
  int topLevelCount() const { return int(topLevel_.size()); }
  HelpContentsItem *topLevel(int i) const { return topLevel_[size_t(i)].get(); }
  const HelpIndexList &index() const { return index_; }
  HelpContentsItem *group(int i) const { return groups_[i]; }

  // The package documentation store.
  void addPackageDocument(const HelpPackageDocument &document);
  void removePackageDocuments(const QString &packageName);
  const QList<HelpPackageDocument> &packageDocuments() const { return documents_; }

  HelpContentsItem *findItemById(qint32 id) const;
  HelpContentsItem *findItemByLink(const QString &link) const;
  HelpContentsItem *itemForUrl(const QString &url) const { return findItemByLink(resolveLink(url)); }
  static QString resolveLink(const QString &url);
  // Titles of every entry containing the text (case-insensitively), for
  // the quick search: title and resolved link pairs.
  QList<QPair<QString, QString>> findTitles(const QString &text) const;

public slots:
  void initialize();
  void populatePackages();
  void deferredPopulatePackages();

signals:
  // The tree was rebuilt (initialize or the package groups).
  void contentsChanged();
  void packageDocumentsChanged();

private:
  template <class F> void walkAll(F &&f) const;

  QStringList contentsFiles_;
  QList<QPair<QString, QString>> quickLinks_;
  std::vector<std::unique_ptr<HelpContentsItem>> topLevel_;
  HelpContentsItem *groups_[3] = {nullptr, nullptr, nullptr};
  HelpIndexList index_;
  QStringList errors_;
  QList<HelpPackageDocument> documents_;
  QTimer deferral_;
  mutable std::vector<HelpContentsItem *> byLink_;
};
