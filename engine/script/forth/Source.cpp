#include "Source.h"
#include "ForthInterpreter.h"

StringSource::StringSource(const QByteArray &text)
{
  int end = text.indexOf('\0');
  QByteArray line = end < 0 ? text : text.left(end);
  if (line.size() > LineLimit) {
    overlong = true;
    line.truncate(LineLimit);
  }
  buffer = line;
  lineNumber = 1;
}

FileSource::FileSource(FILE *stream, const QString &path) : stream(stream)
{
  fileName = path;
  lineLimit = FileLineGuard;
}

FileSource::~FileSource()
{
  close();
}

void FileSource::close()
{
  if (stream)
    std::fclose(stream);
  stream = nullptr;
}

bool FileSource::refill(ForthInterpreter &f)
{
  buffer.clear();
  overlong = false;
  position = 0;
  f.toIn = 0;
  if (!stream)
    return false;
  int c = std::fgetc(stream);
  if (c == EOF)
    return false;
  while (c != EOF && c != '\n' && c != '\r') {
    if (buffer.size() == lineLimit) {
      // The interpreter reports the line and ends the file; the rest of
      // the line (which may never end, as in a device) is not read.
      overlong = true;
      break;
    }
    buffer.append(c == '\0' ? ' ' : char(c));
    c = getc_unlocked(stream);
  }
  lineNumber++;
  return true;
}
