#pragma once

#include "PackageArchiveFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>

class PackageArchiveIOFileInterface;
class PackageArchiveData;

// The system's archive: named files with size, Unix mode and modification
// time, and their contents, in one compressed stream.  An archive is opened
// from a file (members then read from its stream, which stays open) or built
// from disk files and byte arrays, and saved; both can be mixed.  Every
// failure is an HException.
class PackageArchive : public QObject
{
public:
  // Flag of open: build the sorted name index used by findFile.
  static constexpr int BuildNameIndex = 1;

  // An empty archive (format 1, zlib); a non-empty name is opened at once.
  explicit PackageArchive(const QString &fileName = QString());
  ~PackageArchive() override;

  // The most members open holds; a larger table is read by forEachMember.
  static constexpr int maxHeldMembers = 1 << 18;

  // Reads the header and table of contents of the archive that starts at
  // the byte offset of the file.  A failure leaves the archive empty.  A
  // table that the file cannot hold (each entry needs its fixed bytes), or
  // whose members point back or overlap, is refused.
  void open(const QString &fileName, uint32_t offset = 0, int flags = 0);
  // Reads the table entry by entry and hands each member to visit without
  // holding it, so any number of members takes the memory of one.  With
  // contents, the member's bytes can be read during its visit
  // (readContents, fileData, extractFile) and the stream's check value is
  // tested at the end.  The archive is empty and closed afterwards.
  void forEachMember(const QString &fileName, uint32_t offset, bool contents,
                     const std::function<void(const PackageArchiveFile &)> &visit);
  // Writes every member to a new archive through a temporary file beside
  // the target, renamed onto it on success: a failed save leaves the old
  // file (also the one being read) as it was.  Level < 0 means 7, > 9 means 9.
  void save(const QString &fileName, int level = -1);
  // Deletes the members and the name index and closes the input file.
  void clear();
  void close() { clear(); }

  static bool isPackageArchive(const QString &fileName);
  // The header reader: a new input stream at the first table entry, or
  // null when the file is not an archive.
  PackageArchiveIOFileInterface *openInputStream(const QString &fileName, uint32_t offset, int &version,
                                                 uint32_t &count);

  const QList<PackageArchiveFile *> &files() const;
  PackageArchiveFile *findFile(const QString &name) const;
  PackageArchiveFile *findFileMatching(const QString &pattern) const;
  QList<PackageArchiveFile *> findFilesMatching(const QString &pattern) const;
  PackageArchiveFile *packageDescriptionFile() const;

  PackageArchiveFile *addFile(const QString &diskPath, const QString &name);
  PackageArchiveFile *addFile(const QString &diskPath) { return addFile(diskPath, diskPath); }
  PackageArchiveFile *addData(const QByteArray &bytes, const QDateTime &time, uint32_t mode, const QString &name);
  bool remove(const QString &name);

  QByteArray fileData(const PackageArchiveFile *member);
  QByteArray fileData(const QString &name) { return fileData(findFile(name)); }

  // Writes the member to the path, replacing what is there only with
  // overwrite; the final name is never followed.
  void extractFileTo(const PackageArchiveFile *member, const QString &path, bool overwrite);
  // Writes the member below the directory under its own name, which must
  // be relative without ".." components; no existing component below the
  // directory may be a symbolic link.
  void extractFile(const PackageArchiveFile *member, const QString &directory, bool overwrite);
  // A member whose mode is a directory's is made as a directory, writable
  // by its owner; finishDirectory then gives it its mode and time (called
  // once its contents are written, the deepest first).
  void extractAll(const QString &directory, bool overwrite);
  static void finishDirectory(const PackageArchiveFile *member, const QString &directory);
  // The parts of a member's name as extraction takes them; throws
  // "unsafe file name in archive: " for a name that would leave the
  // directory (absolute, a ".." part, empty, a NUL, ending in "/" or ".").
  static QStringList extractionParts(const QString &name);

  // Hands the member's contents to the sink in blocks of at most 16 KiB;
  // returns the number of bytes delivered.
  uint64_t readContents(const PackageArchiveFile *member, const std::function<void(const char *, long)> &sink);

  int version() const;
  void setVersion(int version);
  int algorithm() const;
  void setAlgorithm(int algorithm);

  // The whole-name wildcard match of member names ("*" also matches "/").
  static bool matchesWildcard(const QString &pattern, const QString &name);

protected:
  // The streams of a compression algorithm (0 zlib, 1 bzip2).  They take
  // the file in every case, closing it when they throw.
  virtual PackageArchiveIOFileInterface *createInputFile(int algorithm, FILE *file);
  virtual PackageArchiveIOFileInterface *createOutputFile(int algorithm, FILE *file, int level);
  // A header of a subclass before the archive header; nothing here.
  virtual void writeUserHeader(FILE *file);
  virtual void readUserHeader(FILE *file);

private:
  void writeMember(const PackageArchiveFile *member, int directory, const QByteArray &leaf, const QString &path,
                   bool overwrite);
  void saveTo(FILE *&file, int level);
  void readTable(const QString &fileName, uint32_t offset, PackageArchiveIOFileInterface &in, int version,
                 uint32_t count, const std::function<void(std::unique_ptr<PackageArchiveFile>)> &take);

  PackageArchiveData *d;
};
