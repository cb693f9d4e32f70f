/*
 * Ties file extensions to the icons, names and open actions the IDE uses for them. registerAll()
 * fills the window's registry and also installs the static hooks of the ELF and load-file
 * listings, which reach the project system and the window when they are called. Opening an ELF or
 * load file ends in openElfEditor() or openLoadFileListing(): both look for an editor already open
 * on the path, and add a new one to the window only after it has read its file. The icon source is
 * one setting shared by all windows, so the registry that installed it last is remembered in
 * iconRegistry.
 */
#include "IdeFileTypes.h"

#include "PathDisplay.h"

#include "ARMArchitecture.h"
#include "ARMElfSectionDisassembler.h"
#include "ARMRangeDisassembler.h"
#include "LoadFileDisassemblyCodeEdit.h"
#include "ProjectSystem.h"
#include "BinaryEdit.h"
#include "BookmarkRecord.h"
#include "ElfDisassemblyCodeEdit.h"
#include "ElfFileTypes.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "JavaScriptFileType.h"
#include "ProductIdentity.h"
#include "ProjectIcons.h"
#include "TolmWindow.h"
#include "ARMAttributes.h"
#include "ElfFile.h"

#include <QFileInfo>
#include <QPointer>
#include <QFont>
#include <QPainter>
#include <QPolygonF>

namespace {
using Op = FileType::Operation;

QPixmap htmlIcon()
{
  // A globe: a blue circle with a meridian and the equator.
  QPixmap p(16, 16);
  // A new QPixmap has undefined contents, so it is cleared before anything is drawn on it.
  p.fill(Qt::transparent);
  QPainter painter(&p);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0x1f, 0x5f, 0xa8), 1.2));
  painter.setBrush(QColor(0xd8, 0xe8, 0xfa));
  painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
  painter.drawEllipse(QRectF(5, 1.5, 6, 13));
  painter.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
  return p;
}
} // namespace

QPixmap IdeFileTypes::sourceIcon(const QString &label, const QColor &colour)
{
  QPixmap p(16, 16);
  p.fill(Qt::transparent);
  QPainter painter(&p);
  painter.setRenderHint(QPainter::Antialiasing);
  QPolygonF page;
  // The page outline cuts the top right corner from (10.5, 0.5) to (13.5, 3.5); the polyline below
  // draws the folded flap inside that cut.
  page << QPointF(2.5, 0.5) << QPointF(10.5, 0.5) << QPointF(13.5, 3.5) << QPointF(13.5, 15.5) << QPointF(2.5, 15.5);
  painter.setPen(QColor(0x70, 0x78, 0x88));
  painter.setBrush(Qt::white);
  painter.drawPolygon(page);
  painter.drawPolyline(QPolygonF() << QPointF(10.5, 0.5) << QPointF(10.5, 3.5) << QPointF(13.5, 3.5));
  // The label on a coloured band across the lower half.
  const QRectF band(0.5, 7.5, 15, 8);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawRoundedRect(band, 1.5, 1.5);
  QFont font;
  // The band is 15 pixels wide: "C" or "H" is drawn at 7 pixels, while a label of three characters
  // such as "C++" drops to 6.
  font.setPixelSize(label.size() > 2 ? 6 : 7);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(band, Qt::AlignCenter, label);
  return p;
}

ProjectFileType::ProjectFileType(FileTypeHandler *handler)
  : FileType(QString::fromUtf8(tolmNameShort()) + QStringLiteral(" Project File"), 0, Op::Load, Op::Load, 1, handler,
             ProjectIcons::pixmap(ProjectIcons::Solution))
{
}

// The window goes to the base class as the handler and is also kept here, because view() and
// edit() call it directly.
HtmlFileType::HtmlFileType(TolmWindow *window)
  : FileType(QStringLiteral("HTML File"), 0, Op::Edit, Op::Edit, 1, window, htmlIcon()), window_(window)
{
}

bool HtmlFileType::view(const Path &path, ProjectElement *)
{
  window_->linkClicked(path.toString());
  return true;
}

bool HtmlFileType::edit(const Path &path, ProjectElement *)
{
  // Success means that the window returned an editor; a null result is reported as false.
  return window_->openTextFile(path, 0, QString(), QPixmap(), window_->editGroup()) != nullptr;
}

BinaryFileType::BinaryFileType(FileTypeHandler *handler)
  : FileType(QStringLiteral("Binary File"), 1, Op::View | Op::Edit, Op::View, 0, handler)
{
}

CFileType::CFileType(FileTypeHandler *handler)
  : FileType(QStringLiteral("C source file"), 0, Op::Edit, Op::Edit, 1, handler,
             IdeFileTypes::sourceIcon(QStringLiteral("C"), QColor(0x2a, 0x6e, 0xbb)))
{
}

CppFileType::CppFileType(FileTypeHandler *handler)
  : FileType(QStringLiteral("C++ source file"), 0, Op::Edit, Op::Edit, 1, handler,
             IdeFileTypes::sourceIcon(QStringLiteral("C++"), QColor(0x6a, 0x3d, 0x9a)))
{
}

HFileType::HFileType(FileTypeHandler *handler)
  : FileType(QStringLiteral("C include file"), 0, Op::Edit, Op::Edit, 1, handler,
             IdeFileTypes::sourceIcon(QStringLiteral("H"), QColor(0x2e, 0x8b, 0x57)))
{
}

AsmFileType::AsmFileType(FileTypeHandler *handler)
  : FileType(QStringLiteral("Assembly source file"), 0, Op::Edit, Op::Edit, 1, handler,
             IdeFileTypes::sourceIcon(QStringLiteral("S"), QColor(0xb8, 0x5c, 0x1a)))
{
}

IncFileType::IncFileType(FileTypeHandler *handler)
  : FileType(QStringLiteral("Assembly include file"), 0, Op::Edit, Op::Edit, 1, handler,
             IdeFileTypes::sourceIcon(QStringLiteral("I"), QColor(0x8a, 0x6d, 0x1e)))
{
}

PackageFileType::PackageFileType(FileTypeHandler *handler)
  : FileType(QStringLiteral("Package file"), 0, Op::View, Op::View, 1, handler)
{
}

// The format is stored with the type because disassemble() receives only the path: s19 and srec
// files are both read as "srec" this way.
LoadFileFileType::LoadFileFileType(const QString &description, const QString &format, TolmWindow *window)
  : FileType(description, 0, Op::Disassemble, Op::Disassemble, 1, window), format_(format), window_(window)
{
}

bool LoadFileFileType::disassemble(const Path &path, ProjectElement *)
{
  return IdeFileTypes::openLoadFileListing(window_, path.toString(), format_);
}

void IdeFileTypes::registerAll(TolmWindow *window, FileTypeRegistry &registry)
{
  // Most types need the window only as their handler; those that call the window themselves are
  // given the TolmWindow pointer.
  FileTypeHandler *handler = window;
  // Binary files open in the binary editor.
  TolmWindow::setBinaryEditorFactory([](QWidget *parent) -> QWidget * { return new BinaryEdit(QString(), parent); });
  // The code sections of an opened ELF file are ARM or Thumb code.
  ElfDisassemblyCodeEdit::setSectionDisassembler(&ARMElfSectionDisassembler::disassemble);
  // Its listing opens with what the main window tells of the file.
  QPointer<TolmWindow> describer(window);
  // The writer is static and can be called after the window is gone; the weak pointer then leaves
  // the header without these lines.
  ElfDisassemblyCodeEdit::setHeaderWriter([describer](ElfFile &file, QStringList &lines) {
    if (describer)
      describer->describeObjectFile(file, lines);
  });
  // Each registration makes its own type object, so htm and html do not share one.
  registry.registerFileType(QStringLiteral("kqp"), new ProjectFileType(handler));
  registry.registerFileType(QStringLiteral("htm"), new HtmlFileType(window));
  registry.registerFileType(QStringLiteral("html"), new HtmlFileType(window));
  registry.registerFileType(QStringLiteral("js"), new JavaScriptFileType(window));
  registry.registerFileType(QStringLiteral("bin"), new BinaryFileType(handler));
  registry.registerFileType(QStringLiteral("xml"), new FileType(QStringLiteral("XML File"), 0, Op::Edit, Op::Edit, 1, handler));
  registry.registerFileType(QStringLiteral("c"), new CFileType(handler));
  // Only the C++ extensions depend on hasCSupport(); c above and h below are registered in either
  // case.
  if (hasCSupport()) {
    for (const char *e : {"cpp", "cxx", "cc"})
      registry.registerFileType(QString::fromLatin1(e), new CppFileType(handler));
    for (const char *e : {"hxx", "hpp"})
      registry.registerFileType(QString::fromLatin1(e), new HFileType(handler));
  }
  registry.registerFileType(QStringLiteral("h"), new HFileType(handler));
  for (const char *e : {"s", "asm"})
    registry.registerFileType(QString::fromLatin1(e), new AsmFileType(handler));
  registry.registerFileType(QStringLiteral("inc"), new IncFileType(handler));
  for (const char *e : {"kqq", "kqr"})
    registry.registerFileType(QString::fromLatin1(e), new PackageFileType(handler));
  // Load files open in their listing, read as their format.
  LoadFileDisassemblyCodeEdit::setPropertyReader(
    [](ProjectElement *node, const QString &name, const QString &configuration) {
      ProjectSystem *ps = ProjectSystem::instance();
      // Without a project system or a node the property reads as an empty string, the same as a
      // property with no text.
      return ps && node ? ps->propertyValue(node, name, configuration) : QString();
    });
  LoadFileDisassemblyCodeEdit::setDisassembler([](ProjectElement *node, const QString &configuration, uint32_t address,
                                                  uint32_t size, const unsigned char *bytes, QStringList &lines) {
    // The project's processor decides ARM or Thumb code; without one
    // every instruction is decoded as Thumb code.
    ProjectSystem *ps = ProjectSystem::instance();
    const QString name = ps && node ? ps->propertyValue(node, QStringLiteral("arm_architecture"), configuration) : QString();
    // An empty name skips the lookup and gives unknownArchitecture, which the next line turns into
    // Thumb. A named M-profile architecture also gives Thumb, and any other known one gives ARM.
    const int architecture = name.isEmpty() ? int(unknownArchitecture) : architectureFromName(qPrintable(name));
    const bool thumb = architecture == int(unknownArchitecture) || isMProfileArchitecture(architecture);
    // Big-endian needs the exact text "Big"; a missing project, node or value means little-endian.
    const bool big = ps && node &&
                     ps->propertyValue(node, QStringLiteral("arm_endian"), configuration) == QLatin1String("Big");
    ARMRangeDisassembler::list(architecture, 0, thumb, big, address, size, bytes, lines);
  });
  // The format is the text that LoadFileFileType hands to the listing. It need not equal the
  // extension: hex files are read as "ihex", and lst files as "hex".
  const struct
  {
    const char *extension, *description, *format;
  } loadFiles[] = {{"hex", "Intel Hex load file", "ihex"},
                   {"lst", "Hex load file", "hex"},
                   {"s19", "Motorola S-Record load file", "srec"},
                   {"srec", "Motorola S-Record load file", "srec"}};
  for (const auto &l : loadFiles)
    registry.registerFileType(QString::fromLatin1(l.extension),
                              new LoadFileFileType(QString::fromLatin1(l.description), QString::fromLatin1(l.format), window));
  // ELF object and executable files, by the extensions of their settings:
  // they disassemble into the read-only ELF editor.
  auto extensions = [](const char *key, const char *fallback) {
    // The fallback serves only when the settings or the option don't exist. An option that exists
    // but is empty gives an empty list, so no extension comes from it.
    EnvironmentSettings *settings = EnvironmentSettings::instance();
    EnvironmentPropertyValue *value = settings ? settings->option(QString::fromLatin1(key)) : nullptr;
    return value ? value->valueText() : QString::fromLatin1(fallback);
  };
  const QString objects = extensions("ElfDwarf/Environment/Object File Extensions", "o");
  const QString executables = extensions("ElfDwarf/Environment/Executable File Extensions", "elf;axf;out");
  // The handler is set in the loop below, after registration. With the fallbacks the joined list
  // is "o;elf;axf;out"; fileType() looks a type up by file name, so "x." is put before each
  // extension to make one, as in "x.elf".
  ElfFileTypes::registerTypes(registry, nullptr, objects, executables,
                              [window](const QString &path) { return openElfEditor(window, path); });
  // Their other operations go to the window like every type's.
  for (const QString &e : (objects + QLatin1Char(';') + executables).split(QLatin1Char(';'), Qt::SkipEmptyParts))
    if (FileType *type = registry.fileType(QStringLiteral("x.") + e))
      type->setHandler(window);
  // The history lists name a place's file type by these registrations.
  BookmarkAttributes::setFileTypeDescriber([](const QString &extension) {
    // The window is looked up at each call and not captured, so the describer can be called while
    // a window closes or when there is none; it then returns an empty name.
    TolmWindow *w = TolmWindow::instance();
    FileType *type = w && !w->isClosing() ? w->fileTypes().fileType(QStringLiteral("x.") + extension) : nullptr;
    return type ? type->name() : QString();
  });
}

bool IdeFileTypes::openElfEditor(TolmWindow *window, const QString &path)
{
  // A path has at most one editor opened from here. If the open editor is of another class the
  // cast gives null, and it is only brought to the front.
  if (QWidget *open = window->findEditor(Path(path))) {
    // A listing of a file rebuilt since shows the new one.
    if (auto *listing = qobject_cast<ElfDisassemblyCodeEdit *>(open); listing && listing->isStale())
      listing->reload();
    window->focusEdit(open);
    return true;
  }
  auto *editor = new ElfDisassemblyCodeEdit(window, path);
  // The editor is filled before the window learns of it, so on failure it can be deleted here with
  // nothing to undo in the editor lists.
  if (!editor->fill(true)) {
    delete editor;
    return false;
  }
  // The window's editor lists know an editor by its path.
  editor->setProperty("path", path);
  // Closing the editor also destroys it, so no one has to delete it after addEditor().
  editor->setAttribute(Qt::WA_DeleteOnClose);
  window->addEditor(editor, window->editGroup());
  return true;
}

bool IdeFileTypes::openLoadFileListing(TolmWindow *window, const QString &path, const QString &format)
{
  if (QWidget *open = window->findEditor(Path(path))) {
    // An open listing is asked to reload before it gets the focus; the result is not checked, so
    // the call still reports success.
    if (auto *listing = qobject_cast<LoadFileDisassemblyCodeEdit *>(open))
      listing->reload(false);
    window->focusEdit(open);
    return true;
  }
  // The factory is a static setting of the listing class, so it is set from this window before the
  // listing is made and reads its file.
  LoadFileDisassemblyCodeEdit::setLoadFileFactory(window->loadFileFactory());
  // The listing is given the project and build configuration that are active at this moment.
  auto *listing = new LoadFileDisassemblyCodeEdit(path, format, window->activeProject(), window->buildConfiguration(),
                                                  window);
  // As with the ELF editor, a listing that can't read its file is deleted before the window knows
  // of it.
  if (!listing->reload(true)) {
    delete listing;
    return false;
  }
  listing->setWindowTitle(QFileInfo(path).fileName());
  // The window's editor lists know an editor by its path.
  listing->setProperty("path", path);
  listing->setAttribute(Qt::WA_DeleteOnClose);
  window->addEditor(listing, window->editGroup());
  return true;
}

namespace {
// The registry whose icons the file-browsing windows show.
const FileTypeRegistry *iconRegistry = nullptr;
} // namespace

void IdeFileTypes::installIconSource(FileTypeRegistry *registry)
{
  // Recorded before the null check, so that a null registry clears the record together with the
  // source.
  iconRegistry = registry;
  if (!registry) {
    setFileTypeIconSource(nullptr);
    return;
  }
  // The source keeps the bare registry pointer, so removeIconSource() has to run before that
  // registry is destroyed. A path without a registered type gives no icon.
  setFileTypeIconSource([registry](const QString &path) -> const QPixmap * {
    const FileType *type = registry->fileType(path);
    return type ? type->ownPixmap() : nullptr;
  });
}

// If window A installs its registry and window B then installs another, A's removal finds a
// different pointer and does nothing, so B's icons stay.
void IdeFileTypes::removeIconSource(FileTypeRegistry *registry)
{
  // A newer window's registry stays.
  if (registry == iconRegistry)
    installIconSource(nullptr);
}

// The base behaviour lists the file's ARM attributes. The header writer set in registerAll() calls
// this through the window, so a subclass such as GCCSarnelWindow can override it to add no lines.
void TolmWindow::describeObjectFile(ElfFile &file, QStringList &lines) { ARMAttributes::describe(file, lines); }
