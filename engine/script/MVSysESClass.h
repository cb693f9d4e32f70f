#pragma once

#include "ESClass.h"

#include <QStringList>

class ScriptApprovalHook;
class ScriptQuestionHook;

// The system object "MVSys": files and directories, whole-file text and byte
// input and output, 32-bit packing, CRC-32, running programs and a yes/no
// question.  File and process failures give false, undefined or 0; nothing
// that changes files or runs a program happens unless the approval hook
// allows it (without a hook nothing is allowed).
class MVSysESClass : public ESClass
{
public:
  enum Method
  {
    RenameFile = 0,
    CopyFile,
    RemoveFile,
    FileExists,
    FileSize,
    MakeDirectory,
    RemoveDirectory,
    WriteStringToFile,
    ReadStringFromFile,
    WriteByteArrayToFile,
    ReadByteArrayFromFile,
    Crc32,
    Run,
    GetRunStdout,
    GetRunStderr,
    PackU32,
    UnpackU32,
    Popup,
    AppendStringToFile,
    MethodCount
  };

  MVSysESClass();
  ~MVSysESClass() override;

  ESObject *initialise(ESContext *context) override;
  void call(ESContext *context, ESObject *function, ESObject *thisObject, int argc, ESValue *args) override;

  void setApprovalHook(ScriptApprovalHook *hook) { approvalHook = hook; }
  void setQuestionHook(ScriptQuestionHook *hook) { questionHook = hook; }

  // Output of the last captured run, one entry per line.
  // What the last captured run wrote to its standard output and error.
  QByteArray runOutput;
  QByteArray runError;
  // The largest file readStringFromFile and readByteArrayFromFile read.
  qint64 maximumReadSize = qint64(64) << 20;

protected:
  bool approved(const char *operation, const QStringList &arguments);

private:
  bool writeText(ESContext *context, ESValue *args, bool append);
  bool writeBytes(ESContext *context, int argc, ESValue *args);
  ESValue readBytes(ESContext *context, const ESValue &path);
  // The whole file, or false when it cannot be opened or is not a regular
  // file (a device or FIFO has no end); raises an Error for a file that
  // passes maximumReadSize.
  bool readFile(ESContext *context, const QString &path, QByteArray &bytes);
  bool copy(const QString &from, const QString &to);
  int run(const QString &commandLine, bool capture);

  ScriptApprovalHook *approvalHook = nullptr;
  ScriptQuestionHook *questionHook = nullptr;
};
