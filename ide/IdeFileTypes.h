#pragma once
// The kinds of file the main window registers: solutions load, web pages
// edit (and view in the browser), binaries open in the binary editor,
// packages install, sources and headers edit.

#include "FileTypes.h"

class TolmWindow;

class ProjectFileType : public FileType
{
public:
  explicit ProjectFileType(FileTypeHandler *handler);
};

class HtmlFileType : public FileType
{
public:
  explicit HtmlFileType(TolmWindow *window);
  // Follows the file as a link of the main window.
  bool view(const Path &path, ProjectElement *element) override;
  // Opens it in a text editor.
  bool edit(const Path &path, ProjectElement *element) override;

private:
  TolmWindow *window_;
};

class BinaryFileType : public FileType
{
public:
  explicit BinaryFileType(FileTypeHandler *handler);
};

class CFileType : public FileType
{
public:
  explicit CFileType(FileTypeHandler *handler);
};

class CppFileType : public FileType
{
public:
  explicit CppFileType(FileTypeHandler *handler);
};

class HFileType : public FileType
{
public:
  explicit HFileType(FileTypeHandler *handler);
};

class AsmFileType : public FileType
{
public:
  explicit AsmFileType(FileTypeHandler *handler);
};

class IncFileType : public FileType
{
public:
  explicit IncFileType(FileTypeHandler *handler);
};

class PackageFileType : public FileType
{
public:
  explicit PackageFileType(FileTypeHandler *handler);
};

// A load file (Intel hex, hex, S-record): opened, it shows disassembled in
// the read-only load-file listing, read as the format its type names.
class LoadFileFileType : public FileType
{
public:
  LoadFileFileType(const QString &description, const QString &format, TolmWindow *window);
  const QString &format() const { return format_; }
  bool disassemble(const Path &path, ProjectElement *element) override;

private:
  QString format_;
  TolmWindow *window_;
};

namespace IdeFileTypes
{
// Registers the main window's types, in their order: kqp, htm, html, js,
// bin, xml, c, cpp, cxx, cc, hxx, hpp, h, s, asm, inc, kqq, kqr.
void registerAll(TolmWindow *window, FileTypeRegistry &registry);
// Shows an ELF file's sections and disassembly in the read-only ELF
// editor (or brings its open editor forward); false when it can't be read.
bool openElfEditor(TolmWindow *window, const QString &path);
// Shows a load file disassembled in its listing (or brings its open listing
// forward, read again when the file changed); false when it can't be read.
bool openLoadFileListing(TolmWindow *window, const QString &path, const QString &format);
// The file-browsing windows take a file's icon from the registry (null
// removes the source).
void installIconSource(FileTypeRegistry *registry);
// Removes the source when it is the registry's.
void removeIconSource(FileTypeRegistry *registry);
// The small icon of a source kind: a page with a coloured label.
QPixmap sourceIcon(const QString &label, const QColor &colour);
} // namespace IdeFileTypes
