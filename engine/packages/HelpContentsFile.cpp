#include "HelpContentsFile.h"

#include "HException.h"
#include "HelpContentsItem.h"
#include "HelpLinks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{
class Cursor
{
public:
  Cursor(const QByteArray &data, const QString &path) : data_(data), path_(path) {}

  [[noreturn]] void fail(qint64 at, const QString &what) const
  {
    throw HException(QStringLiteral("%1: %2 at offset %3").arg(path_, what).arg(at));
  }
  qint64 remaining() const { return data_.size() - pos_; }
  qint64 position() const { return pos_; }

  qint32 int32(const char *what)
  {
    if (remaining() < 4)
      fail(pos_, QStringLiteral("the file ends inside the %1").arg(QLatin1String(what)));
    const auto *p = reinterpret_cast<const unsigned char *>(data_.constData() + pos_);
    pos_ += 4;
    return qint32((quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]));
  }

  // A count of records of at least minimumSize bytes each.
  qint32 count(const char *what, qint64 minimumSize)
  {
    const qint64 at = pos_;
    const qint32 n = int32(what);
    if (n < 0)
      fail(at, QStringLiteral("negative %1 %2").arg(QLatin1String(what)).arg(n));
    if (qint64(n) * minimumSize > remaining())
      fail(at, QStringLiteral("%1 %2 exceeds the %3 bytes that follow").arg(QLatin1String(what)).arg(n).arg(remaining()));
    return n;
  }

  QString string(const char *what)
  {
    const qint64 at = pos_;
    const quint32 bytes = quint32(int32(what));
    if (bytes == 0xFFFFFFFFu)
      return QString();
    if (qint64(bytes) > remaining())
      fail(at, QStringLiteral("%1 of %2 bytes runs past the end of the file").arg(QLatin1String(what)).arg(bytes));
    const qint64 units = bytes / 2;
    QString s(units, Qt::Uninitialized);
    const auto *p = reinterpret_cast<const unsigned char *>(data_.constData() + pos_);
    for (qint64 i = 0; i < units; ++i)
      s[i] = QChar(char16_t((p[2 * i] << 8) | p[2 * i + 1]));
    pos_ += bytes;
    return s;
  }

private:
  const QByteArray &data_;
  QString path_;
  qint64 pos_ = 0;
};

// Smallest stored forms: a node is a child count, two empty strings and an
// id; a word record an empty string and a count; a page entry two ints.
constexpr qint64 nodeSize = 16;
constexpr qint64 wordSize = 8;
constexpr qint64 entrySize = 8;
constexpr qint64 quickLinkSize = 8;

void readNode(Cursor &in, HelpContentsItem *item, const QString &base, int depth)
{
  if (depth > HelpContentsFile::maximumDepth)
    in.fail(in.position(), QStringLiteral("contents nested deeper than %1 levels").arg(HelpContentsFile::maximumDepth));
  const qint32 children = in.count("child count", nodeSize);
  item->setTitle(in.string("title"));
  QString link = in.string("link");
  const bool external = isExternalHelpLink(link);
  if (!external && !link.isEmpty())
    link = base + QLatin1Char('/') + link;
  item->setExternal(external);
  item->setLink(link);
  item->setId(in.int32("node id"));
  for (qint32 i = 0; i < children; ++i) {
    HelpContentsItem *child = item->prependChild(std::make_unique<HelpContentsItem>());
    readNode(in, child, base, depth + 1);
  }
}
}

void HelpContentsFile::read(const QString &path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw HException(QStringLiteral("%1: cannot open the file: %2").arg(path, file.errorString()));
  if (file.size() > maximumSize)
    throw HException(QStringLiteral("%1: the file is larger than %2 bytes").arg(path).arg(maximumSize));
  const QByteArray bytes = file.readAll();
  parse(bytes, path);
}

void HelpContentsFile::parse(const QByteArray &bytes, const QString &path)
{
  quickLinks.clear();
  words.clear();
  root.reset();

  Cursor in(bytes, path);
  QList<QPair<QString, QString>> links;
  const qint32 n = in.count("quick link count", quickLinkSize);
  for (qint32 i = 0; i < n; ++i) {
    QString name = in.string("quick link name");
    QString url = in.string("quick link address");
    links.append({name, url});
  }

  auto tree = std::make_unique<HelpContentsItem>();
  const QString base = QFileInfo(path).absolutePath();
  readNode(in, tree.get(), base, 0);

  QList<QPair<QString, HelpIndexPage>> index;
  const qint32 w = in.count("word count", wordSize);
  for (qint32 i = 0; i < w; ++i) {
    const QString word = in.string("word");
    const qint32 k = in.count("page count", entrySize);
    HelpIndexPage pages;
    pages.reserve(k);
    for (qint32 j = 0; j < k; ++j) {
      HelpIndexEntry e;
      e.id = in.int32("page id");
      e.count = in.int32("page weight");
      e.fileRoot = tree.get();
      pages.append(e);
    }
    index.append({word, pages});
  }
  if (in.remaining() > 0)
    in.fail(in.position(), QStringLiteral("%1 bytes follow the word index").arg(in.remaining()));

  quickLinks = std::move(links);
  root = std::move(tree);
  words = std::move(index);
}
