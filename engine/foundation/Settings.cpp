#include "Settings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Shell wildcard match of the whole text: '*' any run, '?' one character,
// '[...]' a set ('!' or '^' first negates, ranges with '-').  Unlike
// QRegularExpression::wildcardToRegularExpression, '/' is not special.
bool matchSet(const QString &pattern, int &i, QChar c)
{
  // pattern[i] is '['; on return i is past the closing ']'.
  int j = i + 1;
  bool negate = false;
  if (j < pattern.size() && (pattern[j] == QLatin1Char('!') || pattern[j] == QLatin1Char('^'))) {
    negate = true;
    ++j;
  }
  bool matched = false;
  bool first = true;
  while (j < pattern.size() && (first || pattern[j] != QLatin1Char(']'))) {
    first = false;
    QChar low = pattern[j];
    QChar high = low;
    if (j + 2 < pattern.size() && pattern[j + 1] == QLatin1Char('-') && pattern[j + 2] != QLatin1Char(']')) {
      high = pattern[j + 2];
      j += 2;
    }
    if (c >= low && c <= high)
      matched = true;
    ++j;
  }
  if (j >= pattern.size())
    return false; // no closing ']': never matches
  i = j + 1;
  return matched != negate;
}

bool isSetStart(const QString &pattern, int i)
{
  if (pattern[i] != QLatin1Char('['))
    return false;
  // A '[' without a closing ']' is an ordinary character.
  int j = i + 1;
  if (j < pattern.size() && (pattern[j] == QLatin1Char('!') || pattern[j] == QLatin1Char('^')))
    ++j;
  if (j < pattern.size())
    ++j; // a ']' right after the opening is a member
  return pattern.indexOf(QLatin1Char(']'), j) >= 0;
}

bool wildcardMatch(const QString &pattern, const QString &text)
{
  int p = 0, t = 0;
  int starP = -1, starT = 0;
  while (t < text.size()) {
    if (p < pattern.size()) {
      QChar pc = pattern[p];
      if (pc == QLatin1Char('*')) {
        starP = ++p;
        starT = t;
        continue;
      }
      if (pc == QLatin1Char('?')) {
        ++p;
        ++t;
        continue;
      }
      if (isSetStart(pattern, p)) {
        int q = p;
        if (matchSet(pattern, q, text[t])) {
          p = q;
          ++t;
          continue;
        }
      } else if (pc == text[t]) {
        ++p;
        ++t;
        continue;
      }
    }
    if (starP < 0)
      return false;
    p = starP;
    t = ++starT;
  }
  while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
    ++p;
  return p == pattern.size();
}

// The text of bytes that are meant to be UTF-8 but hold bytes that are not:
// every well-formed sequence is read as UTF-8, every other byte as the
// Latin-1 character of its value, so that one stray byte costs nothing but
// itself.
QString mixedUtf8(const QByteArray &data)
{
  QString out;
  out.reserve(data.size());
  const unsigned char *s = reinterpret_cast<const unsigned char *>(data.constData());
  const qsizetype n = data.size();
  qsizetype i = 0;
  while (i < n) {
    unsigned char b = s[i];
    if (b < 0x80) {
      out += QChar(b);
      ++i;
      continue;
    }
    int length = 0;
    uint32_t c = 0, min = 0;
    if (b >= 0xC2 && b <= 0xDF)
      length = 2, c = b & 0x1F, min = 0x80;
    else if (b >= 0xE0 && b <= 0xEF)
      length = 3, c = b & 0x0F, min = 0x800;
    else if (b >= 0xF0 && b <= 0xF4)
      length = 4, c = b & 0x07, min = 0x10000;
    bool good = length && i + length <= n;
    for (int k = 1; good && k < length; ++k) {
      if ((s[i + k] & 0xC0) != 0x80)
        good = false;
      else
        c = (c << 6) | (s[i + k] & 0x3F);
    }
    if (good && (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)))
      good = false;
    if (!good) {
      out += QChar(b);
      ++i;
      continue;
    }
    out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
    i += length;
  }
  return out;
}

// The encoding named by the XML declaration at the start of data, upper
// case; "UTF-8" when the declaration names none.
QByteArray declaredEncoding(const QByteArray &data)
{
  const qsizetype end = data.indexOf("?>");
  const QByteArray declaration = data.left(end < 0 ? data.size() : end);
  const qsizetype at = declaration.indexOf("encoding");
  if (at < 0)
    return QByteArrayLiteral("UTF-8");
  qsizetype i = at + 8;
  while (i < declaration.size() && (declaration[i] == ' ' || declaration[i] == '=' || declaration[i] == '\t'))
    ++i;
  if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\''))
    return QByteArrayLiteral("UTF-8");
  const char quote = declaration[i];
  const qsizetype close = declaration.indexOf(quote, i + 1);
  return declaration.mid(i + 1, close < 0 ? -1 : close - i - 1).trimmed().toUpper();
}

QString systemError(const char *what, const QString &file)
{
  return QStringLiteral("%1 %2: %3(%4)").arg(QLatin1String(what), file, QString::fromLocal8Bit(strerror(errno))).arg(errno);
}

} // namespace

Settings::Settings() : dirty(false)
{
}

Settings::~Settings()
{
  // A store with nothing unsaved leaves its file alone, so a program run
  // with saving off never rewrites it.
  if (path.isEmpty() || !dirty)
    return;
  // Merge first when another process rewrote the file, so that its changes
  // are not overwritten by this table.
  if (!(currentStamp() == stamp))
    synchronise();
  else
    save();
}

QString Settings::backupPath() const
{
  return path.toString() + QStringLiteral(".bak");
}

bool Settings::load(const Path &newPath)
{
  path = newPath;
  return reload();
}

bool Settings::reload()
{
  QMap<QString, Entry> table;
  Stamp before = currentStamp();
  bool corrupt = false;
  if (!readFile(table, &corrupt)) {
    if (!corrupt)
      return false;
    // A file that exists but does not read is never replaced unseen: a copy
    // is kept aside under a name no save uses, and what could be read before
    // the fault is taken over the table, to be written at the next save.
    const QString kept = keepCorruptFile();
    if (!kept.isEmpty())
      lastError += QStringLiteral("; the file was kept as %1").arg(kept);
    qWarning("Settings: %s", qUtf8Printable(lastError));
    for (auto it = table.begin(); it != table.end(); ++it) {
      Entry &entry = values[it.key()];
      if (entry.state == Unchanged)
        entry = Entry{it->value, Set};
    }
    recordStamp(before);
    dirty = true;
    return false;
  }
  values.swap(table);
  recordStamp(before);
  dirty = false;
  return true;
}

QString Settings::keepCorruptFile()
{
  const QString file = path.toString();
  const QString base = file + QStringLiteral(".corrupt-") +
                       QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString kept = base;
  for (int n = 2; QFileInfo::exists(kept) || QFileInfo(kept).isSymLink(); ++n)
    kept = base + QStringLiteral("-%1").arg(n);
  if (!QFile::copy(file, kept)) {
    lastError += QStringLiteral("; couldn't keep a copy as %1").arg(kept);
    return QString();
  }
  return kept;
}

QString Settings::value(const QString &key, const QString &defaultValue) const
{
  auto it = values.constFind(key);
  if (it == values.constEnd() || it->state == Removed)
    return defaultValue;
  return it->value;
}

bool Settings::setValue(const QString &key, const QString &value)
{
  auto it = values.find(key);
  if (it != values.end() && it->state != Removed && it->value == value)
    return true;
  Entry &entry = values[key];
  entry.value = value;
  entry.state = Set;
  dirty = true;
  return true;
}

bool Settings::remove(const QString &key)
{
  auto it = values.find(key);
  if (it != values.end()) {
    it->state = Removed;
    dirty = true;
  }
  return true;
}

void Settings::removeMatching(const QString &pattern)
{
  // Matching entries are marked removed rather than erased, so that a merge
  // with a file rewritten meanwhile removes them there too.
  for (auto it = values.begin(); it != values.end(); ++it)
    if (it->state != Removed && wildcardMatch(pattern, it.key()))
      it->state = Removed;
  dirty = true;
}

bool Settings::save()
{
  if (path.isEmpty()) {
    lastError = QStringLiteral("no settings file");
    return false;
  }
  if (!writeFile())
    return false;
  for (auto it = values.begin(); it != values.end();) {
    if (it->state == Removed) {
      it = values.erase(it);
    } else {
      it->state = Unchanged;
      ++it;
    }
  }
  dirty = false;
  return true;
}

bool Settings::synchronise()
{
  Stamp now = currentStamp();
  if (now == stamp) {
    if (dirty)
      save();
    return false;
  }
  if (!dirty) {
    reload();
    return true;
  }
  QMap<QString, Entry> fresh;
  bool corrupt = false;
  if (readFile(fresh, &corrupt)) {
    // Lay the local changes over the file's new content.  They keep their
    // states until a write succeeds, so a failed write loses none of them.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
      if (it->state == Set)
        fresh[it.key()] = *it;
      else if (it->state == Removed)
        fresh[it.key()] = *it;
    }
    values.swap(fresh);
    recordStamp(now);
  }
  // When the file could not be read (gone, or not well-formed) the local
  // table is written as it is rather than being laid over nothing; a file
  // that does not read is kept aside first.
  if (corrupt) {
    const QString kept = keepCorruptFile();
    if (!kept.isEmpty())
      lastError += QStringLiteral("; the file was kept as %1").arg(kept);
    qWarning("Settings: %s", qUtf8Printable(lastError));
  }
  save();
  return true;
}

void Settings::clear()
{
  values.clear();
  const QString file = path.toString();
  if (!file.isEmpty()) {
    QFile::remove(backupPath());
    QFile::rename(file, backupPath());
    QFile::remove(file);
  }
  recordStamp(currentStamp());
  dirty = false;
}

QString Settings::escape(const QString &text)
{
  QString out;
  out.reserve(text.size() + 16);
  for (QChar c : text) {
    switch (c.unicode()) {
    case '&': out += QLatin1String("&amp;"); break;
    case '>': out += QLatin1String("&gt;"); break;
    case '<': out += QLatin1String("&lt;"); break;
    case '"': out += QLatin1String("&quot;"); break;
    case '\'': out += QLatin1String("&apos;"); break;
    // A numeric reference: the named form is not a predefined XML entity, and
    // a reader rejects a file that uses it without declaring it.
    case 0x00B7: out += QLatin1String("&#183;"); break;
    // Written as a reference so that the reader's line-end handling keeps it.
    case '\r': out += QLatin1String("&#13;"); break;
    case '\t':
    case '\n': out += c; break;
    // Characters an XML file cannot hold, even as references, are left out:
    // one of them would make the reader reject the whole file.
    case 0xFFFE:
    case 0xFFFF: break;
    default:
      if (c.unicode() >= 0x20)
        out += c;
    }
  }
  return out;
}

bool Settings::readFile(QMap<QString, Entry> &table, bool *corrupt)
{
  if (corrupt)
    *corrupt = false;
  const QString file = path.toString();
  QFile in(file);
  if (file.isEmpty() || !in.open(QIODevice::ReadOnly)) {
    lastError = QStringLiteral("couldn't read %1").arg(file);
    return false;
  }
  QByteArray data = in.readAll();
  if (in.error() != QFileDevice::NoError) {
    lastError = QStringLiteral("couldn't read %1").arg(file);
    return false;
  }
  // Files written before the middle dot was stored as a numeric reference
  // hold the undeclared entity; read it as the character it stands for.
  data.replace("&middot;", "&#183;");

  // Files of earlier versions have no declaration and were written in the
  // locale's 8-bit encoding; one that is not UTF-8 is read as Latin-1 rather
  // than rejected, so that its settings are not lost.
  QXmlStreamReader reader;
  if (!data.startsWith("<?xml")) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString decoded = utf8(data);
    if (utf8.hasError())
      decoded = QString::fromLatin1(data);
    reader.addData(decoded);
  } else {
    // A file of this version declares UTF-8.  One in which something (an
    // editor, another program) left bytes that are not UTF-8 is read with
    // those bytes as Latin-1, as the files of earlier versions are, rather
    // than failing at its first line and losing every setting.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString decoded = utf8(data);
    const QByteArray encoding = declaredEncoding(data);
    if (!utf8.hasError() || (encoding != "UTF-8" && encoding != "UTF8")) {
      reader.addData(data);
    } else {
      qWarning("Settings: %s holds bytes that are not UTF-8; they are read as Latin-1", qUtf8Printable(file));
      reader.addData(mixedUtf8(data));
    }
  }
  bool pending = false; // the current token is still to be looked at
  bool sawRoot = false;
  for (;;) {
    if (!pending) {
      if (reader.atEnd())
        break;
      reader.readNext();
    }
    pending = false;
    if (reader.tokenType() == QXmlStreamReader::StartElement)
      sawRoot = true;
    if (reader.tokenType() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("setting"))
      continue;
    const QString name = reader.attributes().value(QLatin1String("name")).toString();
    // The value is the element's leading text.
    QString value;
    while (!reader.atEnd()) {
      reader.readNext();
      if (reader.tokenType() != QXmlStreamReader::Characters) {
        pending = true;
        break;
      }
      value += reader.text();
    }
    // A setting cut off by the fault is not taken: its value may be short.
    if (!name.isEmpty() && !(pending && reader.hasError()))
      table[name] = Entry{value, Unchanged};
  }
  if (reader.hasError() || !sawRoot) {
    if (reader.hasError())
      lastError = QStringLiteral("%1 line %2: %3").arg(file).arg(reader.lineNumber()).arg(reader.errorString());
    else
      lastError = QStringLiteral("%1 line %2: %3").arg(file).arg(reader.lineNumber()).arg(QStringLiteral("no settings in the file"));
    if (corrupt)
      *corrupt = true;
    return false;
  }
  return true;
}

bool Settings::writeFile()
{
  const QString file = path.toString();
  const QString temporary = file + QStringLiteral(".new");
  QDir().mkpath(QFileInfo(file).absolutePath());

  QByteArray text;
  text.reserve(4096 + values.size() * 64);
  text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  text += "<!DOCTYPE Morvalen_Settings_File>\n";
  text += "<settings>\n";
  for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
    if (it->state == Removed)
      continue;
    text += "  <setting name=\"";
    text += escape(it.key()).toUtf8();
    text += "\">";
    text += escape(it->value).toUtf8();
    text += "</setting>\n";
  }
  text += "</settings>\n";

  QFile out(temporary);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    lastError = QStringLiteral("couldn't write %1: %2").arg(temporary, out.errorString());
    return false;
  }
  bool written = out.write(text) == text.size() && out.flush() && fsync(out.handle()) == 0;
  out.close();
  if (!written || out.error() != QFileDevice::NoError) {
    lastError = QStringLiteral("couldn't write %1: %2").arg(temporary, out.errorString());
    QFile::remove(temporary);
    return false;
  }

  // The new file keeps the permissions the user gave the previous one.
  if (QFileInfo::exists(file))
    QFile::setPermissions(temporary, QFile::permissions(file));

  const QByteArray fileName = QFile::encodeName(file);
  const QByteArray backupName = QFile::encodeName(backupPath());
  const QByteArray temporaryName = QFile::encodeName(temporary);
  // The previous file becomes the backup; it stays in place under its own
  // name until the new file replaces it in one step, so that the path never
  // lacks a complete file.
  if (QFileInfo::exists(file)) {
    ::unlink(backupName.constData());
    if (::link(fileName.constData(), backupName.constData()) != 0 && !QFile::copy(file, backupPath())) {
      lastError = systemError("couldn't back up", file);
      QFile::remove(temporary);
      return false;
    }
  }
  if (::rename(temporaryName.constData(), fileName.constData()) != 0) {
    lastError = systemError("couldn't rename", temporary);
    QFile::remove(temporary);
    return false;
  }
  recordStamp(currentStamp());
  return true;
}

Settings::Stamp Settings::currentStamp() const
{
  Stamp s;
  struct stat st;
  if (path.isEmpty() || ::stat(QFile::encodeName(path.toString()).constData(), &st) != 0)
    return s;
  s.exists = true;
  s.seconds = st.st_mtim.tv_sec;
  s.nanoseconds = st.st_mtim.tv_nsec;
  s.size = st.st_size;
  s.inode = st.st_ino;
  return s;
}

void Settings::recordStamp(const Stamp &s)
{
  stamp = s;
  fileTime = s.exists ? QDateTime::fromMSecsSinceEpoch(s.seconds * 1000 + s.nanoseconds / 1000000) : QDateTime();
}
