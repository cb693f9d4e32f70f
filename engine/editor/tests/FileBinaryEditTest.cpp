#include "CodeEditDocument.h"
#include "FileBinaryEdit.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace {
int shell(const QString &dir, const QString &command) {
  QProcess p;
  p.setWorkingDirectory(dir);
  p.start("/bin/bash", {"-c", command});
  p.waitForFinished(60000);
  return p.exitCode();
}
} // namespace

TEST(FileBinaryEdit, EditsOfBytes) {
  FileBinaryEdit e{Path()};
  EXPECT_FALSE(e.isReadOnly());
  EXPECT_TRUE(e.insertByte(3, 'x')); // beyond the end: zero bytes up to it
  EXPECT_EQ(e.data(), QByteArray("\0\0\0x", 4));
  EXPECT_TRUE(e.isModified());
  e.clearModified();
  EXPECT_TRUE(e.removeByte(0));
  EXPECT_TRUE(e.isModified()); // every change marks the bytes modified
  e.clearModified();
  EXPECT_TRUE(e.resize(6));
  EXPECT_TRUE(e.isModified());
  EXPECT_EQ(e.size(), 6u);
  e.clearModified();
  e.setData("abc");
  EXPECT_TRUE(e.isModified());
  e.setOverwrite(true);
  EXPECT_TRUE(e.removeByte(1)); // overwrite: the length stays, a 0 is left
  EXPECT_EQ(e.data(), QByteArray("a\0c", 3));
  EXPECT_FALSE(e.removeByte(9));
  EXPECT_FALSE(e.insertByte(0, 'q'));
  EXPECT_FALSE(e.resize(1));
  EXPECT_EQ(e.find('c', 0), 2);
  EXPECT_EQ(e.count('\0'), 1);
  char v = 1;
  bool valid = true;
  e.readByte(7, v, valid);
  EXPECT_FALSE(valid);
  EXPECT_EQ(v, 0);
  e.setReadOnly(true);
  e.setOverwrite(false);
  EXPECT_TRUE(e.isOverwrite());
  EXPECT_FALSE(e.writeByte(0, 'z'));
}

TEST(FileBinaryEdit, SaveKeepsBackupAndFailedSaveKeepsEverything) {
  QTemporaryDir tmp;
  const QString dir = tmp.path();
  ASSERT_EQ(shell(dir, "printf '\\x7f\\x45\\x4c\\x46\\x01' > f.bin && cp f.bin original && printf '\\x7f\\x45\\x4c\\x46\\x02' > expected"), 0);
  CodeEditDocument::setBackupDepth(1);
  FileBinaryEdit e{Path(dir + "/f.bin")};
  ASSERT_EQ(e.size(), 5u);
  ASSERT_TRUE(e.writeByte(4, 2));
  ASSERT_TRUE(e.save());
  EXPECT_FALSE(e.isModified());
  EXPECT_EQ(shell(dir, "cmp f.bin expected && cmp f.bin.bak original"), 0);

  // A short write: the file and the modified state stay.
  e.setOverwrite(false);
  ASSERT_TRUE(e.resize(100000));
  struct rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  struct rlimit small = old;
  small.rlim_cur = 4096;
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  const bool ok = e.save();
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(e.isModified());
  EXPECT_FALSE(e.lastError().isEmpty());
  EXPECT_EQ(shell(dir, "cmp f.bin expected && cmp f.bin.bak original"), 0);
  CodeEditDocument::setBackupDepth(0);
}
