#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <memory>

// The lines of one source file for the documentation generator: the text of
// the editor that shows the file when there is one (so unsaved changes are
// what gets documented), else the file itself.  A file that can't be opened
// yields no lines.
class SourceLineReader
{
public:
  explicit SourceLineReader(const QString &path);
  // Reads the given lines, as from an editor.
  explicit SourceLineReader(const QStringList &editorLines);
  SourceLineReader(const SourceLineReader &) = delete;
  SourceLineReader &operator=(const SourceLineReader &) = delete;

  // The next line without its line end; false when there is none.
  bool readLine(QString &line);
  // Whether the reader has a source (an editor or an opened file).
  bool isOpen() const { return fromEditor_ || opened_; }
  // The 1-based number of the line read last.
  int lineNumber() const { return lineNumber_; }
  const QString &path() const { return path_; }
  // Whether reading stopped at the bound on the size of a file (a device or
  // pipe may have no end).
  bool stoppedAtLimit() const { return stopped_; }

  static constexpr qint64 maximumCharacters = qint64(64) * 1024 * 1024;
  static constexpr int maximumLineLength = 1 << 20;

private:
  QString path_;
  bool fromEditor_ = false;
  bool opened_ = false;
  QStringList lines_;
  int next_ = 0;
  int lineNumber_ = 0;
  qint64 read_ = 0;
  bool stopped_ = false;
  QFile file_;
  std::unique_ptr<QTextStream> stream_;
};
