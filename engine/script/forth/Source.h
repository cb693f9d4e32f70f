// Input sources of the text interpreter: a one-line string or an open file
// read line by line. A string holds at most 255 characters; a file line may
// be of any length up to a guard of 1 MiB that only stops input whose line
// never ends (a device, a runaway file). Input over its bound is cut and
// marked, and the interpreter reports it.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdio>

class ForthInterpreter;

class Source
{
public:
  enum
  {
    LineLimit = 255,
    FileLineGuard = 1 << 20
  };
  virtual ~Source() {}
  virtual bool refill(ForthInterpreter &f) = 0;

  int position = 0;
  int lineNumber = 0;
  QString fileName;
  QByteArray buffer;
  bool overlong = false;
  // The bound that `overlong` refers to, for the report.
  int lineLimit = LineLimit;
};

class StringSource : public Source
{
public:
  explicit StringSource(const QByteArray &text);
  bool refill(ForthInterpreter &) override { return false; }
};

class FileSource : public Source
{
public:
  FileSource(FILE *stream, const QString &path);
  ~FileSource() override;
  bool refill(ForthInterpreter &f) override;
  void close();
  FILE *stream;
};
