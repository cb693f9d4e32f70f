#pragma once

#include "Path.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <ctime>

class QFile;
class QWidget;

// Button codes of the file-layer questions (the values of the classic
// message-box buttons, so that a window layer can pass them straight on).
enum FileMessageButton
{
  FileMessageNoButton = 0,
  FileMessageOk = 1,
  FileMessageCancel = 2,
  FileMessageYes = 3,
  FileMessageNo = 4,
  FileMessageDefault = 0x100,
  FileMessageEscape = 0x200,
  FileMessageButtonMask = 0xff
};

// The two questions the file layer may ask: (parent, caption, heading, text,
// button0, button1, button2) -> the code (low byte) of the button chosen.
// The defaults show nothing: they write the question to standard error and
// answer with the button marked FileMessageDefault (else the first button).
typedef int (*FileMessageHook)(QWidget *parent, const QString &caption, const QString &heading,
                               const QString &text, int button0, int button1, int button2);
extern FileMessageHook messageWarningHook;
extern FileMessageHook messageCriticalHook;
int defaultFileMessageHook(QWidget *parent, const QString &caption, const QString &heading,
                           const QString &text, int button0, int button1, int button2);

// Asks before a write open replaces an existing file or needs a missing
// directory (creating it on Yes).  Modes without writing never ask.
bool confirmFileWrite(const QString &path, int mode);

// Directories.
bool createDirectoryPath(const QDir &dir);
bool createDirectoryPath(const QString &dir);
void createParentDirectories(const QString &filePath);
QDir parentDirectory(const QDir &dir);
bool copyDirectory(const QString &from, const QString &to);
bool copyDirectoryTree(const QString &from, const QString &to);
bool removeDirectory(const QString &dir);
bool removeEmptyDirectories(const QString &dir);
bool removeDirectoryContents(const QString &dir);
bool clearDirectory(const QString &dir);
bool removeDirectoryTree(const QString &dir);
bool changeDirectory(const QString &dir);
// Total size in bytes of every file below the directory.
qint64 directorySize(const QString &dir);
void findFilesWithExtension(const QString &dir, const QString &extension, QStringList &result);

// Files.
bool removeFile(const QString &path);
bool removeFileInDirectory(const QString &dir, const QString &file);
bool removeFileIn(const QString &dir, const QString &file);
bool renameFile(const QString &from, const QString &to, bool replace);
bool moveFile(const QString &from, const QString &to, bool replace);
// Copies in 128 KiB blocks, keeping times and mode (less the umask).  A copy
// of a file onto itself is refused and leaves the file as it was.
bool copyFile(const QString &from, const QString &to, bool createDirectory = false);
bool copyFileAttributes(const QString &from, const QString &to);
bool copyTimesAndMode(const QString &from, const QString &to);
bool writeFileBytes(const QString &path, long length, const void *bytes, bool readOnly, time_t time);
bool writeFileBytes(const QString &path, const QByteArray &bytes, bool readOnly, time_t time);
bool setFileWritable(const QString &path, bool writable);
bool setFileWritableInDirectory(const QString &dir, const QString &file, bool writable);
bool setFileWritableIn(const QString &dir, const QString &file, bool writable);
// Modification time in seconds since the epoch; 0 when the file can't be examined.
time_t fileModificationTime(const QString &path);
bool sameFileContents(const QString &a, const QString &b);
// Whether the two paths name one existing file: the same name, another
// spelling of it or a hard link (the same device and inode).
bool isSameFile(const QString &a, const QString &b);
bool lockFile(QFile &file);
bool unlockFile(QFile &file);
int openFile(const QString &path, int flags, int mode = 0666);
FILE *openFileStream(const QString &path, const char *mode);
// Creates a new empty file "<dir>/tmpXXXXXX" (mkstemp) and returns its name;
// an empty text when none could be made.
QString makeTempFileName(const QString &dir);
bool fileCrc32(const Path &path, unsigned &result);
QString fileMd5Hex(const Path &path);
void expandWildcards(const Path &pattern, QList<Path> &result);
QStringList readTextFileLines(const QString &path);

// Path texts.
void toForwardSlashes(QString &text);
QString portablePath(const QString &text, bool absolute);
QString nativePath(const QString &text);

// The compressed-file format: an eight-byte signature followed by a 32-bit
// big-endian length and a zlib stream of the contents.
bool isCompressedFile(const QString &path);
bool compressFile(const QString &from, const QString &to);
bool uncompressFile(const QString &from, const QString &to);
