/*
 * Checks how a path is turned into a text and an icon for display. describePath() gets a path and
 * a set of flags, and icons are compared by address, so the same shared pixmap must come back. The
 * source of file type icons is set for the whole process, so the test replaces it step by step and
 * clears it when done. Most paths need not exist, but the folder and the file without a type are
 * really created.
 */
#include "GuiTestSupport.h"
#include "PathDisplay.h"
#include "TextHelpers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

TEST(PathDisplay, ComputerRootsFoldersAndFiles)
{
  testApplication();
  // The computer entry ignores the flags: single ones, none and all together give the same text
  // and icon.
  for (int flags : {0, 1, 2, 4, 8, 15}) {
    const PathDisplay computer = describePath(QFileInfo(QStringLiteral("//")), flags);
    EXPECT_EQ(computer.text, QStringLiteral("Computer")) << flags;
    EXPECT_EQ(computer.icon, PathIcons::computer()) << flags;
  }
  for (int flags : {0, 1}) {
    const PathDisplay root = describePath(QFileInfo(QStringLiteral("/")), flags);
    EXPECT_EQ(root.text, QStringLiteral("/")) << flags;
    EXPECT_EQ(root.icon, PathIcons::folder()) << flags;
  }
  QTemporaryDir dir;
  const QString sub = dir.filePath(QStringLiteral("drivers"));
  ASSERT_TRUE(QDir().mkpath(sub));
  const PathDisplay folder = describePath(QFileInfo(sub), PathDisplay::FileName);
  EXPECT_EQ(folder.text, QStringLiteral("drivers"));
  EXPECT_EQ(folder.icon, PathIcons::folder());

  const QString file = dir.filePath(QStringLiteral("notes.zzq"));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  // No registered type: the default icon, else the generic file icon.
  setFileTypeIconSource([](const QString &) -> const QPixmap * { return nullptr; });
  const QPixmap own(16, 16);
  EXPECT_EQ(describePath(QFileInfo(file), PathDisplay::FileTypeIcon, &own).icon, &own);
  EXPECT_EQ(describePath(QFileInfo(file), PathDisplay::FileTypeIcon).icon, PathIcons::file());
  // A registered type gives its icon.
  static const QPixmap cIcon(16, 16);
  setFileTypeIconSource([](const QString &path) -> const QPixmap * {
    return path.endsWith(QLatin1String(".c")) ? &cIcon : nullptr;
  });
  EXPECT_EQ(describePath(QFileInfo(QStringLiteral("/work/src/main.c")), PathDisplay::FileTypeIcon).icon, &cIcon);
  // The source still knows .c files here, but without the FileTypeIcon flag the generic icon is
  // used.
  EXPECT_EQ(describePath(QFileInfo(QStringLiteral("/work/src/main.c")), 0).icon, PathIcons::file());
  setFileTypeIconSource(nullptr);
  // The provider's icon is shared between files of one kind.
  EXPECT_EQ(pathIcon(QFileInfo(QStringLiteral("/a/x.txt")), PathDisplay::ProviderIcon),
            pathIcon(QFileInfo(QStringLiteral("/b/y.txt")), PathDisplay::ProviderIcon));

  // Shortened to at most 40 characters.
  const QString longPath = QStringLiteral("/work/projects/stm32f4-discovery/firmware/drivers/uart/uart_dma.c");
  const PathDisplay shortened = describePath(QFileInfo(longPath), PathDisplay::Shorten);
  // The full path has 65 characters, so it really has to be cut. With no flags it comes back
  // whole.
  EXPECT_EQ(shortened.text, abbreviatePath(longPath, 0, 40));
  EXPECT_LE(shortened.text.size(), 40);
  EXPECT_EQ(describePath(QFileInfo(longPath), 0).text, longPath);

  // Volume kinds.
  EXPECT_EQ(volumeKindName(0), QString());
  EXPECT_EQ(volumeKindName(3), QStringLiteral("Network Drive"));
  EXPECT_EQ(volumeKindIcon(5), PathIcons::localDisk());
  EXPECT_EQ(volumeKindIcon(4), PathIcons::opticalDrive());
}
