// The binary data's modified state: only a written byte sets it, new data
// leaves it as it was, and a save clears it.
#include "FileBinaryEdit.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(FileBinaryEditModified, NewDataLeavesTheModifiedStateAsItWas)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  FileBinaryEdit data(dir.filePath(QStringLiteral("bytes.bin")));
  data.setData(QByteArray("\x01\x02\x03", 3));
  EXPECT_FALSE(data.isModified());
  ASSERT_TRUE(data.setByte(1, 0x7f));
  EXPECT_TRUE(data.isModified());
  // Replacing the bytes of modified data keeps it modified: the edits are
  // still unsaved.
  data.setData(QByteArray("\x04\x05", 2));
  EXPECT_TRUE(data.isModified());
  ASSERT_TRUE(data.save());
  EXPECT_FALSE(data.isModified());
  data.setData(QByteArray("\x06", 1));
  EXPECT_FALSE(data.isModified());
}

} // namespace
