#include "FileTypes.h"

#include "XMLDocument.h"

#include <QFileInfo>

FileTypeHandler::~FileTypeHandler() = default;
FileType::~FileType() = default;

FileTypeRegistry::~FileTypeRegistry()
{
  for (FileType *type : types_)
    delete type;
  types_.clear();
}

FileType *FileTypeRegistry::registerFileType(const QString &key, FileType *type)
{
  const QString lower = key.toLower();
  auto it = types_.find(lower);
  if (it != types_.end()) {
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
  const QString name = QFileInfo(path).fileName();
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
  if (extension == QLatin1String("xml")) {
    const char *doctype = readXmlDoctype(path);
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
  extensions.replace(QLatin1String(";"), separator + QStringLiteral("*."));
  return QStringLiteral("*.") + extensions;
}

QString FileFilters::nameForExtension(const QString &extension) const
{
  return names_.value(extension, QStringLiteral("(Other Files)"));
}
