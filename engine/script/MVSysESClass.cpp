#include "MVSysESClass.h"

#include "Checksums.h"
#include "ESContext.h"
#include "ESConversions.h"
#include "ESHostObject.h"
#include "ESObject.h"
#include "FileReplacement.h"
#include "FileUtilities.h"
#include "QTxProcess.h"
#include "ScriptApprovalHook.h"
#include "ScriptQuestionHook.h"
#include "WholeFileReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const ESHostMethod mvsysMethods[] = {
    {"renameFile", "MVSys.prototype.renameFile", 2, 0, "<b>MVSys.renameFile(oldPath, newPath)</b> renames file <i>oldPath</i> to be <i>newPath</i>."},
    {"copyFile", "MVSys.prototype.copyFile", 2, 1, "<b>MVSys.copyFile(srcPath, destPath)</b> copies file <i>srcPath</i> to <i>destPath</i>."},
    {"removeFile", "MVSys.prototype.removeFile", 1, 2, "<b>MVSys.removeFile(path)</b> deletes file <i>path</i>."},
    {"fileExists", "MVSys.prototype.fileExists", 1, 3, "<b>MVSys.fileExists(path)</b> returns true if file <i>path</i> exists."},
    {"fileSize", "MVSys.prototype.fileSize", 1, 4, "<b>MVSys.fileSize(path)</b> return the number of bytes in file <i>path</i>."},
    {"makeDirectory", "MVSys.prototype.makeDirectory", 1, 5, "<b>MVSys.makeDirectory(path)</b> create the directory <i>path</i>."},
    {"removeDirectory", "MVSys.prototype.removeDirectory", 1, 6, "<b>MVSys.removeDirectory(path)</b> remove the directory <i>path</i>."},
    {"writeStringToFile", "MVSys.prototype.writeStringToFile", 2, 7, "<b>MVSys.writeStringToFile(path, string)</b> creates a file <i>path</i> containing <i>string</i>."},
    {"readStringFromFile", "MVSys.prototype.readStringFromFile", 1, 8, "<b>MVSys.readStringFromFile(path)</b> returns the string contained in the file <i>path</i>."},
    {"writeByteArrayToFile", "MVSys.prototype.writeByteArrayToFile", 2, 9, "<b>MVSys.writeByteArrayToFile(path, array)</b> creates a file <i>path</i> containing the byte array <i>array</i>."},
    {"readByteArrayFromFile", "MVSys.prototype.readByteArrayFromFile", 1, 10, "<b>MVSys.readByteArrayFromFile(path)</b> returns the byte array contained in the file <i>path</i>."},
    {"crc32", "MVSys.prototype.crc32", 1, 11, "<b>MVSys.crc32(array)</b> returns the CRC-32 checksum of the byte array <i>array</i>. This function computes a CRC-32 checksum on a block of data using the standard CRC-32 polynomial (0x04C11DB7) with an initial value of 0xFFFFFFFF. Note that this implementation doesn't reflect the input or the output and the result is inverted."},
    {"run", "MVSys.prototype.run", 2, 12, "<b>MVSys.run(cmd, wait)</b> runs command line <i>cmd</i> optionally waits for it to complete if <i>wait</i> is true."},
    {"getRunStdout", "MVSys.prototype.getRunStdout", 0, 13, "<b>MVSys.getRunStdout()</b> returns the stdout output from the last <i>MVSys.run()</i> call."},
    {"getRunStderr", "MVSys.prototype.getRunStderr", 0, 14, "<b>MVSys.getRunStderr()</b> returns the stderr output from the last <i>MVSys.run()</i> call."},
    {"packU32", "MVSys.prototype.packU32", 4, 15, "<b>MVSys.packU32(array, offset, number, le)</b> packs <i>number</i> into the <i>array</i> at <i>offset</i>."},
    {"unpackU32", "MVSys.prototype.unpackU32", 3, 16, "<b>MVSys.unpackU32(array, offset, le)</b> returns the number unpacked from the <i>array</i> at <i>offset</i>."},
    {"popup", "MVSys.prototype.popup", 1, 17, "<b>MVSys.popup(text)</b> prompt the user with text and return true for yes and false for no."},
    {"appendStringToFile", "MVSys.prototype.appendStringToFile", 2, 18, "<b>MVSys.appendStringToFile(path, string)</b> appends <i>string</i> to the end of the file <i>path</i>."},
};

// The atom of element index of an array; beyond the array index range the
// element is an ordinary property named by the number.
ESAtom *elementAtom(uint64_t index)
{
  return index <= 0xFFFFFFFEu ? indexAtom(uint32_t(index)) : internAtom(QString::number(index));
}

// Writes and closes; false when either fails (a full disk, a lost device).
bool finishWrite(QFile &file)
{
  bool ok = file.flush() && file.error() == QFileDevice::NoError;
  file.close();
  return ok && file.error() == QFileDevice::NoError;
}

// A run's output, kept as the bytes the child wrote.
class RunCapture : public Process
{
public:
  RunCapture(QByteArray *output, QByteArray *error) : output(output), error(error) { rawOutput = true; }
  void outputLine(int, const char *) override {}

protected:
  void outputBytes(int kind, const char *data, size_t size) override
  {
    if (QByteArray *bytes = kind == 1 ? output : error)
      bytes->append(data, qsizetype(size));
  }

private:
  QByteArray *output;
  QByteArray *error;
};

} // namespace

MVSysESClass::MVSysESClass() : ESClass("MVSys") {}

MVSysESClass::~MVSysESClass() = default;

ESObject *MVSysESClass::initialise(ESContext *context)
{
  return ESHostObject::define(context, className, mvsysMethods, this);
}

bool MVSysESClass::approved(const char *operation, const QStringList &arguments)
{
  return approvalHook && approvalHook->approve(QString::fromLatin1(operation), arguments);
}

void MVSysESClass::call(ESContext *c, ESObject *function, ESObject *thisObject, int argc, ESValue *args)
{
  auto text = [&](int n) { return toString(c, argument(n, argc, args)); };
  switch (function->methodIndex) {
  case RenameFile: {
    const QString from = text(0), to = text(1);
    bool ok = approved("MVSys.renameFile", {from, to}) &&
              std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    args[0] = ESValue::fromBool(ok);
    return;
  }
  case CopyFile: {
    const QString from = text(0), to = text(1);
    args[0] = ESValue::fromBool(approved("MVSys.copyFile", {from, to}) && copy(from, to));
    return;
  }
  case RemoveFile: {
    const QString path = text(0);
    args[0] = ESValue::fromBool(approved("MVSys.removeFile", {path}) && removeFile(path));
    return;
  }
  case FileExists:
    args[0] = ESValue::fromBool(QFileInfo::exists(text(0)));
    return;
  case FileSize: {
    // By the file's status: opening a FIFO would wait for its writer.
    struct stat status;
    const bool regular = ::stat(QFile::encodeName(text(0)).constData(), &status) == 0 && S_ISREG(status.st_mode);
    args[0] = ESValue::fromNumber(regular ? double(status.st_size) : 0.0);
    return;
  }
  case MakeDirectory: {
    const QString path = text(0);
    QDir().mkpath(path);
    args[0] = ESValue::fromBool(QFileInfo(path).isDir());
    return;
  }
  case RemoveDirectory: {
    const QString path = text(0);
    args[0] = ESValue::fromBool(approved("MVSys.removeDirectory", {path}) && removeDirectory(path));
    return;
  }
  case WriteStringToFile:
  case AppendStringToFile:
    args[0] = ESValue::fromBool(writeText(c, args, function->methodIndex == AppendStringToFile));
    return;
  case ReadStringFromFile: {
    // Read as the bytes stand: line ends are the file's own, "\r" included.
    QByteArray bytes;
    if (!readFile(c, text(0), bytes)) {
      args[0] = ESValue();
      return;
    }
    c->checkMemory(size_t(bytes.size()) * 2 * sizeof(QChar));
    QTextStream stream(bytes);
    args[0] = ESValue::fromText(stream.readAll());
    return;
  }
  case WriteByteArrayToFile:
    args[0] = ESValue::fromBool(writeBytes(c, argc, args));
    return;
  case ReadByteArrayFromFile:
    args[0] = readBytes(c, args[0]);
    return;
  case Crc32: {
    int count = 0;
    std::unique_ptr<uint8_t[]> bytes(c->toByteArray(args[0], count));
    args[0] = count > 0 ? ESValue::fromNumber(crc32(bytes.get(), unsigned(count))) : ESValue();
    return;
  }
  case Run:
    args[0] = ESValue::fromNumber(run(text(0), toBoolean(args[1])));
    return;
  case GetRunStdout:
    args[0] = ESValue::fromText(QString::fromLocal8Bit(runOutput));
    return;
  case GetRunStderr:
    args[0] = ESValue::fromText(QString::fromLocal8Bit(runError));
    return;
  case PackU32: {
    if (!args[0].isObject())
      return;
    ESObject *array = args[0].object;
    const uint64_t offset = toUint32(c, args[1]);
    const uint32_t number = toUint32(c, args[2]);
    const bool little = toBoolean(args[3]);
    for (int i = 0; i < 4; i++) {
      const int shift = little ? 8 * i : 24 - 8 * i;
      c->putProperty(array, elementAtom(offset + uint64_t(i)), ESValue::fromNumber((number >> shift) & 0xFF));
    }
    args[0] = ESValue();
    return;
  }
  case UnpackU32: {
    if (!args[0].isObject())
      return;
    ESObject *array = args[0].object;
    const uint64_t offset = toUint32(c, args[1]);
    const bool little = toBoolean(args[2]);
    uint32_t number = 0;
    for (int i = 0; i < 4; i++) {
      const uint32_t byte = toUint8(c, c->getProperty(array, elementAtom(offset + uint64_t(i))));
      number |= byte << (little ? 8 * i : 24 - 8 * i);
    }
    args[0] = ESValue::fromNumber(number);
    return;
  }
  case Popup:
    args[0] = ESValue::fromBool(questionHook && questionHook->ask(QStringLiteral("MVSys.popup"), text(0)));
    return;
  default:
    ESClass::call(c, function, thisObject, argc, args);
    return;
  }
}

bool MVSysESClass::writeText(ESContext *c, ESValue *args, bool append)
{
  const QString path = toString(c, args[0]);
  const QString contents = toString(c, args[1]);
  if (!approved(append ? "MVSys.appendStringToFile" : "MVSys.writeStringToFile", {path}))
    return false;
  if (!append)
    return FileReplacement::replace(path, contents.toUtf8());
  // Opened for appending by the system (O_APPEND), not by a seek to the
  // end, which a device or pipe has not: appending to one is a plain write.
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0)
    return false;
  QFile file;
  if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return false;
  }
  QTextStream stream(&file);
  stream << contents;
  stream.flush();
  return stream.status() == QTextStream::Ok && finishWrite(file);
}

bool MVSysESClass::writeBytes(ESContext *c, int argc, ESValue *args)
{
  const QString path = toString(c, args[0]);
  // Every array is converted before the file is opened, so a bad argument
  // leaves the file as it was.
  QByteArray contents;
  for (int i = 1; i < argc; i++) {
    int count = 0;
    std::unique_ptr<uint8_t[]> bytes(c->toByteArray(args[i], count));
    contents.append(reinterpret_cast<const char *>(bytes.get()), count);
  }
  if (!approved("MVSys.writeByteArrayToFile", {path}))
    return false;
  return FileReplacement::replace(path, contents);
}

bool MVSysESClass::readFile(ESContext *c, const QString &path, QByteArray &bytes)
{
  QString error;
  switch (WholeFileReader::read(path, maximumReadSize, bytes, error)) {
  case WholeFileReader::Read:
    return true;
  case WholeFileReader::Missing:
  case WholeFileReader::NotRegular:
    return false;
  case WholeFileReader::Refused:
    break;
  }
  c->throwPlainError(error);
}

ESValue MVSysESClass::readBytes(ESContext *c, const ESValue &path)
{
  QByteArray contents;
  if (!readFile(c, toString(c, path), contents))
    return ESValue();
  return c->byteArrayValue(reinterpret_cast<const uint8_t *>(contents.constData()), int(contents.size()));
}

bool MVSysESClass::copy(const QString &from, const QString &to)
{
  // The source is read to its end: only a regular file has one.
  const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (in < 0)
    return false;
  struct stat source;
  if (fstat(in, &source) != 0 || !S_ISREG(source.st_mode)) {
    ::close(in);
    return false;
  }
  fcntl(in, F_SETFL, fcntl(in, F_GETFL) & ~O_NONBLOCK);
  QString target = to;
  if (QFileInfo(to).isDir())
    target = to + QLatin1Char('/') + QFileInfo(from).fileName();
  // A copy onto the source itself would be a copy of nothing.
  struct stat existing;
  const QByteArray targetName = QFile::encodeName(target);
  if (::stat(targetName.constData(), &existing) == 0 && existing.st_dev == source.st_dev &&
      existing.st_ino == source.st_ino) {
    ::close(in);
    return false;
  }
  FileReplacement out(target);
  bool ok = out.open();
  char block[65536];
  while (ok) {
    const ssize_t n = ::read(in, block, sizeof block);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      ok = false;
    if (n <= 0)
      break;
    ok = out.write(block, size_t(n));
  }
  ::close(in);
  if (!ok || !out.commit())
    return false;
  // A regular copy gets the source's times and mode, as a copy does.
  if (::stat(targetName.constData(), &existing) == 0 && S_ISREG(existing.st_mode))
    copyFileAttributes(from, target);
  return true;
}

int MVSysESClass::run(const QString &commandLine, bool capture)
{
  const QStringList words = splitCommandLine(commandLine);
  if (!approved("MVSys.run", {commandLine}))
    return -1;
  if (words.isEmpty())
    return -1;
  // A program that can't be found can't be started: -1, as for any other
  // failure to start, rather than the status of a failed child.
  const QString &program = words.first();
  if (program.contains(QLatin1Char('/')) ? !QFileInfo(program).isExecutable()
                                          : QStandardPaths::findExecutable(program).isEmpty())
    return -1;
  QList<QByteArray> arguments;
  for (const QString &word : words)
    arguments.append(word.toLocal8Bit());
  if (capture) {
    runOutput.clear();
    runError.clear();
  }
  RunCapture process(capture ? &runOutput : nullptr, capture ? &runError : nullptr);
  return process.run(arguments, true, nullptr, capture, capture);
}
