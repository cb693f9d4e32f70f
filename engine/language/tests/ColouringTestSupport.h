#pragma once

#include "CodeEditColourParser.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

inline void PrintTo(const QString &s, std::ostream *out) { *out << '"' << s.toStdString() << '"'; }

struct Coloured {
  QString dump;
  int state = 0;
  int depth = 0;
  int length = 0; // output units before the terminating 0
};

// Colours one line from the given state into a buffer of exactly 5n + 3
// units (the sanitizer catches a write past it).
inline Coloured colourLine(CodeEditColourParser &parser, int state, const QString &line, bool nullForEmpty = false) {
  std::vector<unsigned short> text(size_t(line.size()) + 1, 0);
  for (int i = 0; i < line.size(); ++i) text[size_t(i)] = line.at(i).unicode();
  std::vector<unsigned short> out(size_t(5 * line.size() + 3), 0xBEEF);
  parser.setState(state);
  Coloured r;
  parser.parseLine(nullForEmpty && line.isEmpty() ? nullptr : text.data(), out.data(), &r.depth);
  r.state = parser.state();
  r.length = colourLength(out.data());
  r.dump = colourDump(out.data());
  EXPECT_EQ(colourStrip(out.data()), line) << "markers must leave the text unchanged";
  return r;
}

// Files under a directory with one of the suffixes, sorted, at most limit.
inline QStringList filesUnder(const QString &dir, const QStringList &suffixes, int limit) {
  QStringList files;
  QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString f = it.next();
    for (const QString &s : suffixes)
      if (f.endsWith(s)) {
        files << f;
        break;
      }
  }
  files.sort();
  if (files.size() > limit) {
    // An even spread over the whole tree.
    QStringList spread;
    for (int i = 0; i < limit; ++i) spread << files.at(int(qint64(i) * files.size() / limit));
    files = spread;
  }
  return files;
}

inline QStringList readLines(const QString &path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray data = f.readAll();
  QString text = QString::fromUtf8(data);
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return text.split(QLatin1Char('\n'));
}
