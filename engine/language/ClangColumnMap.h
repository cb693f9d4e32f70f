#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// An editor's text handed to libclang in place of the file on disk.  The
// contents go to libclang as UTF-8; the text is kept so that libclang's byte
// columns can be turned back into the editor's character columns.
struct ClangUnsavedFile
{
  ClangUnsavedFile() = default;
  ClangUnsavedFile(const QString &name, const QString &text);

  QByteArray fileName;
  QByteArray contents;
};

// Turns libclang's 1-based byte columns of UTF-8 text into the 1-based
// character columns of an editor (UTF-16 code units, as QString counts them)
// and back.  Texts come from the unsaved files of the last request, else from
// the file on disk.
class ClangColumnMap
{
public:
  void setUnsavedFiles(const QList<ClangUnsavedFile> &files);
  int toCharacterColumn(const QString &fileName, int line, int byteColumn);
  int toByteColumn(const QString &fileName, int line, int characterColumn);
  void clear();

private:
  const QByteArray *lineOf(const QString &fileName, int line);
  struct FileLines
  {
    QList<QByteArray> lines;
  };
  QList<QPair<QString, FileLines>> files;
  QList<QPair<QString, FileLines>> diskFiles;
};
