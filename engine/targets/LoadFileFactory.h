#pragma once

#include <QList>
#include <QString>

class LoadFileInterface;

// One load-file format: its name (the factory's key), the file-dialog
// patterns and a description.
struct LoadFileFormat
{
  QString name;
  QString patterns;
  QString description;
};

// The patterns as a file dialog's name filter takes them: separated by
// blanks (a format's patterns may be separated by ";" too).
inline QString dialogPatterns(const QString &patterns)
{
  QString text = patterns;
  text.replace(QLatin1Char(';'), QLatin1Char(' '));
  return text;
}

// Creates load files from a path and a format name.  The ELF library derives
// from this class: it puts its own format in front of formatTable, answers
// create/release for it and recognises ELF files by content in formatForFile
// before handing everything else to this base.  So this library never
// depends on the ELF one.
class LoadFileFactory
{
public:
  LoadFileFactory();
  // Virtual so that a derived factory deleted through this type is destroyed
  // whole.
  virtual ~LoadFileFactory();

  // A new load file, or null for an unknown format.  The hex formats read the
  // whole file here; failures propagate as HException and leave nothing
  // allocated.
  virtual LoadFileInterface *create(const QString &path, const QString &format);
  // Deletes the file; null is ignored.
  virtual void release(LoadFileInterface *file);
  // The format name for the path's extension, or a null QString.
  virtual QString formatForFile(const QString &path);

  // Opens a load file the way a project's load-file list or a command-line
  // load does: the path must exist ("<path> does not exist."); an empty type
  // or "Detect" picks the format from formatForFile; an unknown format fails
  // with "Cannot load unknown load file type <path>".  A file without
  // addresses of its own (a raw binary) is placed at loadAddress, a C integer
  // of any base (empty: 0); a text that is no such integer or does not fit in
  // 32 bits fails naming it.  The result belongs to the caller (release it).
  LoadFileInterface *openLoadFile(const QString &path, const QString &type,
                                  const QString &loadAddress = QString());

  // The format table (for file dialogs and the load-file type property).
  const QList<LoadFileFormat> &formats() const { return formatTable; }

protected:
  // For derived factories: adds a format of their own, in front of the
  // standard ones (as the ELF format goes) or after them.
  void addFormat(const LoadFileFormat &format, bool inFront);

  QList<LoadFileFormat> formatTable;
};

// What the main window registers for each load-file extension so that
// opening such a file shows it in the load-file disassembly view.
struct LoadFileTypeRegistration
{
  const char *extension;
  const char *description;
  const char *format;
};
const QList<LoadFileTypeRegistration> &loadFileTypeRegistrations();
