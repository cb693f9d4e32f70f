#include "SourceLineReader.h"

#include "DocGenSystem.h"

#include <QFileInfo>

SourceLineReader::SourceLineReader(const QString &path) : path_(path)
{
  QStringList lines;
  if (DocGenSystem::instance()->editorLines(path, lines)) {
    fromEditor_ = true;
    lines_ = lines;
    return;
  }
  // Only regular files: opening a pipe would wait for a writer, and a
  // device may have no end.
  if (!QFileInfo(path).isFile())
    return;
  file_.setFileName(path);
  if (file_.open(QIODevice::ReadOnly | QIODevice::Text)) {
    opened_ = true;
    stream_ = std::make_unique<QTextStream>(&file_);
  }
}

SourceLineReader::SourceLineReader(const QStringList &editorLines) : fromEditor_(true), lines_(editorLines) {}

bool SourceLineReader::readLine(QString &line)
{
  if (fromEditor_) {
    if (next_ >= lines_.size())
      return false;
    line = lines_.at(next_++);
    ++lineNumber_;
    return true;
  }
  if (!opened_ || !stream_)
    return false;
  if (stream_->atEnd()) {
    stream_.reset();
    file_.close();
    opened_ = false;
    return false;
  }
  // A longer line is read as several.
  line = stream_->readLine(maximumLineLength);
  read_ += line.size() + 1;
  if (read_ > maximumCharacters) {
    stopped_ = true;
    stream_.reset();
    file_.close();
    opened_ = false;
    return false;
  }
  ++lineNumber_;
  return true;
}
