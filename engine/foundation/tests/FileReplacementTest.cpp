// Whole-file writes that keep the old file on failure, and whole-file reads
// that refuse files without an end.
#include "FileReplacement.h"
#include "WholeFileReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Lowers the file-size limit of this process: a write past it fails with
// EFBIG, as one onto a full disk fails with ENOSPC.
struct FileSizeLimit
{
  explicit FileSizeLimit(rlim_t bytes)
  {
    getrlimit(RLIMIT_FSIZE, &saved);
    previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lowered = saved;
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit()
  {
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
  }
  struct rlimit saved;
  void (*previousHandler)(int);
};

// Sets the umask for one test.
struct Umask
{
  explicit Umask(mode_t mask) : saved(umask(mask)) {}
  ~Umask() { umask(saved); }
  mode_t saved;
};

class FileReplacementTest : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
  static QByteArray contents(const QString &file)
  {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
  }
  static mode_t mode(const QString &file)
  {
    struct stat status;
    return ::stat(QFile::encodeName(file).constData(), &status) == 0 ? status.st_mode : 0;
  }
  QStringList entries() const { return QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot); }

  QTemporaryDir dir;
};

TEST_F(FileReplacementTest, AFailedWriteLeavesTheOldFileWhole)
{
  const QString file = path("data.bin");
  const QByteArray old(600, 'o');
  ASSERT_TRUE(FileReplacement::replace(file, old));
  {
    FileSizeLimit limit(1000);
    QString error;
    EXPECT_FALSE(FileReplacement::replace(file, QByteArray(2000, 'n'), &error));
    EXPECT_EQ(error, QString::fromLocal8Bit(strerror(EFBIG)));
    // The same through the streaming calls.
    FileReplacement stream(file);
    ASSERT_TRUE(stream.open());
    EXPECT_TRUE(stream.write("n", 1));
    EXPECT_FALSE(stream.write(QByteArray(1500, 'n').constData(), 1500));
    EXPECT_FALSE(stream.commit());
  }
  EXPECT_EQ(contents(file), old);
  // No temporary file is left behind.
  EXPECT_EQ(entries(), QStringList{QStringLiteral("data.bin")});
  // A replacement that is dropped before its commit changes nothing either.
  {
    FileReplacement dropped(file);
    ASSERT_TRUE(dropped.open());
    EXPECT_TRUE(dropped.write("new", 3));
  }
  EXPECT_EQ(contents(file), old);
  EXPECT_EQ(entries(), QStringList{QStringLiteral("data.bin")});
  EXPECT_TRUE(FileReplacement::replace(file, "new"));
  EXPECT_EQ(contents(file), QByteArray("new"));
}

TEST_F(FileReplacementTest, NewFilesFollowTheUmaskOldFilesKeepTheirMode)
{
  const struct {
    mode_t mask, expected;
  } masks[] = {{022, 0644}, {077, 0600}, {002, 0664}};
  for (const auto &m : masks) {
    Umask mask(m.mask);
    const QString file = path("new.txt");
    QFile::remove(file);
    ASSERT_TRUE(FileReplacement::replace(file, "x"));
    EXPECT_EQ(mode(file) & 07777, m.expected) << std::oct << m.mask;
  }
  const QString kept = path("kept.txt");
  ASSERT_TRUE(FileReplacement::replace(kept, "x"));
  ASSERT_EQ(chmod(QFile::encodeName(kept).constData(), 0640), 0);
  Umask mask(0);
  ASSERT_TRUE(FileReplacement::replace(kept, "y"));
  EXPECT_EQ(mode(kept) & 07777, mode_t(0640));
}

TEST_F(FileReplacementTest, ALinkKeepsPointingAtTheNewContents)
{
  const QString file = path("target.txt");
  const QString link = path("link.txt");
  ASSERT_TRUE(FileReplacement::replace(file, "old"));
  ASSERT_TRUE(QFile::link(file, link));
  ASSERT_TRUE(FileReplacement::replace(link, "new"));
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(contents(file), QByteArray("new"));
}

TEST_F(FileReplacementTest, DevicesAndFifosAreWrittenToNeverReplaced)
{
  const QString fifo = path("pipe");
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // No reader: refused at once rather than waiting for one.
  QString error;
  EXPECT_FALSE(FileReplacement::replace(fifo, "lost", &error));
  EXPECT_EQ(error, QString::fromLocal8Bit(strerror(ENXIO)));
  EXPECT_TRUE(S_ISFIFO(mode(fifo)));
  // With a reader the bytes go through the FIFO.
  const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(FileReplacement::replace(fifo, "through"));
  char buffer[16] = {};
  EXPECT_EQ(::read(reader, buffer, sizeof buffer), 7);
  EXPECT_STREQ(buffer, "through");
  ::close(reader);
  EXPECT_TRUE(S_ISFIFO(mode(fifo)));

  // /dev/full takes no bytes and stays the device it is.
  if (QFileInfo::exists(QStringLiteral("/dev/full"))) {
    EXPECT_FALSE(FileReplacement::replace(QStringLiteral("/dev/full"), "x", &error));
    EXPECT_EQ(error, QString::fromLocal8Bit(strerror(ENOSPC)));
    EXPECT_TRUE(S_ISCHR(mode(QStringLiteral("/dev/full"))));
  }
  EXPECT_TRUE(FileReplacement::replace(QStringLiteral("/dev/null"), "x"));
  EXPECT_TRUE(S_ISCHR(mode(QStringLiteral("/dev/null"))));

  // A directory is refused; a missing directory fails.
  EXPECT_FALSE(FileReplacement::replace(dir.path(), "x", &error));
  EXPECT_EQ(error, QString::fromLocal8Bit(strerror(EISDIR)));
  EXPECT_FALSE(FileReplacement::replace(path("no/such/file"), "x"));
  EXPECT_EQ(entries(), QStringList{QStringLiteral("pipe")});
}

TEST_F(FileReplacementTest, WholeFileReadsRefuseFilesWithoutAnEnd)
{
  QByteArray bytes;
  QString error;
  // Devices and FIFOs (opening one does not wait for its writer).
  const QString fifo = path("pipe");
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  for (const QString &name : {QStringLiteral("/dev/zero"), fifo, dir.path()})
    EXPECT_EQ(WholeFileReader::read(name, 1000, bytes, error), WholeFileReader::NotRegular) << name.toStdString();
  EXPECT_EQ(WholeFileReader::read(path("missing"), 1000, bytes, error), WholeFileReader::Missing);

  // A file over the limit, and one at it.
  const QString file = path("data.bin");
  ASSERT_TRUE(FileReplacement::replace(file, QByteArray(1001, 'd')));
  EXPECT_EQ(WholeFileReader::read(file, 1000, bytes, error), WholeFileReader::Refused);
  EXPECT_EQ(error, QStringLiteral("file too large: %1 (more than 1000 bytes)").arg(file));
  EXPECT_TRUE(bytes.isEmpty());
  EXPECT_EQ(WholeFileReader::read(file, 1001, bytes, error), WholeFileReader::Read);
  EXPECT_EQ(bytes, QByteArray(1001, 'd'));

  // A file whose status says 0 bytes is read to its end.
  QFile status(QStringLiteral("/proc/self/mounts"));
  ASSERT_TRUE(status.open(QIODevice::ReadOnly));
  const QByteArray expected = status.readAll();
  ASSERT_FALSE(expected.isEmpty());
  EXPECT_EQ(WholeFileReader::read(status.fileName(), 1 << 24, bytes, error), WholeFileReader::Read);
  EXPECT_EQ(bytes, expected);
}

} // namespace
