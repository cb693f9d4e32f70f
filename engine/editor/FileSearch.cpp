#include "FileSearch.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A binary file holds a zero byte in its first block (as grep decides).
constexpr qint64 binaryProbeBytes = 32768;
constexpr int maxErrors = 100;

struct FolderId {
  dev_t device;
  ino_t inode;
  bool operator==(const FolderId &o) const { return device == o.device && inode == o.inode; }
};
size_t qHash(const FolderId &id, size_t seed = 0) { return ::qHash(quint64(id.inode), seed) ^ quint64(id.device); }

// Boyer-Moore-Horspool over bytes folded by a table: plain or ASCII case-insensitive.
class ByteSearcher {
public:
  ByteSearcher(const QByteArray &needle, bool foldCase) : needle_(needle) {
    for (int i = 0; i < 256; ++i) fold_[i] = foldCase && i >= 'A' && i <= 'Z' ? char(i + 32) : char(i);
    for (int i = 0; i < needle_.size(); ++i) needle_[i] = fold_[uchar(needle_[i])];
    const int m = int(needle_.size());
    for (int i = 0; i < 256; ++i) skip_[i] = m;
    for (int i = 0; i + 1 < m; ++i) skip_[uchar(needle_[i])] = m - 1 - i;
  }
  // The offset of the first occurrence at or after from, or -1.
  qint64 find(const char *h, qint64 size, qint64 from) const {
    const qint64 m = needle_.size();
    if (m == 0) return -1;
    const char *n = needle_.constData();
    const char last = n[m - 1];
    qint64 pos = from;
    while (pos + m <= size) {
      const char c = fold_[uchar(h[pos + m - 1])];
      if (c == last) {
        qint64 i = m - 2;
        while (i >= 0 && fold_[uchar(h[pos + i])] == n[i]) --i;
        if (i < 0) return pos;
      }
      pos += skip_[uchar(c)];
    }
    return -1;
  }

private:
  QByteArray needle_;
  char fold_[256];
  int skip_[256];
};

bool isAscii(const QString &s) {
  for (QChar c : s)
    if (c.unicode() >= 0x80) return false;
  return true;
}

} // namespace

int FileSearch::defaultThreads() {
  const int n = int(std::thread::hardware_concurrency());
  return qBound(2, n / 2, 8);
}

void FileSearch::setFileTypes(const QString &fileTypes) {
  QString t = fileTypes.trimmed();
  const int open = int(t.indexOf(QLatin1Char('(')));
  const int close = int(t.lastIndexOf(QLatin1Char(')')));
  if (open >= 0 && close > open) t = t.mid(open + 1, close - open - 1);
  patterns_.clear();
  for (const QString &p : t.split(QRegularExpression(QStringLiteral("[\\s;,]+")), Qt::SkipEmptyParts)) {
    if (p == QLatin1String("*") || p == QLatin1String("*.*")) {
      patterns_.clear();
      return;
    }
    patterns_ << p;
  }
}

bool FileSearch::matchesFileName(const QString &name) const {
  if (patterns_.isEmpty()) return true;
  const QByteArray n = QFile::encodeName(name);
  for (const QString &p : patterns_)
    if (fnmatch(QFile::encodeName(p).constData(), n.constData(), FNM_PERIOD & 0) == 0) return true;
  return false;
}

QStringList FileSearch::collectFiles(const QString &root, bool recursive) {
  QStringList files;
  QSet<FolderId> visited;
  std::vector<QByteArray> stack;
  QByteArray start = QFile::encodeName(root);
  while (start.size() > 1 && start.endsWith('/')) start.chop(1);
  struct stat st;
  if (::stat(start.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    ++foldersSkipped_;
    if (errors_.size() < maxErrors) errors_ << QStringLiteral("%1: cannot read the folder").arg(root);
    return files;
  }
  visited.insert({st.st_dev, st.st_ino});
  stack.push_back(start);
  while (!stack.empty() && !cancelled_) {
    const QByteArray folder = stack.back();
    stack.pop_back();
    DIR *dir = ::opendir(folder.constData());
    if (!dir) {
      ++foldersSkipped_;
      if (errors_.size() < maxErrors)
        errors_ << QStringLiteral("%1: %2").arg(QFile::decodeName(folder), QString::fromLocal8Bit(strerror(errno)));
      continue;
    }
    struct Entry {
      QByteArray name;
      unsigned char type;
    };
    std::vector<Entry> entries;
    while (dirent *e = ::readdir(dir)) {
      if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..")) continue;
      if (skipHidden_ && e->d_name[0] == '.') continue;
      entries.push_back({QByteArray(e->d_name), e->d_type});
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.name < b.name; });
    std::vector<QByteArray> subfolders;
    const QByteArray prefix = folder == "/" ? folder : folder + '/';
    for (const Entry &entry : entries) {
      const QByteArray path = prefix + entry.name;
      bool isFolder = entry.type == DT_DIR, isFile = entry.type == DT_REG;
      if (entry.type == DT_REG && !matchesFileName(QFile::decodeName(entry.name))) continue;
      if (isFolder && !recursive) continue;
      // Links and unknown types are looked at through stat, which follows
      // links (a dangling link is skipped); folders need their identity.
      if (!isFile) {
        if (::stat(path.constData(), &st) != 0) continue;
        isFolder = S_ISDIR(st.st_mode);
        isFile = S_ISREG(st.st_mode);
      }
      if (isFolder) {
        if (!recursive) continue;
        const FolderId id{st.st_dev, st.st_ino};
        if (visited.contains(id)) {
          ++foldersSkipped_;
          continue;
        }
        visited.insert(id);
        subfolders.push_back(path);
      } else if (isFile) {
        if (entry.type == DT_REG || matchesFileName(QFile::decodeName(entry.name))) files << QFile::decodeName(path);
      }
    }
    for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it) stack.push_back(*it);
  }
  return files;
}

void FileSearch::searchLine(FindRegExp &rx, const QString &line, int number, FileSearchResult &result) const {
  QString matched;
  const int column = findRegExpMatch(rx, line, 0, true, params_.flags & FindParameters::WholeWord, matched);
  if (column < 0) return;
  FileSearchMatch m;
  m.line = number;
  m.column = column + 1;
  m.length = int(matched.size());
  m.text = line;
  result.matches.push_back(m);
}

static QString decodeLine(const char *begin, const char *end) {
  if (end > begin && end[-1] == '\r') --end;
  return QString::fromUtf8(begin, end - begin);
}

FileSearch::Matcher FileSearch::makeMatcher() const {
  Matcher m;
  m.rx = makeFindRegExp(params_);
  const QString pattern = m.rx.pattern();
  // Assertions that look at the text's ends or across a line break decide
  // differently on the whole text: such patterns are tried line by line.
  static const QRegularExpression lineBound(QStringLiteral("\\\\[AZzG]|\\(\\?<|\\(\\?!"));
  if ((params_.flags & FindParameters::RegExp) && m.rx.isValid() && !lineBound.match(pattern).hasMatch()) {
    m.whole = QRegularExpression(pattern, m.rx.expression().patternOptions() | QRegularExpression::MultilineOption);
    m.useWhole = m.whole.isValid();
  }
  return m;
}

bool FileSearch::searchBytes(const char *data, qint64 size, FileSearchResult &result, Matcher &matcher) const {
  FindRegExp &rx = matcher.rx;
  if (!rx.isValid()) return true;
  const bool literal = !(params_.flags & FindParameters::RegExp);
  const bool matchCase = params_.flags & FindParameters::MatchCase;
  const char *end = data + size;
  if (literal && (matchCase || isAscii(params_.findText))) {
    // Look for the bytes first and decode only the lines they fall in.
    const ByteSearcher searcher(params_.findText.toUtf8(), !matchCase);
    qint64 from = 0;
    int lineNumber = 1;
    const char *counted = data;
    while (from < size) {
      const qint64 hit = searcher.find(data, size, from);
      if (hit < 0) break;
      const char *at = data + hit;
      const char *lineStart = at;
      while (lineStart > data && lineStart[-1] != '\n') --lineStart;
      const char *lineEnd = static_cast<const char *>(memchr(at, '\n', size_t(end - at)));
      if (!lineEnd) lineEnd = end;
      for (const char *p = counted; p < lineStart;) {
        const char *nl = static_cast<const char *>(memchr(p, '\n', size_t(lineStart - p)));
        if (!nl) break;
        ++lineNumber;
        p = nl + 1;
      }
      counted = lineStart;
      searchLine(rx, decodeLine(lineStart, lineEnd), lineNumber, result);
      from = lineEnd - data + 1;
    }
    return true;
  }
  // Decode once; each line is tried in place and only a line that matches
  // is copied out for the row.
  const QString text = QString::fromUtf8(data, size);
  const QRegularExpression &re = rx.expression();
  const QStringView all(text);
  int lineNumber = 1; // the number of the line that starts at p
  for (qsizetype p = 0; p < all.size();) {
    qsizetype matchEnd = -1;
    if (matcher.useWhole) {
      // Jump to the line where the next match over the whole text starts.
      // The text came from the UTF-8 decoder, so it is valid UTF-16 and need
      // not be checked again on every call (which would cost the whole text).
      const QRegularExpressionMatch m =
          matcher.whole.match(text, p, QRegularExpression::NormalMatch, QRegularExpression::DontCheckSubjectStringMatchOption);
      if (!m.hasMatch()) break;
      qsizetype lineStart = m.capturedStart(0);
      while (lineStart > p && all.at(lineStart - 1) != QLatin1Char('\n')) --lineStart;
      lineNumber += int(all.mid(p, lineStart - p).count(QLatin1Char('\n')));
      p = lineStart;
      matchEnd = m.capturedEnd(0);
    }
    qsizetype nl = all.indexOf(QLatin1Char('\n'), p);
    if (nl < 0) nl = all.size();
    qsizetype lineEnd = nl;
    if (lineEnd > p && all.at(lineEnd - 1) == QLatin1Char('\r')) --lineEnd;
    // A match over the whole text that stays inside the line is one of the
    // line's own; otherwise the line is tried by itself.
    if ((matchEnd >= 0 && matchEnd <= lineEnd) || re.match(all.mid(p, lineEnd - p), 0, QRegularExpression::NormalMatch,
                                                          QRegularExpression::DontCheckSubjectStringMatchOption)
                                                    .hasMatch())
      searchLine(rx, all.mid(p, lineEnd - p).toString(), lineNumber, result);
    p = nl + 1;
    ++lineNumber;
  }
  return true;
}

bool FileSearch::searchFile(const QString &file, FileSearchResult &result) const {
  Matcher matcher = makeMatcher();
  return searchFile(file, result, matcher);
}

bool FileSearch::searchFile(const QString &file, FileSearchResult &result, Matcher &matcher) const {
  result.file = file;
  result.matches.clear();
  // Non-blocking, so that a FIFO put in place of the file cannot hang us.
  const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  if (st.st_size == 0) {
    ::close(fd);
    return true;
  }
  // Small files are read into a buffer of the thread's own, big ones mapped.
  constexpr qint64 readLimit = 1 << 20;
  bool ok = true;
  if (st.st_size <= readLimit) {
    thread_local std::vector<char> buffer;
    buffer.resize(size_t(st.st_size));
    qint64 got = 0;
    while (got < st.st_size) {
      const ssize_t n = ::read(fd, buffer.data() + got, size_t(st.st_size - got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += n;
    }
    ::close(fd);
    if (memchr(buffer.data(), 0, size_t(qMin<qint64>(got, binaryProbeBytes)))) return false;
    searchBytes(buffer.data(), got, result, matcher);
    return true;
  }
  void *map = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (map == MAP_FAILED) return false;
  const char *data = static_cast<const char *>(map);
  if (memchr(data, 0, size_t(qMin<qint64>(st.st_size, binaryProbeBytes)))) ok = false;
  else searchBytes(data, st.st_size, result, matcher);
  ::munmap(map, size_t(st.st_size));
  return ok;
}

void FileSearch::searchLines(const QStringList &lines, FileSearchResult &result) const {
  FindRegExp rx = makeFindRegExp(params_);
  if (!rx.isValid()) return;
  for (int i = 0; i < lines.size(); ++i) searchLine(rx, lines[i], i + 1, result);
}

void FileSearch::searchFiles(const QStringList &files, const std::function<void(const FileSearchResult &)> &onFile) {
  // Workers take files in order; the calling thread hands each file's rows
  // on as soon as that file and every one before it are done.
  const int n = int(files.size());
  if (n == 0) return;
  std::vector<FileSearchResult> results;
  results.resize(size_t(n));
  std::unique_ptr<std::atomic<int>[]> state(new std::atomic<int>[size_t(n)]); // 0 pending, 1 read, 2 skipped
  for (int i = 0; i < n; ++i) state[size_t(i)] = 0;
  std::atomic<int> next{0};
  std::mutex mutex;
  std::condition_variable doneSignal;
  auto work = [&] {
    Matcher matcher = makeMatcher();
    for (int i; (i = next.fetch_add(1)) < n;) {
      int outcome = 2;
      if (!cancelled_) outcome = searchFile(files[i], results[size_t(i)], matcher) ? 1 : 2;
      {
        std::lock_guard<std::mutex> lock(mutex);
        state[size_t(i)] = outcome;
      }
      doneSignal.notify_one();
    }
  };
  std::vector<std::thread> pool;
  for (int t = 0; t < qMin(threads_, n); ++t) pool.emplace_back(work);
  for (int i = 0; i < n; ++i) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      doneSignal.wait(lock, [&] { return state[size_t(i)] != 0; });
    }
    if (cancelled_) continue;
    ++filesSearched_;
    FileSearchResult &r = results[size_t(i)];
    if (state[size_t(i)] == 2) ++filesSkipped_;
    else if (!r.matches.isEmpty() && onFile) onFile(r);
    r = FileSearchResult();
    if (progress_) progress_(i + 1, n);
  }
  for (std::thread &t : pool) t.join();
}

void FileSearch::searchFolder(const QString &folder, bool recursive,
                              const std::function<void(const FileSearchResult &)> &onFile) {
  searchFiles(collectFiles(folder, recursive), onFile);
}
