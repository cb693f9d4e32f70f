/*
 * Holds one package description as a DOM document and gives access to the attributes of its first
 * package element. Loading from an archive member or a file ends in parse, which swaps the
 * document in and drops the cached element. The setters and the callers of packageElement work on
 * nodes shared with the document, so their changes are part of what save writes. The static
 * functions turn a history into HTML and convert CRC texts.
 */
#include "PackageDescriptionFile.h"

#include "HException.h"
#include "PackageArchive.h"
#include "TextHelpers.h"
#include "XmlNodeText.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <vector>

PackageDescriptionFile::PackageDescriptionFile() = default;

PackageDescriptionFile::~PackageDescriptionFile() = default;

void PackageDescriptionFile::parse(const QByteArray &bytes, const QString &source)
{
  QString message;
  int line = 0;
  int column = 0;
  QDomDocument document;
  if (!document.setContent(QString::fromUtf8(bytes), &message, &line, &column))
    throw HException(QLatin1String("cannot load package description file: ") + source + QLatin1String(" - ") +
                     message + QString::number(column) + QLatin1Char(':') + QString::number(line));
  // Assigned after a successful parse, so a failed one leaves the previous description in place.
  // The cached element belongs to the old document and must be dropped with it.
  document_ = document;
  package_ = QDomElement();
  cached_ = false;
}

void PackageDescriptionFile::load(PackageArchive &archive, const PackageArchiveFile *member)
{
  if (!member)
    member = archive.packageDescriptionFile();
  if (!member)
  {
    // An archive without a description is no error here; packageElement then gives a null element
    // and the attributes read as empty.
    document_ = QDomDocument();
    package_ = QDomElement();
    cached_ = false;
    return;
  }
  parse(archive.fileData(member), member->name());
}

void PackageDescriptionFile::loadFile(const QString &path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw HException(QLatin1String("cannot open package description file: ") + path);
  parse(file.readAll(), path);
}

void PackageDescriptionFile::save(const QString &path, bool overwrite)
{
  // exists follows links and is false for a dangling one, so links are tested separately. Removing
  // the entry first means the text goes into a new file and not through a link into its target.
  if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
  {
    if (!overwrite)
      throw HException(QLatin1String("cannot overwrite package description file") + path);
    QFile::remove(path);
  }
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw HException(QLatin1String("cannot write package description file ") + path);
  const QByteArray text = document_.toByteArray(2);
  if (file.write(text) != text.size() || !file.flush())
  {
    file.close();
    throw HException(QLatin1String("cannot write package description file ") + path);
  }
  file.close();
}

QDomElement PackageDescriptionFile::packageElement() const
{
  if (!cached_)
  {
    // A null element is cached too, so a document without a package element is not searched again.
    package_ = document_.elementsByTagName(QStringLiteral("package")).item(0).toElement();
    cached_ = true;
  }
  return package_;
}

QString PackageDescriptionFile::attribute(const char *name) const
{
  return packageElement().attribute(QLatin1String(name));
}

QStringList PackageDescriptionFile::dependencies() const
{
  return attribute("dependencies").split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

void PackageDescriptionFile::setName(const QString &name)
{
  QDomElement package = packageElement();
  if (!package.isNull())
    package.setAttribute(QStringLiteral("name"), name);
}

void PackageDescriptionFile::setFileType(const QString &type)
{
  QDomElement package = packageElement();
  if (!package.isNull())
    package.setAttribute(QStringLiteral("filetype"), type);
}

QString PackageDescriptionFile::releaseNotes(const QDomElement &package, QMap<QString, QString> *changes)
{
  struct Chunk
  {
    unsigned key;
    QString text;
  };
  std::vector<Chunk> chunks;
  const QDomElement history = package.firstChildElement(QStringLiteral("history"));
  for (QDomElement version = history.firstChildElement(); !version.isNull(); version = version.nextSiblingElement())
  {
    if (version.tagName() != QLatin1String("version"))
      continue;
    const QString name = version.attribute(QStringLiteral("name"));
    QString chunk = QLatin1String("<tr bgcolor=\"#dedede\"><td><h4>") + name + QLatin1String("</h4></td><td></td></tr>");
    for (QDomElement change = version.firstChildElement(QStringLiteral("description")); !change.isNull();
         change = change.nextSiblingElement(QStringLiteral("description")))
    {
      // The text is XML markup and goes into the table unescaped; loadPackageList passes the
      // finished notes through neutralizeCommandLinks.
      const QString text = childrenXmlText(change);
      chunk += QLatin1String("<tr><td></td><td>") + text + QLatin1String("</td></tr>");
      if (changes)
      {
        QString &entry = (*changes)[name];
        entry = entry.isEmpty() ? text : entry + QLatin1Char(' ') + text;
      }
    }
    const QStringList pieces = name.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    auto piece = [&pieces](int i) -> unsigned {
      bool ok = false;
      // A piece that is missing, not a number or above 65535 counts as 0, which keeps the minor
      // number from spilling into the major one.
      const unsigned value = pieces.value(i).toUShort(&ok);
      return ok ? value : 0;
    };
    // Comparing numbers puts 2.10 (131082) above 2.9 (131081), which a text comparison would not.
    // A third piece is ignored: 2.9.1 has the key of 2.9, and the stable sort leaves the two in
    // document order.
    chunks.push_back({piece(0) * 65536u + piece(1), chunk});
  }
  std::stable_sort(chunks.begin(), chunks.end(), [](const Chunk &a, const Chunk &b) { return a.key > b.key; });
  QString notes = QStringLiteral("<table width=\"100%\" bgcolor=\"#f0f0f0\"><tr bgcolor=\"#cccccc\"><td colspan=\"2\">"
                                 "<h3>Release Notes</h3></td></tr>");
  for (const Chunk &chunk : chunks)
    notes += chunk.text;
  return notes + QLatin1String("<tr bgcolor=\"#ffffff\"><td></td></tr></table>");
}

QString PackageDescriptionFile::crcText(unsigned crc)
{
  return QLatin1String("0x") + QString::number(crc, 16);
}

unsigned PackageDescriptionFile::crcValue(const QString &text)
{
  QString digits = text.trimmed();
  if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    digits = digits.mid(2);
  bool ok = false;
  // "0x1A" gives 26; a value that needs more than 32 bits fails the conversion and gives 0.
  const unsigned value = digits.toUInt(&ok, 16);
  return ok ? value : 0;
}
