#include "HelpSystem.h"

#include "HException.h"
#include "HelpContentsFile.h"
#include "HelpContentsItem.h"
#include "HelpLinks.h"

#include <QFileInfo>

#include <algorithm>

namespace
{
HelpSystem *&theInstance()
{
  static HelpSystem *system = nullptr;
  return system;
}
const char *const groupTitles[3] = {"Libraries", "CPU Support", "Board Support"};
}

HelpSystem::HelpSystem(QObject *parent) : QObject(parent)
{
  setObjectName(QStringLiteral("help-system"));
  if (!theInstance())
    theInstance() = this;
  deferral_.setSingleShot(true);
  deferral_.setInterval(1000);
  connect(&deferral_, &QTimer::timeout, this, &HelpSystem::populatePackages);
  connect(this, &HelpSystem::packageDocumentsChanged, this, &HelpSystem::deferredPopulatePackages);
}

HelpSystem::~HelpSystem()
{
  if (theInstance() == this)
    theInstance() = nullptr;
}

HelpSystem *HelpSystem::instance() { return theInstance(); }

void HelpSystem::addContentsFile(const QString &path)
{
  if (!contentsFiles_.contains(path))
    contentsFiles_.append(path);
}

void HelpSystem::clear()
{
  byLink_.clear();
  index_.clear();
  for (auto &g : groups_)
    g = nullptr;
  topLevel_.clear();
}

HelpContentsItem *HelpSystem::load(const QString &path, HelpContentsItem *parent)
{
  QFileInfo info(path);
  if (!info.isFile() || !info.isReadable())
    return nullptr;
  HelpContentsFile file;
  try {
    file.read(path);
  } catch (const HException &e) {
    errors_.append(QString::fromStdString(e.message));
    return nullptr;
  }
  quickLinks_ += file.quickLinks;
  for (const auto &word : std::as_const(file.words))
    index_.add(word.first, word.second);
  file.root->setOpen(true);
  byLink_.clear();
  if (parent)
    return parent->appendChild(std::move(file.root));
  topLevel_.push_back(std::move(file.root));
  return topLevel_.back().get();
}

void HelpSystem::initialize()
{
  clear();
  errors_.clear();
  for (const QString &contents : std::as_const(contentsFiles_)) {
    const QString binary = helpBinaryPath(contents);
    if (QFileInfo::exists(binary))
      load(binary, nullptr);
  }
  populatePackages();
}

void HelpSystem::addPackageDocument(const HelpPackageDocument &document)
{
  documents_.append(document);
  emit packageDocumentsChanged();
}

void HelpSystem::removePackageDocuments(const QString &packageName)
{
  const QString prefix = packageName + QLatin1Char(';');
  const auto before = documents_.size();
  documents_.removeIf([&](const HelpPackageDocument &d) {
    return d.packageKey == packageName || d.packageKey.startsWith(prefix);
  });
  if (documents_.size() != before)
    emit packageDocumentsChanged();
}

void HelpSystem::deferredPopulatePackages() { deferral_.start(); }

void HelpSystem::populatePackages()
{
  deferral_.stop();
  byLink_.clear();

  // The index entries of package contents files go with their trees.
  std::vector<const HelpContentsItem *> dropped;
  for (HelpContentsItem *g : groups_)
    if (g)
      g->walk([&](const HelpContentsItem *i) { dropped.push_back(i); });
  std::sort(dropped.begin(), dropped.end());
  if (!dropped.empty())
    index_.removeFiles([&](const HelpContentsItem *root) {
      return std::binary_search(dropped.begin(), dropped.end(), root);
    });

  for (int i = 0; i < 3; ++i) {
    if (groups_[i]) {
      groups_[i]->removeChildren();
      continue;
    }
    auto group = std::make_unique<HelpContentsItem>(QString::fromLatin1(groupTitles[i]),
                                                    QStringLiteral("dynamic://packages"));
    group->setOpen(true);
    group->setGroup(true);
    groups_[i] = group.get();
    topLevel_.push_back(std::move(group));
  }

  QList<HelpPackageDocument> docs = documents_.mid(0, 9999);
  std::stable_sort(docs.begin(), docs.end(), [](const HelpPackageDocument &a, const HelpPackageDocument &b) {
    if (a.packageKey != b.packageKey)
      return a.packageKey < b.packageKey;
    if (a.category != b.category)
      return a.category < b.category;
    return a.title < b.title;
  });

  if (docs.isEmpty()) {
    topLevel_.erase(std::remove_if(topLevel_.begin(), topLevel_.end(),
                                   [](const std::unique_ptr<HelpContentsItem> &i) { return i->isGroup(); }),
                    topLevel_.end());
    for (auto &g : groups_)
      g = nullptr;
    emit contentsChanged();
    return;
  }

  HelpContentsItem *header = nullptr;
  HelpContentsItem *category = nullptr;
  for (const HelpPackageDocument &doc : std::as_const(docs)) {
    if (!header || doc.packageKey != header->packageKey()) {
      const QStringList parts = doc.packageKey.split(QLatin1Char(';'));
      const QString name = parts.value(0);
      const QString title = parts.value(1);
      HelpContentsItem *parent = groups_[0];
      if (title.contains(QLatin1String("Board Support")))
        parent = groups_[2];
      else if (title.contains(QLatin1String("CPU Support")) || title.contains(QLatin1String("Core Support")))
        parent = groups_[1];
      auto h = std::make_unique<HelpContentsItem>(title, QStringLiteral("dynamic://packages/docs/") + name);
      h->setPackageKey(doc.packageKey);
      header = parent->appendChild(std::move(h));
      category = nullptr;
    }
    if (doc.location.endsWith(QLatin1String("contents.bin"))) {
      load(doc.location, header);
      continue;
    }
    if (!category || doc.category != category->category()) {
      const QString name = doc.packageKey.section(QLatin1Char(';'), 0, 0);
      QString text = doc.category == QLatin1String("ZZ") ? QStringLiteral("Other Files") : doc.category;
      QString location;
      if (doc.category == QLatin1String("Package Documentation"))
        location = QStringLiteral("dynamic://packages/docs/") + name;
      auto c = std::make_unique<HelpContentsItem>(text, location);
      c->setCategory(doc.category);
      c->setPackageKey(doc.packageKey);
      c->setOpen(true);
      category = header->appendChild(std::move(c));
    }
    auto d = std::make_unique<HelpContentsItem>(doc.title, doc.location);
    d->setExternal(doc.location.startsWith(QLatin1String("external-file:")) ||
                   doc.location.endsWith(QLatin1String(".pdf")));
    d->setCategory(doc.category);
    d->setPackageKey(doc.packageKey);
    category->appendChild(std::move(d));
  }
  for (HelpContentsItem *g : groups_)
    g->setVisible(g->childCount() > 0);
  emit contentsChanged();
}

template <class F> void HelpSystem::walkAll(F &&f) const
{
  for (const auto &top : topLevel_)
    top->walk(f);
}

HelpContentsItem *HelpSystem::findItemById(qint32 id) const
{
  const HelpContentsItem *found = nullptr;
  walkAll([&](const HelpContentsItem *i) {
    if (!found && i->id() == id)
      found = i;
  });
  return const_cast<HelpContentsItem *>(found);
}

QString HelpSystem::resolveLink(const QString &url) { return resolveHelpLink(url); }

HelpContentsItem *HelpSystem::findItemByLink(const QString &link) const
{
  if (link.isEmpty())
    return nullptr;
  if (byLink_.empty()) {
    walkAll([&](const HelpContentsItem *i) { byLink_.push_back(const_cast<HelpContentsItem *>(i)); });
    std::stable_sort(byLink_.begin(), byLink_.end(),
                     [](const HelpContentsItem *a, const HelpContentsItem *b) { return a->link(true) < b->link(true); });
  }
  auto at = std::lower_bound(byLink_.begin(), byLink_.end(), link,
                             [](const HelpContentsItem *i, const QString &l) { return i->link(true) < l; });
  if (at == byLink_.end() || (*at)->link(true) != link)
    return nullptr;
  return *at;
}

QList<QPair<QString, QString>> HelpSystem::findTitles(const QString &text) const
{
  QList<QPair<QString, QString>> found;
  if (text.isEmpty())
    return found;
  walkAll([&](const HelpContentsItem *i) {
    if (!i->link(true).isEmpty() && i->title().contains(text, Qt::CaseInsensitive))
      found.append({i->title(), i->link(true)});
  });
  return found;
}
