#include "PackageArchive.h"

#include "FileUtilities.h"
#include "HException.h"
#include "PackageArchiveCompressedBzInputFile.h"
#include "PackageArchiveCompressedBzOutputFile.h"
#include "PackageArchiveCompressedGzInputFile.h"
#include "PackageArchiveCompressedGzOutputFile.h"
#include "PackageArchiveIOFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fnmatch.h>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
const uint32_t format2Magic = 0x71F5C6B1u;
const uint32_t format1Magic = 0xB231F47Au;
const uint32_t streamMagic = 0x4152C3C8u;
const int format1EntrySize = 1040;
const int format1NameSize = 1024;
const int format2EntrySize = 18;
const long blockSize = PackageArchiveIOFile::bufferSize;

uint32_t get32(const unsigned char *p)
{
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t get16(const unsigned char *p)
{
  return uint16_t(p[0] | p[1] << 8);
}

void put32(unsigned char *p, uint32_t v)
{
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

void put16(unsigned char *p, uint16_t v)
{
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

QByteArray encoded(const QString &path)
{
  return QFile::encodeName(path);
}

// Seconds since 1970 as the 32-bit field holds them; times outside the
// field's range are held at its ends.
uint32_t storedTime(const QDateTime &time)
{
  if (!time.isValid())
    return 0;
  const qint64 seconds = time.toSecsSinceEpoch();
  return uint32_t(std::clamp<qint64>(seconds, 0, qint64(UINT32_MAX)));
}


// Closes a descriptor when it leaves scope.
struct Descriptor
{
  explicit Descriptor(int fd = -1) : fd(fd) {}
  Descriptor(const Descriptor &) = delete;
  Descriptor &operator=(const Descriptor &) = delete;
  ~Descriptor() { reset(); }
  void reset(int other = -1)
  {
    if (fd >= 0)
      ::close(fd);
    fd = other;
  }
  int fd;
};

QByteArray randomSuffix()
{
  static std::mt19937 generator{std::random_device{}()};
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  QByteArray text;
  for (int i = 0; i < 8; ++i)
    text += letters[generator() % (sizeof letters - 1)];
  return text;
}
} // namespace

class PackageArchiveData
{
public:
  std::unique_ptr<PackageArchiveIOFileInterface> input;
  QList<PackageArchiveFile *> members;
  QList<PackageArchiveFile *> nameIndex;
  int version = 1;
  int algorithm = 0;
  // The end of the last member's contents in the opened stream.
  uint64_t contentsEnd = 0;
  // Members are handed out one by one (forEachMember): the stream's end is
  // checked once they are all read.
  bool streaming = false;
};

PackageArchive::PackageArchive(const QString &fileName) : d(new PackageArchiveData)
{
  if (!fileName.isEmpty())
  {
    try
    {
      open(fileName, 0, 0);
    }
    catch (...)
    {
      delete d;
      throw;
    }
  }
}

PackageArchive::~PackageArchive()
{
  clear();
  delete d;
}

void PackageArchive::clear()
{
  qDeleteAll(d->members);
  d->members.clear();
  d->nameIndex.clear();
  d->input.reset();
  d->streaming = false;
}

const QList<PackageArchiveFile *> &PackageArchive::files() const
{
  return d->members;
}

int PackageArchive::version() const
{
  return d->version;
}

void PackageArchive::setVersion(int version)
{
  d->version = version;
}

int PackageArchive::algorithm() const
{
  return d->algorithm;
}

void PackageArchive::setAlgorithm(int algorithm)
{
  d->algorithm = algorithm;
}

PackageArchiveIOFileInterface *PackageArchive::createInputFile(int algorithm, FILE *file)
{
  switch (algorithm)
  {
  case 0:
    return new PackageArchiveCompressedGzInputFile(file);
  case 1:
    return new PackageArchiveCompressedBzInputFile(file);
  default:
    fclose(file);
    throw HException("unsupported compression algorithm");
  }
}

PackageArchiveIOFileInterface *PackageArchive::createOutputFile(int algorithm, FILE *file, int level)
{
  switch (algorithm)
  {
  case 0:
    return new PackageArchiveCompressedGzOutputFile(file, level);
  case 1:
    return new PackageArchiveCompressedBzOutputFile(file, level);
  default:
    fclose(file);
    throw HException("unsupported compression algorithm");
  }
}

void PackageArchive::writeUserHeader(FILE *)
{
}

void PackageArchive::readUserHeader(FILE *)
{
}

bool PackageArchive::isPackageArchive(const QString &fileName)
{
  PackageArchive archive;
  int version = 0;
  uint32_t count = 0;
  std::unique_ptr<PackageArchiveIOFileInterface> stream(archive.openInputStream(fileName, 0, version, count));
  return stream != nullptr;
}

namespace
{
// The plain form counts its offsets from the archive's first byte.
class PlainArchiveStream : public PackageArchiveIOFile
{
public:
  PlainArchiveStream(FILE *file, off_t origin) : PackageArchiveIOFile(file), origin_(origin) {}
  void seek(uint64_t position) override { PackageArchiveIOFile::seek(uint64_t(origin_) + position); }

private:
  off_t origin_;
};
} // namespace

PackageArchiveIOFileInterface *PackageArchive::openInputStream(const QString &fileName, uint32_t offset, int &version,
                                                                uint32_t &count)
{
  version = 0;
  count = 0;
  FILE *file = openFileStream(fileName, "rb");
  if (!file)
    return nullptr;
  try
  {
    if (offset != 0 && fseeko(file, off_t(offset), SEEK_SET) != 0)
    {
      fclose(file);
      return nullptr;
    }
    readUserHeader(file);
  }
  catch (...)
  {
    fclose(file);
    throw;
  }
  const off_t origin = ftello(file);
  unsigned char header[8];
  if (fread(header, 1, sizeof header, file) != sizeof header)
  {
    fclose(file);
    return nullptr;
  }
  std::unique_ptr<PackageArchiveIOFileInterface> stream;
  const uint32_t magic = get32(header);
  if (magic == format2Magic)
  {
    const uint16_t word = get16(header + 4);
    // Only format 2 has this header; any other version field names nothing
    // this reader knows.
    if ((word & 0x0FFF) != 2)
    {
      fclose(file);
      return nullptr;
    }
    stream.reset(createInputFile(word >> 12, file));
    version = 2;
  }
  else if (magic == format1Magic)
  {
    if (fseeko(file, 4, SEEK_CUR) != 0)
    {
      fclose(file);
      return nullptr;
    }
    stream.reset(createInputFile(0, file));
    unsigned char inner[8];
    try
    {
      if (stream->read(inner, 8) == 8 && get32(inner) == streamMagic)
      {
        version = 1;
        count = get32(inner + 4);
      }
    }
    catch (const HException &)
    {
      version = 0;
    }
  }
  else
  {
    stream.reset(new PlainArchiveStream(file, origin));
    if (magic == streamMagic)
    {
      version = 1;
      count = get32(header + 4);
    }
  }
  if (version == 1 || version == 2)
    return stream.release();
  return nullptr;
}

namespace
{
// The most decompressed bytes one compressed byte can give: zlib's
// deflate stops near 1032 to 1; bzip2's run-length stages allow about a
// million to one.  A table needs at least its entries' fixed bytes, so a
// count beyond what the file can hold is refused at once.
uint64_t expansionLimit(const PackageArchiveIOFileInterface &stream)
{
  if (dynamic_cast<const PackageArchiveCompressedBzInputFile *>(&stream))
    return uint64_t(1) << 21;
  if (dynamic_cast<const PackageArchiveCompressedInputFile *>(&stream))
    return 1100;
  return 1;
}
} // namespace

void PackageArchive::readTable(const QString &fileName, uint32_t offset, PackageArchiveIOFileInterface &in, int version,
                               uint32_t count, const std::function<void(std::unique_ptr<PackageArchiveFile>)> &take)
{
  struct stat info;
  const uint64_t fileBytes =
    stat(encoded(fileName).constData(), &info) == 0 && uint64_t(info.st_size) > offset ? uint64_t(info.st_size) - offset : 0;
  const uint64_t capacity = fileBytes * expansionLimit(in);
  // No member's contents lie in the table, and no two members' contents
  // share a byte: members may be stored in any order (reading them out of
  // order costs a restart of a compressed stream, nothing more), but the
  // whole table is checked before anything of it is handed out.
  uint64_t tableEnd = 0;
  struct Extent
  {
    uint32_t start, size, name; // name: where the member's name starts in names
  };
  std::vector<Extent> extents;
  QByteArray names;
  auto place = [&](const PackageArchiveFile &member) {
    extents.push_back(Extent{uint32_t(member.data().offset()), uint32_t(member.size()), uint32_t(names.size())});
    names += member.name().toLatin1();
    names += '\0';
  };
  // Called with the table's whole length, once every entry is read.
  auto checkExtents = [&]() {
    auto nameOf = [&](const Extent &e) { return QLatin1String(names.constData() + e.name); };
    for (const Extent &e : extents)
      if (e.start < tableEnd)
        throw HException(QLatin1String("bad table of contents: ") + nameOf(e) + QLatin1String(" starts inside the table"));
    // Empty members take no byte and overlap nothing.
    extents.erase(std::remove_if(extents.begin(), extents.end(), [](const Extent &e) { return e.size == 0; }),
                  extents.end());
    std::stable_sort(extents.begin(), extents.end(), [](const Extent &a, const Extent &b) { return a.start < b.start; });
    for (size_t i = 1; i < extents.size(); ++i)
      if (extents[i].start < uint64_t(extents[i - 1].start) + extents[i - 1].size)
        throw HException(QLatin1String("bad table of contents: ") + nameOf(extents[i]) + QLatin1String(" overlaps ") +
                         nameOf(extents[i - 1]));
  };
  if (version == 1)
  {
    if (uint64_t(count) * format1EntrySize > capacity)
      throw HException("bad table of contents");
    tableEnd = 8 + uint64_t(format1EntrySize) * count;
    std::vector<unsigned char> entry(format1EntrySize);
    for (uint32_t i = 0; i < count; ++i)
    {
      if (in.read(entry.data(), format1EntrySize) != format1EntrySize)
        throw HException("bad table of contents");
      const unsigned char *end = static_cast<const unsigned char *>(memchr(entry.data(), 0, format1NameSize));
      const int length = end ? int(end - entry.data()) : format1NameSize;
      const QString name = QString::fromLatin1(reinterpret_cast<const char *>(entry.data()), length);
      const uint32_t mode = entry[1032] != 0 ? 0444 : 0666;
      auto member = std::make_unique<PackageArchiveFile>(name, get32(&entry[1028]), mode,
                                                         QDateTime::fromSecsSinceEpoch(get32(&entry[1036])));
      member->data().setSource(PackageArchiveSourceArchive);
      member->data().setOffset(get32(&entry[1024]));
      place(*member);
      take(std::move(member));
    }
    checkExtents();
    return;
  }
  unsigned char block[20];
  if (in.read(block, sizeof block) != long(sizeof block))
    throw HException("bad header");
  const uint32_t members = get32(block);
  if (20 + uint64_t(members) * format2EntrySize > capacity)
    throw HException("bad table of contents");
  tableEnd = 20 + uint64_t(format2EntrySize) * members; // and the names, added as they are read
  unsigned char entry[format2EntrySize];
  QByteArray name;
  for (uint32_t i = 0; i < members; ++i)
  {
    if (in.read(entry, format2EntrySize) != format2EntrySize)
      throw HException("bad table of contents");
    const uint16_t length = get16(entry);
    name.resize(length);
    if (length > 0 && in.read(name.data(), length) != length)
      throw HException("bad table of contents");
    tableEnd += length;
    auto member = std::make_unique<PackageArchiveFile>(QString::fromLatin1(name), get32(entry + 6), get32(entry + 10),
                                                       QDateTime::fromSecsSinceEpoch(get32(entry + 14)));
    member->data().setSource(PackageArchiveSourceArchive);
    member->data().setOffset(get32(entry + 2));
    place(*member);
    take(std::move(member));
  }
  checkExtents();
}

void PackageArchive::open(const QString &fileName, uint32_t offset, int flags)
{
  clear();
  try
  {
    if (!QFileInfo::exists(fileName))
      throw HException(fileName + QLatin1String(" does not exist"));
    int version = 0;
    uint32_t count = 0;
    d->input.reset(openInputStream(fileName, offset, version, count));
    if (!d->input)
      throw HException("unsupported package file format");
    d->version = version;
    d->contentsEnd = 0;
    d->streaming = false;
    readTable(fileName, offset, *d->input, version, count, [&](std::unique_ptr<PackageArchiveFile> member) {
      // The table is held whole here: past the limit it is read by
      // forEachMember, one entry at a time.
      if (d->members.size() >= maxHeldMembers)
        throw HException(QLatin1String("table of contents too large: more than ") + QString::number(maxHeldMembers) +
                         QLatin1String(" members"));
      PackageArchiveFile *held = member.release();
      d->members.append(held);
      d->contentsEnd = std::max(d->contentsEnd, uint64_t(held->data().offset()) + held->size());
      if (flags & BuildNameIndex)
      {
        auto at = std::lower_bound(d->nameIndex.begin(), d->nameIndex.end(), held,
                                   [](const PackageArchiveFile *a, const PackageArchiveFile *b) {
                                     return a->name() < b->name();
                                   });
        d->nameIndex.insert(at, held);
      }
    });
    // With no member to read, the stream's end is checked here, so that a
    // cut empty archive is an error too.
    if (d->members.isEmpty())
      if (auto *compressed = dynamic_cast<PackageArchiveCompressedInputFile *>(d->input.get()))
        compressed->finishReading();
  }
  catch (const HException &)
  {
    clear();
    throw;
  }
  catch (const std::bad_alloc &)
  {
    clear();
    throw HException("bad table of contents");
  }
}

void PackageArchive::forEachMember(const QString &fileName, uint32_t offset, bool contents,
                                   const std::function<void(const PackageArchiveFile &)> &visit)
{
  clear();
  try
  {
    if (!QFileInfo::exists(fileName))
      throw HException(fileName + QLatin1String(" does not exist"));
    int version = 0;
    uint32_t count = 0;
    std::unique_ptr<PackageArchiveIOFileInterface> table(openInputStream(fileName, offset, version, count));
    if (!table)
      throw HException("unsupported package file format");
    d->version = version;
    // The whole table is read once before the first member is handed out,
    // so that a refused table gives nothing (no member listed or written).
    {
      int again = 0;
      uint32_t ignored = 0;
      std::unique_ptr<PackageArchiveIOFileInterface> check(openInputStream(fileName, offset, again, ignored));
      if (!check)
        throw HException("unsupported package file format");
      readTable(fileName, offset, *check, version, count, [](std::unique_ptr<PackageArchiveFile>) {});
    }
    // The contents are read through a second stream that follows the
    // table's: both move forward while the members are stored in table
    // order, so the file is then decompressed three times at most (the
    // check above included), whatever the number of members.
    if (contents)
    {
      int again = 0;
      uint32_t ignored = 0;
      d->input.reset(openInputStream(fileName, offset, again, ignored));
      if (!d->input)
        throw HException("unsupported package file format");
    }
    d->streaming = true;
    uint64_t end = 0;
    bool any = false;
    readTable(fileName, offset, *table, version, count, [&](std::unique_ptr<PackageArchiveFile> member) {
      any = true;
      end = std::max(end, uint64_t(member->data().offset()) + member->size());
      visit(*member);
    });
    auto *compressed = dynamic_cast<PackageArchiveCompressedInputFile *>(contents ? d->input.get() : table.get());
    if (compressed && (contents || !any))
    {
      if (contents)
        compressed->seek(end);
      compressed->finishReading();
    }
  }
  catch (const std::bad_alloc &)
  {
    clear();
    throw HException("bad table of contents");
  }
  catch (...)
  {
    clear();
    throw;
  }
  clear();
}

PackageArchiveFile *PackageArchive::findFile(const QString &name) const
{
  if (!d->nameIndex.isEmpty())
  {
    auto at = std::lower_bound(d->nameIndex.begin(), d->nameIndex.end(), name,
                               [](const PackageArchiveFile *a, const QString &n) { return a->name() < n; });
    return at != d->nameIndex.end() && (*at)->name() == name ? *at : nullptr;
  }
  for (PackageArchiveFile *member : d->members)
    if (member->name() == name)
      return member;
  return nullptr;
}

bool PackageArchive::matchesWildcard(const QString &pattern, const QString &name)
{
  return fnmatch(pattern.toUtf8().constData(), name.toUtf8().constData(), 0) == 0;
}

PackageArchiveFile *PackageArchive::findFileMatching(const QString &pattern) const
{
  for (PackageArchiveFile *member : d->members)
    if (matchesWildcard(pattern, member->name()))
      return member;
  return nullptr;
}

QList<PackageArchiveFile *> PackageArchive::findFilesMatching(const QString &pattern) const
{
  QList<PackageArchiveFile *> result;
  for (PackageArchiveFile *member : d->members)
    if (matchesWildcard(pattern, member->name()))
      result.append(member);
  return result;
}

PackageArchiveFile *PackageArchive::packageDescriptionFile() const
{
  return findFileMatching(QStringLiteral("*_package.xml"));
}

PackageArchiveFile *PackageArchive::addFile(const QString &diskPath, const QString &name)
{
  Descriptor fd(openFile(diskPath, O_RDONLY | O_CLOEXEC));
  struct stat info;
  // Only regular files become members (a directory opens but cannot be read).
  if (fd.fd < 0 || fstat(fd.fd, &info) != 0 || !S_ISREG(info.st_mode))
    throw HException(QLatin1String("cannot read ") + diskPath);
  // The table holds 32-bit sizes: a larger file would be cut short.
  if (info.st_size > off_t(UINT32_MAX))
    throw HException(QLatin1String("file too large ") + diskPath);
  const QDateTime time = QDateTime::fromSecsSinceEpoch(info.st_mtime);
  const uint32_t mode = uint32_t(info.st_mode) & 0160777;
  PackageArchiveFile *member = findFile(name);
  if (member)
  {
    member->setSize(uint32_t(info.st_size));
    member->setMode(mode);
    member->setLastModified(time);
  }
  else
  {
    member = new PackageArchiveFile(name, uint32_t(info.st_size), mode, time);
    d->members.append(member);
  }
  member->data().setData(QByteArray());
  member->data().setSource(PackageArchiveSourceDisk);
  member->data().setDiskPath(diskPath);
  member->setSize(uint32_t(info.st_size));
  return member;
}

PackageArchiveFile *PackageArchive::addData(const QByteArray &bytes, const QDateTime &time, uint32_t mode,
                                           const QString &name)
{
  PackageArchiveFile *member = findFile(name);
  if (member)
  {
    member->setMode(mode);
    member->setLastModified(time);
  }
  else
  {
    member = new PackageArchiveFile(name, 0, mode, time);
    d->members.append(member);
  }
  member->data().setDiskPath(QString());
  member->data().setData(bytes);
  return member;
}

bool PackageArchive::remove(const QString &name)
{
  for (int i = 0; i < d->members.size(); ++i)
  {
    PackageArchiveFile *member = d->members[i];
    if (member->name() == name)
    {
      d->members.removeAt(i);
      d->nameIndex.removeAll(member);
      delete member;
      return true;
    }
  }
  return false;
}

uint64_t PackageArchive::readContents(const PackageArchiveFile *member,
                                      const std::function<void(const char *, long)> &sink)
{
  if (!member)
    return 0;
  const PackageArchiveFileData &data = member->data();
  switch (data.source())
  {
  case PackageArchiveSourceDisk:
  {
    Descriptor fd(openFile(data.diskPath(), O_RDONLY | O_CLOEXEC));
    if (fd.fd < 0)
      throw HException(QLatin1String("cannot read file ") + member->name());
    std::vector<char> block(static_cast<size_t>(blockSize));
    uint64_t total = 0;
    for (;;)
    {
      const ssize_t n = ::read(fd.fd, block.data(), block.size());
      if (n < 0 && errno == EINTR)
        continue;
      if (n < 0)
        throw HException(QLatin1String("cannot read file ") + member->name());
      if (n == 0)
        break;
      sink(block.data(), long(n));
      total += uint64_t(n);
    }
    return total;
  }
  case PackageArchiveSourceMemory:
    if (!data.data().isEmpty())
      sink(data.data().constData(), long(data.data().size()));
    return uint64_t(data.data().size());
  case PackageArchiveSourceArchive:
  {
    const QString failure = QLatin1String("cannot read file ") + member->name() + QLatin1String(" from archive");
    if (!d->input)
      throw HException(failure);
    // Positions and sizes come from the table: the contents are copied in
    // blocks, so a damaged size costs reading, never a huge buffer.
    d->input->seek(data.offset());
    std::vector<char> block(size_t(std::min<uint64_t>(member->size(), uint64_t(blockSize))));
    uint64_t left = member->size();
    while (left > 0)
    {
      const long count = long(std::min<uint64_t>(left, uint64_t(blockSize)));
      if (d->input->read(block.data(), count) != count)
        throw HException(failure);
      sink(block.data(), count);
      left -= uint64_t(count);
    }
    // The stream's own check (zlib's Adler-32, bzip2's CRC) comes at its
    // end: the member that ends the contents reads on to it, so that a cut
    // or damaged tail is an error rather than silently accepted.
    if (!d->streaming && uint64_t(data.offset()) + member->size() >= d->contentsEnd)
      if (auto *compressed = dynamic_cast<PackageArchiveCompressedInputFile *>(d->input.get()))
        compressed->finishReading();
    return member->size();
  }
  default:
    return 0;
  }
}

QByteArray PackageArchive::fileData(const PackageArchiveFile *member)
{
  QByteArray bytes;
  readContents(member, [&bytes](const char *block, long length) { bytes.append(block, length); });
  return bytes;
}

void PackageArchive::saveTo(FILE *&file, int level)
{
  // Format 1 keeps no mode word, so a directory member would come back as
  // an empty file: it stores the files only.
  QList<PackageArchiveFile *> members;
  for (PackageArchiveFile *member : d->members)
    if (d->version != 1 || !S_ISDIR(member->mode()))
      members.append(member);
  const int count = members.size();
  // Names are stored one byte a character: a name that would lose
  // characters is refused rather than stored altered.
  for (const PackageArchiveFile *member : members)
    if (QString::fromLatin1(member->name().toLatin1()) != member->name())
      throw HException(QLatin1String("file name cannot be stored: ") + member->name());
  writeUserHeader(file);
  std::unique_ptr<PackageArchiveIOFileInterface> out;
  auto writeAll = [&out](const void *bytes, long length, const char *failure) {
    if (out->write(bytes, length) != length)
      throw HException(failure);
  };
  if (d->version == 1)
  {
    uint64_t estimate = uint64_t(format1EntrySize) * uint64_t(count);
    for (const PackageArchiveFile *member : members)
      estimate += uint64_t(member->size()) + format1EntrySize;
    estimate = estimate + estimate / 100 + 13;
    unsigned char header[12];
    put32(header, format1Magic);
    put32(header + 4, 1);
    const uint32_t e = uint32_t(estimate);
    header[8] = uint8_t(e >> 24);
    header[9] = uint8_t(e >> 16);
    header[10] = uint8_t(e >> 8);
    header[11] = uint8_t(e);
    if (fwrite(header, 1, sizeof header, file) != sizeof header)
      throw HException("cannot write header");
    FILE *taken = file;
    file = nullptr;
    out.reset(createOutputFile(0, taken, level));
    unsigned char inner[8];
    put32(inner, streamMagic);
    put32(inner + 4, uint32_t(count));
    writeAll(inner, 8, "cannot write header2");
    uint64_t offset = 8 + uint64_t(format1EntrySize) * uint64_t(count);
    std::vector<unsigned char> entry(format1EntrySize);
    for (const PackageArchiveFile *member : members)
    {
      std::fill(entry.begin(), entry.end(), 0);
      const QByteArray name = member->name().toLatin1();
      if (member->name().size() > format1NameSize - 1)
        throw HException("filename too long");
      memcpy(entry.data(), name.constData(), size_t(name.size()));
      if (offset > UINT32_MAX)
        throw HException("archive too large");
      put32(&entry[1024], uint32_t(offset));
      put32(&entry[1028], member->size());
      put32(&entry[1032], member->isReadOnly() ? 1 : 0);
      put32(&entry[1036], storedTime(member->lastModified()));
      writeAll(entry.data(), format1EntrySize, "cannot write table of contents");
      offset += member->size();
    }
  }
  else
  {
    unsigned char header[8] = {};
    put32(header, format2Magic);
    put16(header + 4, uint16_t(((d->algorithm << 12) | 2) & 0xF002));
    if (fwrite(header, 1, sizeof header, file) != sizeof header)
      throw HException("cannot write header");
    FILE *taken = file;
    file = nullptr;
    out.reset(createOutputFile(d->algorithm, taken, level));
    unsigned char block[20] = {};
    put32(block, uint32_t(count));
    writeAll(block, sizeof block, "cannot write header2");
    uint64_t offset = 20 + uint64_t(format2EntrySize) * uint64_t(count);
    for (const PackageArchiveFile *member : members)
      offset += uint64_t(member->name().size());
    unsigned char entry[format2EntrySize];
    for (const PackageArchiveFile *member : members)
    {
      if (member->name().size() > 65535)
        throw HException("filename too long");
      if (offset > UINT32_MAX)
        throw HException("archive too large");
      const QByteArray name = member->name().toLatin1();
      put16(entry, uint16_t(name.size()));
      put32(entry + 2, uint32_t(offset));
      put32(entry + 6, member->size());
      put32(entry + 10, member->mode());
      put32(entry + 14, storedTime(member->lastModified()));
      writeAll(entry, format2EntrySize, "cannot write table of contents");
      writeAll(name.constData(), long(name.size()), "cannot write table of contents filenamne");
      offset += member->size();
    }
  }
  // The table's sizes were written first: contents of another length
  // (a disk file that changed meanwhile) would shift every later member.
  for (const PackageArchiveFile *member : members)
  {
    uint64_t written = 0;
    const uint64_t read = readContents(member, [&](const char *bytes, long length) {
      written += uint64_t(length);
      if (written > member->size())
        throw HException("cannot write file");
      writeAll(bytes, length, "cannot write file");
    });
    if (read != member->size())
      throw HException("cannot write file");
  }
  out->close();
}

void PackageArchive::save(const QString &fileName, int level)
{
  if (d->version != 1 && d->version != 2)
    throw HException("unsupported package file version");
  level = level < 0 ? 7 : std::min(level, 9);

  // The archive is written beside its final name and renamed onto it once
  // complete, so that a failure never damages the old file.
  const QFileInfo target(fileName);
  const QByteArray finalName = encoded(fileName);
  // A new archive gets 0666 less the umask (the kernel applies it on
  // creation); a replaced one keeps its mode.
  struct stat existing;
  const bool replacing = stat(finalName.constData(), &existing) == 0 && S_ISREG(existing.st_mode);
  QByteArray tempName;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
  {
    tempName = finalName + ".tmp" + randomSuffix();
    fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0 && errno != EEXIST)
      break;
  }
  if (fd < 0)
    throw HException("cannot open output file");
  if (replacing)
    fchmod(fd, existing.st_mode & 07777);
  FILE *file = fdopen(fd, "wb");
  if (!file)
  {
    ::close(fd);
    unlink(tempName.constData());
    throw HException("cannot open output file");
  }
  try
  {
    saveTo(file, level);
  }
  catch (...)
  {
    if (file)
      fclose(file);
    unlink(tempName.constData());
    throw;
  }
  if (rename(tempName.constData(), finalName.constData()) != 0)
  {
    unlink(tempName.constData());
    throw HException(QLatin1String("cannot replace ") + fileName);
  }
}

void PackageArchive::writeMember(const PackageArchiveFile *member, int directory, const QByteArray &leaf,
                                 const QString &path, bool overwrite)
{
  struct stat info;
  if (fstatat(directory, leaf.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0)
  {
    if (!overwrite || S_ISDIR(info.st_mode))
      throw HException(QLatin1String("cannot overwrite file ") + path);
  }
  // The contents go to a new file beside the final name, which is renamed
  // over it at the end: a link there is replaced, never followed, and a
  // failed read leaves what was there.
  QByteArray tempName;
  Descriptor fd;
  for (int attempt = 0; attempt < 100 && fd.fd < 0; ++attempt)
  {
    tempName = ".pkg" + randomSuffix();
    // Created with the member's permission bits, which the kernel reduces
    // by the umask; the descriptor is writable whatever they are.
    fd.reset(openat(directory, tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                    mode_t(member->mode() & 0777)));
    if (fd.fd < 0 && errno != EEXIST)
      break;
  }
  if (fd.fd < 0)
    throw HException(QLatin1String("cannot create output file ") + path);
  try
  {
    readContents(member, [&](const char *bytes, long length) {
      while (length > 0)
      {
        const ssize_t n = ::write(fd.fd, bytes, size_t(length));
        if (n < 0 && errno == EINTR)
          continue;
        if (n <= 0)
          throw HException(QLatin1String("cannot write to output file ") + path);
        bytes += n;
        length -= long(n);
      }
    });
    const time_t seconds = time_t(storedTime(member->lastModified()));
    struct timespec times[2];
    times[0].tv_sec = seconds;
    times[0].tv_nsec = 0;
    times[1] = times[0];
    if (futimens(fd.fd, times) != 0)
      throw HException(QLatin1String("cannot set mode of output file ") + path);
    const int closing = fd.fd;
    fd.fd = -1;
    if (::close(closing) != 0)
      throw HException(QLatin1String("cannot write to output file ") + path);
    if (!overwrite && fstatat(directory, leaf.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0)
      throw HException(QLatin1String("cannot overwrite file ") + path);
    if (renameat(directory, tempName.constData(), directory, leaf.constData()) != 0)
      throw HException(QLatin1String("cannot create output file ") + path);
  }
  catch (...)
  {
    fd.reset();
    unlinkat(directory, tempName.constData(), 0);
    throw;
  }
}

void PackageArchive::extractFileTo(const PackageArchiveFile *member, const QString &path, bool overwrite)
{
  if (!member)
    return;
  const QFileInfo info(path);
  const QByteArray leaf = encoded(info.fileName());
  if (leaf.isEmpty() || leaf == "." || leaf == "..")
    throw HException(QLatin1String("cannot create output file ") + path);
  const QString parent = info.path();
  if (!QFileInfo(parent).isDir())
    createDirectoryPath(parent);
  Descriptor directory(::open(encoded(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.fd < 0)
    throw HException(QLatin1String("cannot create output file ") + path);
  writeMember(member, directory.fd, leaf, path, overwrite);
}

namespace
{
// The parts of a member's name below the output directory; a name that
// leaves it throws.
QStringList safeParts(const QString &name)
{
  const QStringList parts = name.split(QLatin1Char('/'));
  // A member may only name a file below the directory.
  bool unsafe = name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QChar(0)) ||
                parts.last().isEmpty() || parts.last() == QLatin1String(".");
  for (const QString &part : parts)
    unsafe = unsafe || part == QLatin1String("..");
  if (unsafe)
    throw HException(QLatin1String("unsafe file name in archive: ") + name);
  return parts;
}

// Opens the directory of the parts [0, count) below the directory open at
// root, each component a real directory (a link or a file in the way
// throws); missing ones are made when create is set.
int openBelow(int root, const QStringList &parts, int count, bool create, const QString &path)
{
  Descriptor current(dup(root));
  if (current.fd < 0)
    throw HException(QLatin1String("cannot create output file ") + path);
  for (int i = 0; i < count; ++i)
  {
    const QString &part = parts[i];
    if (part.isEmpty() || part == QLatin1String("."))
      continue;
    const QByteArray component = encoded(part);
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int next = openat(current.fd, component.constData(), flags);
    if (next < 0 && errno == ENOENT && create && mkdirat(current.fd, component.constData(), 0777) == 0)
      next = openat(current.fd, component.constData(), flags);
    if (next < 0)
      throw HException(QLatin1String("cannot create output file ") + path);
    current.reset(next);
  }
  const int fd = current.fd;
  current.fd = -1;
  return fd;
}
} // namespace

QStringList PackageArchive::extractionParts(const QString &name) { return safeParts(name); }

void PackageArchive::extractFile(const PackageArchiveFile *member, const QString &directory, bool overwrite)
{
  if (!member)
    return;
  const QString name = member->name();
  const QString path = directory + QLatin1Char('/') + name;
  const QStringList parts = safeParts(name);

  if (!QFileInfo(directory).isDir())
    createDirectoryPath(directory);
  Descriptor root(::open(encoded(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (root.fd < 0)
    throw HException(QLatin1String("cannot create output file ") + path);
  if (S_ISDIR(member->mode()))
  {
    // A directory member: made (an existing directory is kept), writable
    // by its owner until finishDirectory gives it its own mode.
    Descriptor made(openBelow(root.fd, parts, int(parts.size()), true, path));
    if (fchmod(made.fd, mode_t(member->mode() & 0777) | 0700) != 0)
      throw HException(QLatin1String("cannot set mode of output file ") + path);
    return;
  }
  Descriptor current(openBelow(root.fd, parts, int(parts.size()) - 1, true, path));
  writeMember(member, current.fd, encoded(parts.last()), path, overwrite);
}

void PackageArchive::finishDirectory(const PackageArchiveFile *member, const QString &directory)
{
  if (!member || !S_ISDIR(member->mode()))
    return;
  const QString path = directory + QLatin1Char('/') + member->name();
  const QStringList parts = safeParts(member->name());
  Descriptor root(::open(encoded(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (root.fd < 0)
    throw HException(QLatin1String("cannot set mode of output file ") + path);
  Descriptor made(openBelow(root.fd, parts, int(parts.size()), false, path));
  struct timespec times[2];
  times[0].tv_sec = time_t(storedTime(member->lastModified()));
  times[0].tv_nsec = 0;
  times[1] = times[0];
  if (fchmod(made.fd, mode_t(member->mode() & 0777)) != 0 || futimens(made.fd, times) != 0)
    throw HException(QLatin1String("cannot set mode of output file ") + path);
}

void PackageArchive::extractAll(const QString &directory, bool overwrite)
{
  for (const PackageArchiveFile *member : d->members)
    extractFile(member, directory, overwrite);
  for (auto it = d->members.crbegin(); it != d->members.crend(); ++it)
    finishDirectory(*it, directory);
}
