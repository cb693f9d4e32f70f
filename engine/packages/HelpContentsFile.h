#pragma once

#include "HelpIndexList.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class HelpContentsItem;

// A binary help contents file ("contents.bin"): quick links, the contents
// tree and the word index, in Qt's default big-endian data stream form.
// Every count and every string length is checked against the bytes that
// remain, nesting is limited and nothing may follow the word index, so a
// damaged or forged file gives an error naming the file and the offset.
class HelpContentsFile
{
public:
  // Reads the file; throws HException on any fault, before anything of the
  // file has been handed out.
  void read(const QString &path);
  void parse(const QByteArray &bytes, const QString &path);

  QList<QPair<QString, QString>> quickLinks;
  // The root of the tree, links already made absolute against the file's
  // directory; siblings in shown order (the reverse of the stored one).
  std::unique_ptr<HelpContentsItem> root;
  QList<QPair<QString, HelpIndexPage>> words;

  static constexpr int maximumDepth = 256;
  static constexpr qint64 maximumSize = 256 * 1024 * 1024;
};
