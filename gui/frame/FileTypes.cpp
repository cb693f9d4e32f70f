/*
 * Finds out what can be done with a file and passes the request on to the application.
 * FileTypeRegistry turns a path into a FileType; perform or performDefault picks one of that
 * object's virtual operations, which asks the FileTypeHandler, and the handler's answer travels
 * back to the caller. A FileType keeps its handler as a plain pointer, so the handler must live as
 * long as operations are called. Separately, FileFilters stores the file dialogs' entries as
 * "name|ext;ext" strings and derives names and wildcard patterns from them.
 */
#include "FileTypes.h"

#include "XMLDocument.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPolygonF>

FileTypeHandler::~FileTypeHandler() = default;
bool FileTypeHandler::onFileView(FileType *, const Path &, ProjectElement *) { return false; }
bool FileTypeHandler::onFileDisassemble(FileType *, const Path &, ProjectElement *) { return false; }
bool FileTypeHandler::onFileOther(FileType *, const Path &, ProjectElement *) { return false; }
bool FileTypeHandler::onFileEdit(FileType *, const Path &, ProjectElement *) { return false; }
bool FileTypeHandler::onFileLoad(FileType *, const Path &, ProjectElement *) { return false; }
bool FileTypeHandler::onFileRun(FileType *, const Path &, ProjectElement *) { return false; }
bool FileTypeHandler::onFileCompile(FileType *, const Path &, ProjectElement *) { return false; }
bool FileTypeHandler::onFileBuild(FileType *, const Path &, ProjectElement *) { return false; }

namespace {
QPixmap genericFileIcon()
{
  // A page with a folded corner, drawn once.
  static const QPixmap icon = [] {
    // The lambda runs at the first call, not at program start, because a QPixmap needs a
    // QGuiApplication.
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    QPolygonF page;
    // The half-pixel coordinates centre the one-pixel pen on pixels, so the antialiased straight
    // edges stay sharp: x = 3.5 fills pixel column 3.
    page << QPointF(3.5, 1.5) << QPointF(10.5, 1.5) << QPointF(13.5, 4.5) << QPointF(13.5, 14.5) << QPointF(3.5, 14.5);
    painter.setPen(QColor(0x70, 0x78, 0x88));
    painter.setBrush(Qt::white);
    painter.drawPolygon(page);
    painter.drawPolyline(QPolygonF() << QPointF(10.5, 1.5) << QPointF(10.5, 4.5) << QPointF(13.5, 4.5));
    return p;
  }();
  return icon;
}
} // namespace

FileType::FileType(const QString &name, int binary, int operations, int defaultOperations, int flags,
                   FileTypeHandler *handler)
  : name_(name), binary_(binary), operations_(operations), defaultOperations_(defaultOperations), flags_(flags),
    handler_(handler)
{
}

FileType::FileType(const QString &name, int binary, int operations, int defaultOperations, int flags,
                   FileTypeHandler *handler, const QPixmap &pixmap)
  : FileType(name, binary, operations, defaultOperations, flags, handler)
{
  // A null pixmap is not stored, so ownPixmap answers null and pixmap falls back to the page icon.
  if (!pixmap.isNull())
    pixmap_ = std::make_unique<QPixmap>(pixmap);
}

FileType::~FileType() = default;

QPixmap FileType::pixmap() const { return pixmap_ ? *pixmap_ : genericFileIcon(); }

int FileType::defaultOperation() const
{
  // A default counts only if it is also supported: operations View|Edit (5) and defaults Edit|Load
  // (12) leave 4, which is Edit.
  const int bits = operations_ & defaultOperations_;
  // The list order decides, not the bit value: with bits 3, Disassemble (2) wins over View (1).
  for (int bit : {Disassemble, View, Edit, Load, Run, Compile, Build})
    if (bits & bit)
      return bit;
  return 0;
}

bool FileType::perform(int operation, const Path &path, ProjectElement *element)
{
  // Going through the virtual methods lets a subclass's override take effect. The value must be
  // exactly one bit: View|Edit (5) matches no case and gives false, as does the 0 that
  // defaultOperation returns for none.
  switch (operation) {
  case View: return view(path, element);
  case Disassemble: return disassemble(path, element);
  case Edit: return edit(path, element);
  case Load: return load(path, element);
  case Run: return run(path, element);
  case Compile: return compile(path, element);
  case Build: return build(path, element);
  default: return false;
  }
}

bool FileType::performDefault(const Path &path, ProjectElement *element)
{
  return perform(defaultOperation(), path, element);
}

bool FileType::disassemble(const Path &path, ProjectElement *element)
{
  // Without a handler the test stops before the call and gives false. The type passes itself
  // along, so one handler can serve many types and tell them apart; operations_ is not consulted
  // here.
  return handler_ && handler_->onFileDisassemble(this, path, element);
}
bool FileType::other(const Path &path, ProjectElement *element)
{
  return handler_ && handler_->onFileOther(this, path, element);
}
bool FileType::view(const Path &path, ProjectElement *element)
{
  return handler_ && handler_->onFileView(this, path, element);
}
bool FileType::edit(const Path &path, ProjectElement *element)
{
  return handler_ && handler_->onFileEdit(this, path, element);
}
bool FileType::load(const Path &path, ProjectElement *element)
{
  return handler_ && handler_->onFileLoad(this, path, element);
}
bool FileType::run(const Path &path, ProjectElement *element)
{
  return handler_ && handler_->onFileRun(this, path, element);
}
bool FileType::compile(const Path &path, ProjectElement *element)
{
  return handler_ && handler_->onFileCompile(this, path, element);
}
bool FileType::build(const Path &path, ProjectElement *element)
{
  return handler_ && handler_->onFileBuild(this, path, element);
}

QString FileType::operationName(int bit)
{
  switch (bit) {
  case View: return QStringLiteral("View");
  case Disassemble: return QStringLiteral("Disassemble");
  case Edit: return QStringLiteral("Edit");
  case Load: return QStringLiteral("Load");
  case Run: return QStringLiteral("Run");
  case Compile: return QStringLiteral("Compile");
  case Build: return QStringLiteral("Build");
  default: return QString();
  }
}

bool writeQuotedLines(const QString &fileName, const QStringList &lines)
{
  QFile file(fileName);
  // Truncate empties the file at once, so a later failure does not bring back the old contents.
  // Without the Text flag, lines end in "\n" on Windows too.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return false;
  QByteArray text;
  for (const QString &line : lines)
    text += '"' + line.toUtf8() + "\"\n";
  // A short write counts as failure, and the flush brings out errors that buffering would
  // otherwise hide until after the return.
  return file.write(text) == text.size() && file.flush();
}

FileTypeRegistry::~FileTypeRegistry()
{
  // Deletion goes by map entry, so a type object may be registered under one key only.
  for (FileType *type : types_)
    delete type;
  types_.clear();
}

FileType *FileTypeRegistry::registerFileType(const QString &key, FileType *type)
{
  // Keys are stored in lower case because fileType lowers both the extension and the document type
  // before looking them up.
  const QString lower = key.toLower();
  auto it = types_.find(lower);
  if (it != types_.end()) {
    // Registering the same object again under its key must not delete it. Any other type held
    // there is destroyed, so pointers obtained earlier from fileType become invalid.
    if (it.value() != type)
      delete it.value();
    it.value() = type;
  } else {
    types_.insert(lower, type);
  }
  return type;
}

FileType *FileTypeRegistry::fileType(const QString &path) const
{
  // The directory goes first, so a dot in a folder name is not taken for an extension:
  // "a.b/readme" has none, while "x.tar.GZ" gives "gz".
  const QString name = QFileInfo(path).fileName();
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
  if (extension == QLatin1String("xml")) {
    const char *doctype = readXmlDoctype(path);
    // An XML file without a document type, or with one that is not registered, falls through to
    // the type registered for "xml".
    if (doctype && *doctype) {
      FileType *type = types_.value(QString::fromUtf8(doctype).toLower());
      if (type)
        return type;
    }
  }
  return types_.value(extension);
}

FileType *FileTypeRegistry::fileType(const Path &path) const { return fileType(path.toString()); }

FileFilters::FileFilters()
{
  static const char *const entries[] = {
    "C Source Files|c",
    "C Header Files|h",
    "C Files|c;h",
    "C and C++ Files|c;cpp;cxx;cc;h;hpp;hxx",
    "C++ Source Files|cpp;cxx;cc",
    "C++ Header Files|hpp;hxx",
    "C++ Files|cpp;cxx;cc;h;hpp;hxx",
    "Text Files|txt;log",
    "Assembly Source Files|asm;s;inc",
    "Java Source Files|java",
    "JavaScript Files|js;jse;scr",
    "Web Files|htm;html;css",
    "XML Files|xml;xsd;xsl;xslt",
    "VHDL Files|vhd;vhdl;bsd;bsdl",
    "STAPL Files|stapl;jam",
    "Project Files|kqp",
    "All Files|*",
  };
  for (const char *entry : entries)
    add(QString::fromLatin1(entry));
}

FileFilters &FileFilters::instance()
{
  static FileFilters filters;
  return filters;
}

void FileFilters::add(const QString &entry)
{
  entries_.append(entry);
  const QString name = filterName(entry);
  // The first entry that lists an extension names it, so the table's order matters: "h" becomes "C
  // Header Files", and "cpp" becomes "C and C++ Files" because that entry precedes "C++ Source
  // Files".
  for (const QString &extension : extensionList(entry))
    if (!names_.contains(extension))
      names_.insert(extension, name);
}

QString FileFilters::filterName(const QString &entry) { return entry.section(QLatin1Char('|'), 0, 0); }

QString FileFilters::filterExtensions(const QString &entry) { return entry.section(QLatin1Char('|'), 1, 1); }

QStringList FileFilters::extensionList(const QString &entry)
{
  return filterExtensions(entry).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

QString FileFilters::pattern(const QString &entry, const QString &separator)
{
  QString extensions = filterExtensions(entry);
  // Each ";" becomes the separator plus "*.", and the return adds the first "*.": "c;h" with a
  // space as separator gives "*.c *.h", and "*" gives "*.*".
  extensions.replace(QLatin1String(";"), separator + QStringLiteral("*."));
  return QStringLiteral("*.") + extensions;
}

QString FileFilters::nameForExtension(const QString &extension) const
{
  // The lookup is case-sensitive and expects no dot: "cpp" is found, "CPP" is not.
  return names_.value(extension, QStringLiteral("(Other Files)"));
}
