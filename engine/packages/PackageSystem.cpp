/*
 * Keeps the registry of support packages, installs and removes them, and renders their pages. The
 * registry is rebuilt from the saved descriptions of installed packages and then from the
 * downloaded list, both through loadPackageList, which merges elements by name into one record.
 * Installing checks the archive, writes the members with enough notes to undo them, and saves a
 * description that later refreshes read back. Removing works from the file records in that
 * description. Records are deleted by clear, so pointers to them do not survive a refresh; while
 * runs_ is above zero a refresh waits.
 */
#include "PackageSystem.h"

#include "Checksums.h"
#include "DownloadItem.h"
#include "DownloadManager.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "FileUtilities.h"
#include "HException.h"
#include "HtmlDocument.h"
#include "PackageArchive.h"
#include "PackageArchiveFile.h"
#include "PackageDescriptionFile.h"
#include "PackageSystemUserInterface.h"
#include "ProductIdentity.h"
#include "SystemMacros.h"
#include "TextHelpers.h"
#include "XmlPP.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <QUrl>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace
{
PackageSystem *&theSystem()
{
  static PackageSystem *system = nullptr;
  return system;
}

QString expand(const QString &text)
{
  SystemMacros *macros = SystemMacros::instance();
  return macros ? macros->expandMacros(SystemMacros::MacroMap(), text) : text;
}

QString L(const char *text) { return QString::fromLatin1(text); }

const char tableHead[] = "<table width=\"100%\" bgcolor=\"#f0f0f0\">";
const char tableEnd[] = "<tr bgcolor=\"#ffffff\"><td></td></tr></table>";

// Package-authored HTML may not carry links that run package commands:
// those act only from the pages the system writes itself.
QString neutralizeCommandLinks(const QString &html)
{
  // The back-reference makes the value end with the quote it began with, or with none for a bare
  // value. The whole attribute is replaced by one that points to #, and the link text stays.
  static const QRegularExpression link(QStringLiteral("href\\s*=\\s*([\"']?)\\s*sw:[^\"'\\s>]*\\1"),
                                       QRegularExpression::CaseInsensitiveOption);
  QString result = html;
  result.replace(link, QStringLiteral("href=\"#\""));
  return result;
}

bool isCommandUrl(const QString &address)
{
  const QString a = address.trimmed().toLower();
  return a.startsWith(QLatin1String("sw:")) || a.startsWith(QLatin1String("javascript:"));
}

// The test works on the text alone: a/../b is refused although it stays inside, while a..b passes,
// since no part of it is exactly two dots.
bool unsafeMemberName(const QString &name)
{
  if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
      name.contains(QChar(0)))
    return true;
  for (const QString &part : name.split(QLatin1Char('/')))
    if (part == QLatin1String(".."))
      return true;
  return false;
}

// Makes the path absolute and resolves dots in the text; symbolic links are not followed, so a
// caller that must know where a link leads needs a canonical path.
QString cleanPath(const QString &path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// Case-sensitive whole-text wildcard ("*" any run, "?" one character).
bool wildcardMatch(const QString &pattern, const QString &text)
{
  // The pattern becomes a regular expression with the other characters escaped. The star also
  // spans slashes: *.htm matches docs/a.htm as well as a.htm.
  QString expression;
  for (QChar c : pattern)
    expression += c == QLatin1Char('*')   ? QStringLiteral(".*")
                  : c == QLatin1Char('?') ? QStringLiteral(".")
                                          : QRegularExpression::escape(QString(c));
  return QRegularExpression(QRegularExpression::anchoredPattern(expression)).match(text).hasMatch();
}

// Returns -1, 0 or 1 like a comparison, not a truth value, so callers test for below zero.
// Characters outside Latin-1 are lost in the conversion, so titles that differ just in them may
// compare as equal.
int lessTitle(const QString &a, const QString &b)
{
  return QString::compare(a.toLatin1().toLower(), b.toLatin1().toLower()) < 0 ? -1
         : QString::compare(a.toLatin1().toLower(), b.toLatin1().toLower()) == 0 ? 0 : 1;
}

QString versionText(const VersionNumber &v) { return v.isNull() ? QString() : v.toString(true, false, false); }
} // namespace

// The first system created becomes the shared instance; a later one leaves it in place. ui_ is set
// from the start, and setUserInterface with null returns to the default, so the dialogs need no
// null check.
PackageSystem::PackageSystem(QObject *parent) : QObject(parent), defaultUi_(new PackageSystemUserInterface)
{
  setObjectName(QStringLiteral("package-system"));
  qRegisterMetaType<DownloadInfo>();
  ui_ = defaultUi_.get();
  if (!theSystem())
    theSystem() = this;
  // 86400000 ms is 24 hours: 24 * 60 * 60 * 1000. These refreshes are not forced, so the setting
  // for checking packages can hold the download back.
  refreshTimer_.setInterval(86400000);
  connect(&refreshTimer_, &QTimer::timeout, this, [this] { refreshPackageList(false); });
  refreshTimer_.start();
}

PackageSystem::~PackageSystem()
{
  clear();
  if (theSystem() == this)
    theSystem() = nullptr;
}

PackageSystem *PackageSystem::instance() { return theSystem(); }

void PackageSystem::setUserInterface(PackageSystemUserInterface *ui) { ui_ = ui ? ui : defaultUi_.get(); }

QString PackageSystem::setting(const QString &key, const QString &defaultValue)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  if (settings)
    if (EnvironmentPropertyValue *v = settings->option(key))
      return settings->value(v);
  return defaultValue;
}

bool PackageSystem::booleanSetting(const QString &key, bool defaultValue)
{
  // The default is passed on as its Yes or No text, so one reading covers both. Blank text counts
  // as not set; words other than yes, true and 1 read as false whatever the default is.
  const QString text = setting(key, defaultValue ? L("Yes") : L("No")).trimmed().toLower();
  if (text.isEmpty())
    return defaultValue;
  return text == L("yes") || text == L("true") || text == L("1");
}

void PackageSystem::fail(const QString &heading, const QString &text)
{
  lastFailure_ = text;
  ui_->message(3, QString::fromUtf8(tolmName()), heading, text, PackageSystemUserInterface::Ok);
}

void PackageSystem::setPackagesDirectory(const QString &directory)
{
  packagesDirectory_ = expand(directory);
  try
  {
    ::setPackagesDirectory(packagesDirectory_);
  }
  catch (const HException &e)
  {
    fail(L("Package installation failure"), QString::fromUtf8(e.text()));
  }
  refreshPackageList(false);
}

void PackageSystem::clear()
{
  // byName_ owns the records and byTitle_ holds the same pointers in another order, so the
  // deletion runs over one list.
  qDeleteAll(byName_);
  byName_.clear();
  byTitle_.clear();
}

PackageSystemPackageInfo *PackageSystem::find(const QString &name) const
{
  // A binary search that depends on byName_ being sorted by this same case-sensitive comparison.
  // loadPackageList inserts at the lower bound to keep it so.
  auto at = std::lower_bound(byName_.begin(), byName_.end(), name,
                             [](const PackageSystemPackageInfo *a, const QString &n) { return a->name < n; });
  return at != byName_.end() && (*at)->name == name ? *at : nullptr;
}

int PackageSystem::countInstalled(const QList<PackageSystemPackageInfo *> &list)
{
  return int(std::count_if(list.begin(), list.end(), [](const PackageSystemPackageInfo *p) { return p->isInstalled(); }));
}

int PackageSystem::countUpdates(const QList<PackageSystemPackageInfo *> &list)
{
  return int(
      std::count_if(list.begin(), list.end(), [](const PackageSystemPackageInfo *p) { return p->updateAvailable(); }));
}

namespace
{
QString &sourceUrlOverride()
{
  static QString url;
  return url;
}
} // namespace

void PackageSystem::setSourceUrlOverride(const QString &url) { sourceUrlOverride() = url; }

QString PackageSystem::packageSourceUrl() const
{
  // The override serves as the default of the setting, so a configured address wins over it, and
  // the built-in server address is the last choice.
  const QString source = setting(L("Environment/Package/Source URL"), sourceUrlOverride()).trimmed();
  if (!source.isEmpty())
    return expand(source);
  return QString::fromUtf8(
      packageServerUrl(booleanSetting(L("Environment/Package/Use Content Delivery Network"), true)));
}

QString PackageSystem::effectiveSourceUrl() const
{
  const QString source = packageSourceUrl();
  return secureSource_ ? secureForm(source) : source;
}

QString PackageSystem::secureForm(const QString &url)
{
  const QUrl u(url);
  // An empty result means there is no HTTPS variant to try: the scheme is not http, or a port is
  // written out, even port 80. refreshPackageList takes it as the sign to use the address as
  // given.
  if (u.scheme() != QLatin1String("http") || u.port() != -1)
    return QString();
  QUrl secure = u;
  secure.setScheme(QStringLiteral("https"));
  return secure.toString();
}

QUrl PackageSystem::packageUrl(const PackageSystemPackageInfo *info) const
{
  return QUrl(effectiveSourceUrl() + QLatin1Char('/') + info->fileName);
}

void PackageSystem::endRun()
{
  // Runs are counted because they may overlap, so the count must reach zero before a refresh asked
  // for meanwhile is made. The test for runs_ > 0 lets a surplus call pass without effect.
  if (runs_ > 0 && --runs_ == 0 && pendingRefresh_)
  {
    pendingRefresh_ = false;
    refreshPackageList(pendingForce_);
  }
}

void PackageSystem::refreshPackageList(bool force)
{
  // A refresh deletes the records, so it waits until no run is active. Requests are merged into
  // one, and a single forced request makes the merged one forced.
  if (runs_ > 0)
  {
    pendingRefresh_ = true;
    pendingForce_ = pendingForce_ || force;
    return;
  }
  pendingForce_ = false;
  clear();
  QList<Path> files;
  // Installed packages are loaded before the available ones, because loadPackageList takes the
  // attributes of a package from the first element that names it.
  expandWildcards(Path(packagesDirectory_ + L("/packages/*_package.xml")), files);
  bool any = false;
  // The call stands left of ||, so it runs for each file even after any has become true.
  for (const Path &file : files)
    any = loadPackageDescriptions(file.toString(), true) || any;
  if (any)
    emit packageListChanged();
  const int family = productFamilyCode();
  // For other family codes the list ends with the installed packages; no list of available ones is
  // read or downloaded.
  if (family != 4 && family != 8 && family != 9 && family != 18 && family != 19)
    return;
  const QString saved = downloadDirectory() + L("/available_packages.xml");
  // force overrides the setting but cannot replace a missing download manager. In both cases the
  // list saved by an earlier download is shown.
  if ((!force && !booleanSetting(L("Environment/Internet/Check Packages"), true)) || !downloads_)
  {
    loadPackageDescriptions(saved, false);
    emit packageListChanged();
    return;
  }
  // A plain address on the standard port is tried over HTTPS first; the
  // packages then come the way the list came.
  const QString secure = secureForm(packageSourceUrl());
  secureSource_ = !secure.isEmpty();
  try
  {
    downloads_->startDownload(QUrl(effectiveSourceUrl() + L("/available_packages.xml")), downloadDirectory(), nullptr,
                              DownloadItem::Replace, nullptr,
                              [this](const DownloadInfo &info) { downloadFinished(info); });
  }
  catch (const HException &)
  {
    loadPackageDescriptions(saved, false);
    emit packageListChanged();
  }
}

void PackageSystem::downloadFinished(const DownloadInfo &info)
{
  if (runs_ > 0)
  {
    // The list is read once the run ends.
    pendingRefresh_ = true;
    return;
  }
  if (secureSource_ && !info.error.isEmpty() && downloads_)
  {
    // The server does not offer HTTPS: the plain address it is.
    secureSource_ = false;
    // secureSource_ is already false, so a failure of this second download skips this branch and
    // ends with the saved list; there is no endless retry.
    try
    {
      downloads_->startDownload(QUrl(effectiveSourceUrl() + L("/available_packages.xml")), downloadDirectory(),
                                nullptr, DownloadItem::Replace, nullptr,
                                [this](const DownloadInfo &i) { downloadFinished(i); });
      return;
    }
    catch (const HException &)
    {
    }
  }
  // Whatever the outcome: a failed download falls back to the list an
  // earlier one saved.  Records are rebuilt, so the installed ones first.
  clear();
  QList<Path> files;
  expandWildcards(Path(packagesDirectory_ + L("/packages/*_package.xml")), files);
  for (const Path &file : files)
    loadPackageDescriptions(file.toString(), true);
  loadPackageDescriptions(downloadDirectory() + L("/available_packages.xml"), false);
  emit packageListChanged();
}

// A file that cannot be loaded gives false and leaves the registry as it was; the callers carry on
// with the other files.
bool PackageSystem::loadPackageDescriptions(const QString &path, bool installed)
{
  QDomDocument document;
  try
  {
    document = XmlPP::loadDocument(path, 0);
  }
  catch (const HException &)
  {
    return false;
  }
  if (document.isNull())
    return false;
  loadPackageList(document, installed);
  return true;
}

// Merges the package elements of a document into the registry in three passes. Links between
// packages come after the records, because an element may name a package that stands later in the
// document. Returns the last record touched, which is how installPackage gets the record of what
// it installed, or null when pass 1 skips everything.
PackageSystemPackageInfo *PackageSystem::loadPackageList(const QDomDocument &document, bool installed)
{
  const QDomNodeList nodes = document.elementsByTagName(L("package"));
  QList<QDomElement> elements;
  for (int i = 0; i < nodes.count(); ++i)
    elements.append(nodes.at(i).toElement());
  PackageSystemPackageInfo *last = nullptr;
  // Pass 1: records and versions.
  for (const QDomElement &e : elements)
  {
    const QString versions = e.attribute(L("sarnel_versions"));
    if (versions.isEmpty())
      continue;
    // The text is family:range. With "8:2.0" the family is 8 and the range text is 2.0: another
    // family skips the element, and so does a range that excludes this release. A first piece that
    // is not a number does not exclude the element.
    const QStringList pieces = versions.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    bool numeric = false;
    const int family = pieces.value(0).toInt(&numeric);
    if (numeric && family != productFamilyCode())
      continue;
    VersionRange range;
    if (pieces.size() > 1 && !pieces[1].isEmpty())
    {
      range.parse(pieces[1]);
      if (range.isIncompatible())
        continue;
    }
    const QString name = e.attribute(L("name"));
    if (name.isEmpty())
      continue;
    const QString version = e.attribute(L("version"));
    const QString fileType = e.attribute(L("filetype"));
    PackageSystemPackageInfo *info = find(name);
    // A known name keeps the title and other attributes read from its first element; versions,
    // history, files and documentation are brought up to date below.
    if (!info)
    {
      info = new PackageSystemPackageInfo(name, fileType);
      info->readDescriptionAttributes(e);
      auto at = std::lower_bound(byName_.begin(), byName_.end(), name,
                                 [](const PackageSystemPackageInfo *a, const QString &n) { return a->name < n; });
      byName_.insert(at, info);
      auto t = std::lower_bound(byTitle_.begin(), byTitle_.end(), info->title,
                                [](const PackageSystemPackageInfo *a, const QString &title) {
                                  return lessTitle(a->title, title) < 0;
                                });
      if (t != byTitle_.end() && (*t)->title == info->title)
      {
        (*t)->titleUnique = false;
        info->titleUnique = false;
      }
      // An equal title may also sit just before the insertion point when
      // the case-insensitive order puts them together.
      for (PackageSystemPackageInfo *other : byTitle_)
        if (other->title == info->title)
        {
          other->titleUnique = false;
          info->titleUnique = false;
        }
      byTitle_.insert(t, info);
    }
    if (!e.firstChildElement(L("history")).isNull())
    {
      // releaseNotes appends to the texts it finds, so old ones have to go or they would appear
      // twice.
      info->changes.clear();
      info->releaseNotes = neutralizeCommandLinks(PackageDescriptionFile::releaseNotes(e, &info->changes));
    }
    info->supportedVersions = range;
    if (installed)
    {
      info->installedVersion.parse(version);
      // This adds to installedFiles and does not empty it; installPackage clears the map first
      // when it replaces a package.
      for (QDomElement f = e.firstChildElement(L("installed_file")); !f.isNull();
           f = f.nextSiblingElement(L("installed_file")))
        info->installedFiles.insert(f.attribute(L("file_name")),
                                    PackageDescriptionFile::crcValue(f.attribute(L("crc32"))));
      info->installationDirectory = e.attribute(L("installation_directory"));
    }
    else
    {
      info->availableVersion.parse(version);
      bool ok = false;
      const qint64 size = e.attribute(L("size")).toLongLong(&ok);
      // -1 marks an unknown size, which verifyDownload does not compare.
      info->downloadSize = ok ? size : -1;
      // Lower case, because verifyDownload compares it with the lower-case digits of toHex.
      info->downloadSha256 = e.attribute(L("sha256")).trimmed().toLower();
    }
    // An installed package keeps links to its files on disk; the element from the available list
    // would replace them by links to the preinstall page.
    if (installed || !info->isInstalled())
      buildDocumentation(info, e, installed);
    last = info;
  }
  // Pass 2: dependencies.
  for (const QDomElement &e : elements)
  {
    // Each relation is entered on both records. A name that find does not know is passed over, so
    // a relation to a package outside the registry leaves no trace.
    const QStringList dependencies = e.attribute(L("dependencies")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QStringList dependents = e.attribute(L("dependents")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QStringList types = e.attribute(L("dependent_types")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (dependencies.isEmpty() && dependents.isEmpty())
      continue;
    PackageSystemPackageInfo *p = find(e.attribute(L("name")));
    if (!p)
      continue;
    for (const QString &d : dependencies)
      if (PackageSystemPackageInfo *q = find(d))
      {
        p->addDependency(q);
        q->addDependent(p);
      }
    for (const QString &d : dependents)
    {
      // A wildcard is tried against every record loaded so far, not just those of this document.
      // dependent_types narrows wildcards alone; a name written out is taken whatever its kind.
      if (d == L("*") || d.contains(QLatin1Char('*')) || d.contains(QLatin1Char('?')))
      {
        for (PackageSystemPackageInfo *r : byName_)
        {
          if (r == p || (!types.isEmpty() && !types.contains(r->kindName())))
            continue;
          if (d != L("*") && !wildcardMatch(d, r->name))
            continue;
          p->addDependent(r);
          r->addDependency(p);
        }
      }
      else if (PackageSystemPackageInfo *r = find(d))
      {
        p->addDependent(r);
        r->addDependency(p);
      }
    }
  }
  // Pass 3: replacements.
  for (const QDomElement &e : elements)
  {
    const QStringList replaces = e.attribute(L("replaces")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QStringList uninstalls = e.attribute(L("uninstalls")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (replaces.isEmpty() && uninstalls.isEmpty())
      continue;
    PackageSystemPackageInfo *p = find(e.attribute(L("name")));
    if (!p)
      continue;
    for (const QString &r : replaces)
      if (PackageSystemPackageInfo *q = find(r))
      {
        p->addReplaces(q);
        q->addReplacedBy(p);
      }
    for (const QString &u : uninstalls)
      if (PackageSystemPackageInfo *q = find(u))
        p->addUninstalls(q);
  }
  return last;
}

// ---------------------------------------------------------------------------
// Documentation model

QString PackageSystem::documentLink(const QString &path, bool external, const QString &dependencies)
{
  // Gives a file URL, with "external-" put before its scheme when asked, so that file becomes
  // external-file. Semicolons stay unencoded in the query because they separate the dependency
  // names.
  QUrl url = QUrl::fromLocalFile(path);
  if (!dependencies.isEmpty())
    url.setQuery(L("package_dependencies=") + QString::fromUtf8(QUrl::toPercentEncoding(dependencies, ";")),
                 QUrl::StrictMode);
  return (external ? L("external-") : QString()) + url.toString(QUrl::FullyEncoded);
}

// Rebuilds the documentation of one package, so the old groups and sections go first.
// walkDocumentation collects the sections; their links are added afterwards and lead to
// packagePage, which looks the section up by name.
void PackageSystem::buildDocumentation(PackageSystemPackageInfo *info, const QDomElement &package, bool installed)
{
  info->documentationGroups.clear();
  info->documentationSections.clear();
  QString group;
  walkDocumentation(info, package, group, installed);
  for (const auto &section : info->documentationSections)
  {
    const QString link = QStringLiteral("dynamic://packages/docs/%1/%2").arg(info->name, section.first);
    info->documentationGroups[L("Package Documentation")] +=
        QStringLiteral("<tr><td><p><a href=\"%1\">%2</a></p></td></tr>").arg(link, escapeHtml(section.first));
    if (installed)
      emit documentedFileInstalled(info, link, section.first, L("Package Documentation"));
  }
}

void PackageSystem::addSections(PackageSystemPackageInfo *info, const QDomElement &documentation)
{
  for (QDomElement s = documentation.firstChildElement(L("section")); !s.isNull();
       s = s.nextSiblingElement(L("section")))
  {
    // The children are copied into a document so that they are written out without the section tag
    // around them. An indent of -1 adds no white space to the markup.
    QDomDocument copy;
    for (QDomNode n = s.firstChild(); !n.isNull(); n = n.nextSibling())
      copy.appendChild(copy.importNode(n, true));
    QString content = copy.toString(-1);
    const QString name = s.attribute(L("name"));
    info->documentationSections.append(
        {name, L(tableHead) + L("<tr bgcolor=\"#cccccc\"><td><h3>") + escapeHtml(name) + L("</h3></td></tr><tr><td>") +
                   neutralizeCommandLinks(content) + L("</td></tr>") + L(tableEnd)});
  }
}

namespace
{
// Writes the cpu elements of one level as a single row: the first opens it, later ones add a
// comma, and the end of the level closes it, so A1 and A2 give "A1, A2.". Both names of a cpu also
// become lower-case keywords of the package. Child elements are walked in turn, and a category
// adds a heading row.
void targetRows(PackageSystemPackageInfo *info, const QDomElement &node, QString &html)
{
  bool wroteCpu = false;
  for (QDomElement e = node.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
  {
    if (e.tagName() == QLatin1String("cpu"))
    {
      const QString name = e.attribute(QStringLiteral("name"));
      const QString alt = e.attribute(QStringLiteral("alt_name"));
      if (!name.isEmpty())
        info->keywords.append(name.toLower());
      if (!alt.isEmpty())
        info->keywords.append(alt.toLower());
      html += (wroteCpu ? QStringLiteral(", ") : QStringLiteral("<tr><td><p>")) + escapeHtml(name);
      wroteCpu = true;
    }
    else if (e.tagName() == QLatin1String("category"))
      html += QStringLiteral("<tr bgcolor=\"#dedede\"><td><h4>") + escapeHtml(e.attribute(QStringLiteral("name"))) +
              QStringLiteral("</h4></td></tr>");
    targetRows(info, e, html);
  }
  if (wroteCpu)
    html += QStringLiteral(".</p></td></tr>");
}
} // namespace

// Walks the description in document order and fills the groups with table rows and the sections
// with HTML. Tags without a meaning here are passed through to their children. For an installed
// package a file entry links to the file on disk and is announced by a signal; otherwise it links
// to the preinstall page.
void PackageSystem::walkDocumentation(PackageSystemPackageInfo *info, const QDomElement &node, QString group,
                                      bool installed)
{
  for (QDomElement e = node.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
  {
    const QString tag = e.tagName();
    auto row = [](const QString &href, const QString &text) {
      return L("<tr><td><p><a href=\"") + href + L("\">") + text + L("</a></p></td></tr>");
    };
    if (tag == L("file"))
    {
      const QString versions = e.attribute(L("sarnel_versions"));
      if (!versions.isEmpty() && VersionRange(versions).isIncompatible())
        continue;
      QString path = expand(e.attribute(L("file_name")));
      const QString title = escapeHtml(e.attribute(L("title")));
      QString g = e.attribute(L("group"));
      // The group is the element's own, else the enclosing one, else chosen by extension: kqp
      // files, HTML pages, and the rest under ZZ, which pageDocs shows as Other Files.
      if (g.isEmpty())
        g = group;
      if (g.isEmpty())
      {
        const QString ext = QFileInfo(path).suffix().toLower();
        g = ext == L("kqp") ? L("Solution Files")
            : (ext == L("htm") || ext == L("html")) ? L("Package Documentation")
                                                    : L("ZZ");
      }
      // Files of the group (Internal) get no row and no signal, but their child elements are still
      // walked.
      if (g != L("(Internal)"))
      {
        if (installed)
        {
          const QString link = documentLink(path, e.hasAttribute(L("external-viewer")), e.attribute(L("dependencies")));
          info->documentationGroups[g] += row(escapeHtml(link), title);
          emit documentedFileInstalled(info, link, e.attribute(L("title")), g);
        }
        else
          info->documentationGroups[g] += row(L("dynamic://packages/preinstall/") + info->name, title);
      }
      walkDocumentation(info, e, group, installed);
    }
    else if (tag == L("link"))
    {
      QString g = e.attribute(L("group"));
      if (g.isEmpty())
        g = group;
      if (g.isEmpty())
        g = L("Links");
      const QString url = e.attribute(L("url"));
      info->documentationGroups[g] += row(isCommandUrl(url) ? L("#") : escapeHtml(url), escapeHtml(e.attribute(L("title"))));
      walkDocumentation(info, e, group, installed);
    }
    else if (tag == L("files"))
    {
      // The names to match come from the installation records, so a package that is not installed
      // gets no rows here.
      if (installed)
      {
        QString pattern = e.attribute(L("wildcard"));
        if (pattern.isEmpty())
          pattern = L("*");
        const QString g = e.attribute(L("group"));
        const bool external = e.hasAttribute(L("external-viewer"));
        const QString base = info->baseDirectory();
        for (auto it = info->installedFiles.constBegin(); it != info->installedFiles.constEnd(); ++it)
        {
          if (!wildcardMatch(pattern, it.key()))
            continue;
          const QString path = base + QLatin1Char('/') + it.key();
          QString title = QFileInfo(it.key()).fileName();
          if ((path.endsWith(L(".htm")) || path.endsWith(L(".html"))) && QFileInfo::exists(path))
          {
            // A page that cannot be loaded or has no title is listed under its file name.
            try
            {
              HtmlDocument page;
              page.loadPage(path, 0);
              if (!page.pageTitle().isEmpty())
                title = page.pageTitle();
            }
            catch (const HException &)
            {
            }
          }
          if (!path.endsWith(L("_package.xml")) && QFileInfo::exists(path))
            info->documentationGroups[g] += row(escapeHtml(documentLink(path, external)), escapeHtml(title));
          emit documentedFileInstalled(info, path, title, g);
        }
      }
      walkDocumentation(info, e, group, installed);
    }
    else if (tag == L("group"))
    {
      // group is this call's own copy: the title holds for the children and for the siblings that
      // follow, and the caller keeps its own.
      group = e.attribute(L("title"));
      walkDocumentation(info, e, group, installed);
    }
    else if (tag == L("documentation"))
      addSections(info, e);
    else if (tag == L("history"))
    {
      const QString link = L("dynamic://packages/docs/") + info->name + L("/history");
      info->documentationGroups[L("Package Documentation")] += row(link, L("Release Notes"));
      if (installed)
        emit documentedFileInstalled(info, link, L("Release Notes"), L("Package Documentation"));
    }
    else if (tag == L("targets"))
    {
      QString html = L(tableHead) + L("<tr bgcolor=\"#cccccc\"><td colspan=\"2\"><h3>Supported Targets</h3></td></tr>");
      targetRows(info, e, html);
      html += L(tableEnd);
      info->documentationSections.append({L("Supported Targets"), html});
    }
    else if (tag == L("trademark"))
    {
      info->trademarks.append(e.firstChild().nodeValue());
      walkDocumentation(info, e, group, installed);
    }
    else if (tag != L("installed_file"))
      walkDocumentation(info, e, group, installed);
  }
}

// ---------------------------------------------------------------------------
// Installation and removal

struct PackageSystem::InstallState
{
  // Points to the archive inside the try block of installPackage, while the state itself lives
  // outside it so that the catch can undo. It must not be used after that block.
  PackageArchive *archive = nullptr;
  PackageDescriptionFile description;
  bool haveDescription = false;
  QString descriptionPath;
  QString directory;
  // CRC by member name, covering files written and files left as they were; installPackage turns
  // them into installed_file elements.
  QMap<QString, unsigned> records;
  int remembered = 0; // 0 none, YesToAll, NoToAll
  bool isSolution = false;
  VersionRange supported;
  QStringList written;         // files this installation wrote, for undoing a cancel
  QStringList madeDirectories; // directories it made, deepest last
  QStringList refused;         // members that would lie outside the directory
  // Targets that could not be created. One entry is enough for installPackage to undo the whole
  // installation.
  QStringList failedWrites;
  // Files this installation replaced, each beside its saved copy: put back
  // when it is undone, deleted when it succeeds.
  QList<QPair<QString, QString>> replaced;
};

// The slash matters: with /opt/pack as the directory, /opt/packages/a must not count as inside,
// though the text begins alike. The directory itself counts. Both paths are compared as text, with
// links unresolved.
bool PackageSystem::insideDirectory(const QString &directory, const QString &path) const
{
  const QString base = cleanPath(directory);
  const QString p = cleanPath(path);
  return p == base || p.startsWith(base + QLatin1Char('/'));
}

// Returns an empty string when the file matches the list, otherwise the reason. A list without a
// SHA-256 is a reason too, so such a package is refused rather than taken unchecked. The size is
// compared first, which reports a short download without hashing it.
QString PackageSystem::verifyDownload(const PackageSystemPackageInfo *info, const QString &path) const
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return L("cannot open ") + path;
  if (info->downloadSha256.isEmpty())
    return L("the package list gives no SHA-256 for ") + info->fileName;
  if (info->downloadSize >= 0 && file.size() != info->downloadSize)
    return QStringLiteral("%1 has %2 bytes, the package list says %3")
        .arg(QFileInfo(path).fileName())
        .arg(file.size())
        .arg(info->downloadSize);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&file))
    return L("cannot read ") + path;
  const QString digest = QString::fromLatin1(hash.result().toHex());
  if (digest != info->downloadSha256)
    return L("the SHA-256 of ") + QFileInfo(path).fileName() + L(" does not match the package list");
  return QString();
}

// Reads the contents of each member and throws them away, returning the reason when that fails and
// an empty string otherwise. inContents tells a failure inside a member from one between members,
// and an empty member name means the failure came before the first.
QString PackageSystem::archiveDamage(const QString &path) const
{
  PackageArchive check;
  QString member;
  bool inContents = false;
  try
  {
    check.forEachMember(path, 0, true, [&](const PackageArchiveFile &m) {
      member = m.name();
      inContents = true;
      check.readContents(&m, [](const char *, long) {});
      inContents = false;
    });
  }
  catch (const HException &e)
  {
    const QString archiveName = QFileInfo(path).fileName();
    const QString reason = QString::fromUtf8(e.text());
    if (inContents)
      return QStringLiteral("the archive %1 is damaged: its member %2 cannot be read (%3)").arg(archiveName, member, reason);
    if (!member.isEmpty())
      return QStringLiteral("the archive %1 is damaged after its member %2 (%3)").arg(archiveName, member, reason);
    return QStringLiteral("the archive %1 is damaged (%2)").arg(archiveName, reason);
  }
  return QString();
}

namespace
{
// Makes the missing directories of path below base, refusing to pass
// through a symbolic link; the made ones are appended to made.
bool makeParents(const QString &base, const QString &relativeDir, QStringList &made)
{
  QString at = base;
  // The base directory is not added to made, so an undo leaves it in place.
  if (!QFileInfo(at).isDir() && !QDir().mkpath(at))
    return false;
  for (const QString &part : relativeDir.split(QLatin1Char('/'), Qt::SkipEmptyParts))
  {
    // QFileInfo gives "." as the path of a name without a slash.
    if (part == QLatin1String("."))
      continue;
    at += QLatin1Char('/') + part;
    const QFileInfo fi(at);
    if (fi.isSymLink())
      return false;
    if (fi.isDir())
      continue;
    // Made one level at a time, so that each new directory can be noted and no link is followed on
    // the way; mkpath would do neither.
    if (fi.exists() || mkdir(QFile::encodeName(at).constData(), 0777) != 0)
      return false;
    made.append(at);
  }
  return true;
}

// The members that cannot be installed below the directory, each with
// why: names that leave it, links, device files and FIFOs, members that
// need a file as a directory (or a directory as a file), a file named a
// second time (which copy is meant cannot be told), and names whose way
// down meets a link or a file on disk.  Found before anything is written,
// so that a package with one of them installs nothing.
QStringList refusedMembers(const QList<PackageArchiveFile *> &members, const QString &directory)
{
  QStringList refused;
  QSet<QString> files, directories, seenFiles;
  // The first pass gathers the directories that the members need. A file a/b/c asks for a and a/b,
  // so a file member named a is refused in the second pass, wherever it stands in the archive.
  for (const PackageArchiveFile *member : members)
  {
    const uint32_t type = member->mode() & S_IFMT;
    const QString name = member->name();
    if (type == S_IFDIR)
      directories.insert(QDir::cleanPath(name));
    else if (!unsafeMemberName(name))
      files.insert(QDir::cleanPath(name));
    if (!unsafeMemberName(name))
    {
      const QStringList parts = QDir::cleanPath(name).split(QLatin1Char('/'), Qt::SkipEmptyParts);
      for (int i = 1; i < parts.size(); ++i)
        directories.insert(parts.mid(0, i).join(QLatin1Char('/')));
    }
  }
  for (const PackageArchiveFile *member : members)
  {
    const QString name = member->name();
    const uint32_t type = member->mode() & S_IFMT;
    // A file whose name an earlier file member has.
    bool named = false;
    if (type != S_IFDIR && !unsafeMemberName(name))
    {
      const QString clean = QDir::cleanPath(name);
      named = seenFiles.contains(clean);
      seenFiles.insert(clean);
    }
    // The first reason that applies is the one reported. A mode without type bits counts as a
    // regular file.
    QString why;
    if (unsafeMemberName(name))
      why = L("its name leaves the installation directory");
    else if (type == S_IFLNK)
      why = L("it is a symbolic link");
    else if (type != 0 && type != S_IFREG && type != S_IFDIR)
      why = L("it is neither a file nor a directory");
    else if (type != S_IFDIR && directories.contains(QDir::cleanPath(name)))
      why = L("another member needs it as a directory");
    else if (named)
      why = L("another member has the same name");
    else if (name.endsWith(L("_package.xml")))
      continue; // the description is never written below the directory
    else
    {
      // The way down from the directory: each existing part a directory
      // (never a link), and a file's own name not a directory.
      const QStringList parts = QDir::cleanPath(name).split(QLatin1Char('/'), Qt::SkipEmptyParts);
      QString at = directory;
      for (int i = 0; i < parts.size() && why.isEmpty(); ++i)
      {
        at += QLatin1Char('/') + parts[i];
        struct stat info;
        // Nothing exists at this level, so nothing below it can be in the way.
        if (lstat(QFile::encodeName(at).constData(), &info) != 0)
          break;
        const bool last = i == parts.size() - 1;
        // A link in the last place of a file name is allowed, because writeMember renames the link
        // itself aside. One that would have to be passed through, or that stands where a directory
        // should be, is refused.
        if (S_ISLNK(info.st_mode) && !(last && type != S_IFDIR))
          why = L("the symbolic link ") + at + L(" is in its way");
        else if (!last && !S_ISDIR(info.st_mode))
          why = L("the file ") + at + L(" is in its way");
        else if (last && type != S_IFDIR && S_ISDIR(info.st_mode))
          why = L("the directory ") + at + L(" is in its way");
        else if (last && type == S_IFDIR && !S_ISDIR(info.st_mode))
          why = L("the file ") + at + L(" is in its way");
      }
    }
    if (!why.isEmpty())
      refused.append(name + L(" (") + why + L(")"));
  }
  return refused;
}

// Creates the file with mode 0600 and sets the final mode after the bytes are in. On a failed
// write or close the partial file is removed, so the caller finds no half-written target.
bool writeNew(const QString &target, const QByteArray &bytes, bool readOnly, qint64 time)
{
  const QByteArray name = QFile::encodeName(target);
  // Never through a link put in the way: the name is made anew.
  const int fd = open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    return false;
  qint64 done = 0;
  while (done < bytes.size())
  {
    const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (n <= 0)
    {
      close(fd);
      unlink(name.constData());
      return false;
    }
    done += n;
  }
  // umask can be read just by setting it, so it is set to 0 and put back at once; the mask belongs
  // to the whole process. With a mask of 027 an ordinary file gets 0640.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, (readOnly ? 0444 : 0644) & ~mask);
  // close can report an error from an earlier write, so its result decides as well.
  if (close(fd) != 0)
  {
    unlink(name.constData());
    return false;
  }
  // The file takes the member's time, which installMembers compares when the package is installed
  // again: equal times mean the file is left alone.
  struct utimbuf times;
  times.actime = time_t(time);
  times.modtime = time_t(time);
  utime(name.constData(), &times);
  return true;
}
} // namespace

namespace
{
// Files of packages made for the first releases name their companions as
// $(TolmDir)/...; where no such file exists they now lie below the
// packages directory.
QByteArray rewriteLegacyPaths(const QByteArray &bytes)
{
  static const QRegularExpression reference(QStringLiteral("[\\s\">;](\\$\\(TolmDir\\)/.*?)[\\s\"<;]"));
  static const QRegularExpression macro(QStringLiteral("\\$\\(.*\\)"));
  // Latin-1 maps each byte to one character and back, so bytes outside the references come through
  // unchanged whatever the encoding is.
  QString text = QString::fromLatin1(bytes);
  bool replaced = false;
  int from = 0;
  for (;;)
  {
    const QRegularExpressionMatch m = reference.match(text, from);
    if (!m.hasMatch())
      break;
    QString ref = m.captured(1);
    if (ref.endsWith(QLatin1Char('.')))
      ref.chop(1);
    QString path = expand(ref);
    // Macros that are still there after the expansion become a star, so the last part of the path
    // is searched as a pattern.
    path.replace(macro, QStringLiteral("*"));
    const QFileInfo info(path);
    const QDir dir = info.dir();
    const bool found = dir.exists() && !dir.entryList(QStringList{info.fileName()}, QDir::AllEntries | QDir::Hidden |
                                                                                         QDir::System | QDir::NoDotAndDotDot)
                                           .isEmpty();
    if (!found)
    {
      const QString packages = QStringLiteral("$(PackagesDir)");
      // 10 is the length of $(TolmDir). The new text is 4 characters longer, so the search goes on
      // from the end of what was inserted and not from the old end of the match.
      text.replace(m.capturedStart(1), 10, packages);
      from = m.capturedStart(1) + int(packages.size());
      replaced = true;
    }
    else
      from = m.capturedEnd(1);
  }
  return replaced ? text.toLatin1() : bytes;
}
} // namespace

// Puts one member in place and notes what undoInstallation needs to take it back. When it returns
// false it has added the target to failedWrites.
bool PackageSystem::writeMember(InstallState &state, const QString &memberName, const QString &target,
                                const QByteArray &bytes_, uint mode, qint64 time)
{
  QByteArray bytes = bytes_;
  const QString extension = QFileInfo(memberName).suffix().toLower();
  // Old path references are rewritten just for packages that are not solutions and whose lower
  // version bound is missing or has a major number of at most 1, and just in xml, htm and kqp
  // members.
  if (!state.isSolution && (state.supported.from.isNull() || state.supported.from.major() <= 1) &&
      (extension == QLatin1String("xml") || extension == QLatin1String("htm") || extension == QLatin1String("kqp")))
    bytes = rewriteLegacyPaths(bytes);
  const QFileInfo existing(target);
  if (existing.isDir() && !existing.isSymLink())
  {
    state.failedWrites.append(target);
    return false;
  }
  QString saved;
  if (existing.exists() || existing.isSymLink())
  {
    // Kept beside it until the installation has succeeded.
    for (int n = 0; saved.isEmpty() && n < 1000; ++n)
    {
      const QString candidate = QFileInfo(target).path() + L("/.") + QFileInfo(target).fileName() +
                                QStringLiteral(".saved-%1").arg(n);
      // lstat failing means the name is free, so an earlier saved copy is not overwritten. The
      // copy of docs/a.htm is docs/.a.htm.saved-0, or the next free number; staying in the same
      // directory lets rename work without copying.
      struct stat info;
      if (lstat(QFile::encodeName(candidate).constData(), &info) != 0 &&
          rename(QFile::encodeName(target).constData(), QFile::encodeName(candidate).constData()) == 0)
        saved = candidate;
    }
    if (saved.isEmpty())
    {
      state.failedWrites.append(target);
      return false;
    }
    // Noted before the write, so that the old file comes back even when the new one cannot be
    // created.
    state.replaced.append(qMakePair(target, saved));
  }
  const bool readOnly = (mode & 0222) == 0;
  if (!writeNew(target, bytes, readOnly, time))
  {
    state.failedWrites.append(target);
    return false;
  }
  state.written.append(target);
  // Taken from the bytes as written, after any rewriting, because pageStatus compares it with the
  // file on disk.
  state.records[memberName] = crc32(bytes.constData(), (unsigned long)bytes.size());
  return true;
}

// New files go, saved ones return, and the directories made are removed deepest first. The lists
// are emptied, so a second call does nothing, as happens when saving the description fails and the
// outer catch of installPackage undoes again.
void PackageSystem::undoInstallation(InstallState &state)
{
  for (const QString &file : state.written)
    QFile::remove(file);
  state.written.clear();
  // What the installation replaced goes back, the last replaced first.
  for (auto it = state.replaced.crbegin(); it != state.replaced.crend(); ++it)
  {
    QFile::remove(it->first);
    rename(QFile::encodeName(it->second).constData(), QFile::encodeName(it->first).constData());
  }
  state.replaced.clear();
  // rmdir refuses a directory that is not empty, so one that has received other files stays.
  for (auto it = state.madeDirectories.crbegin(); it != state.madeDirectories.crend(); ++it)
    QDir().rmdir(*it);
  state.madeDirectories.clear();
}

// Deleting the saved copies gives up the way back, so it comes after the description has been
// saved.
void PackageSystem::keepInstallation(InstallState &state)
{
  for (const auto &pair : state.replaced)
    QFile::remove(pair.second);
  state.replaced.clear();
}

// True with refused or failedWrites filled means the caller must undo and report; false means the
// user stopped it and the undo is done.
bool PackageSystem::installMembers(InstallState &state)
{
  const QList<PackageArchiveFile *> members = state.archive->files();
  state.refused = refusedMembers(members, state.directory);
  if (!state.refused.isEmpty())
    return true; // nothing is written; the caller reports them
  const int total = int(members.size());
  int number = 0;
  for (PackageArchiveFile *member : members)
  {
    ++number;
    const QString name = member->name();
    const uint32_t type = member->mode() & S_IFMT;
    if (unsafeMemberName(name) || type == S_IFLNK || (type != 0 && type != S_IFREG && type != S_IFDIR))
    {
      state.refused.append(name);
      emit progress(total, number);
      continue;
    }
    const QString target = state.directory + QLatin1Char('/') + name;
    const QString relativeDir = QFileInfo(name).path();
    if (!makeParents(state.directory, type == S_IFDIR ? name : relativeDir, state.madeDirectories) ||
        !insideDirectory(state.directory, QFileInfo(target).absolutePath()))
    {
      state.refused.append(name);
      emit progress(total, number);
      continue;
    }
    if (type == S_IFDIR)
    {
      emit progress(total, number);
      continue;
    }
    const qint64 memberTime = member->lastModified().toSecsSinceEpoch();
    const QFileInfo targetInfo(target);
    // Times decide: an equal one leaves the file, an older file is replaced, and for a newer one
    // the user is asked. With a member time of 1000, a file of 900 is replaced, one of 1000 stays,
    // and one of 1100 brings up the question unless an earlier answer covers the rest.
    const qint64 targetTime = targetInfo.exists() ? qint64(fileModificationTime(target)) : 0;
    bool write = false;
    if (name.endsWith(L("_package.xml")) || targetTime == memberTime)
      write = false;
    else if (targetTime < memberTime)
      write = true;
    else if (state.remembered == PackageSystemUserInterface::YesToAll)
      write = true;
    else if (state.remembered == PackageSystemUserInterface::NoToAll)
      write = false;
    else
    {
      const int answer = ui_->askOverwrite(target);
      if (answer == PackageSystemUserInterface::Yes || answer == PackageSystemUserInterface::YesToAll)
        write = true;
      if (answer == PackageSystemUserInterface::YesToAll || answer == PackageSystemUserInterface::NoToAll)
        state.remembered = answer;
      // An answer outside the four counts as a cancel and takes back what has been written so far.
      if (answer != PackageSystemUserInterface::Yes && answer != PackageSystemUserInterface::YesToAll &&
          answer != PackageSystemUserInterface::No && answer != PackageSystemUserInterface::NoToAll)
      {
        undoInstallation(state);
        fail(L("Package installation cancelled"), L("The package installation was cancelled."));
        return false;
      }
    }
    if (write)
    {
      const QByteArray bytes = state.archive->fileData(member);
      if (!writeMember(state, name, target, bytes, member->mode(), memberTime))
      {
        const int answer = ui_->message(3, QString::fromUtf8(tolmName()), L("Package installation error"),
                                        L("Cannot create ") + target + L(" for writing."),
                                        PackageSystemUserInterface::Ok, PackageSystemUserInterface::Cancel);
        // With Ok the remaining members are still tried, but the failed target stays in
        // failedWrites, and installPackage then undoes the whole.
        if (answer != PackageSystemUserInterface::Ok)
        {
          undoInstallation(state);
          return false;
        }
      }
    }
    else if (!name.endsWith(L("_package.xml")) && QFileInfo(target).isFile() && !QFileInfo(target).isSymLink())
    {
      // A file that was left alone still belongs to the package: its present CRC is recorded, so
      // pageStatus shows it and removePackage deletes it.
      unsigned crc = 0;
      if (fileCrc32(Path(target), crc))
        state.records[name] = crc;
    }
    emit progress(total, number);
  }
  return true;
}

// The checks and questions come first, then the members, then the description, and the registry
// last, so that a package is recorded only when its files are in place. name is a fallback on the
// way in and takes the name from the description, if there is one, on the way out.
bool PackageSystem::installPackage(const QString &path, QString &name, bool showNote)
{
  InstallState state;
  lastFailure_.clear();
  try
  {
    // The whole archive is read once before anything is written, so that
    // a truncated or corrupt file installs nothing.
    const QString damage = archiveDamage(path);
    if (!damage.isEmpty())
      throw HException(damage);
    PackageArchive archive(path);
    state.archive = &archive;
    const QString extension = QFileInfo(path).suffix();
    PackageArchiveFile *descriptionMember = archive.packageDescriptionFile();
    if (!descriptionMember)
      throw HException(path + L(" has no package description"));
    state.description.load(archive, descriptionMember);
    QDomElement package = state.description.packageElement();
    if (package.isNull())
      throw HException(path + L(": the package description has no package element"));
    state.haveDescription = true;
    // Descriptions are kept in packages below the packages directory, whatever directory the
    // member had in the archive; refreshPackageList looks for them there.
    state.descriptionPath = L("packages/") + QFileInfo(descriptionMember->name()).fileName();
    if (unsafeMemberName(state.descriptionPath))
      throw HException(L("bad package description name ") + descriptionMember->name());
    // Records shipped inside the package are not ours: only what this
    // installation writes is recorded.
    for (QDomElement f = package.firstChildElement(L("installed_file")); !f.isNull();)
    {
      // The next element is fetched before the removal, which cuts the sibling link.
      QDomElement next = f.nextSiblingElement(L("installed_file"));
      package.removeChild(f);
      f = next;
    }
    if (!state.description.name().isEmpty())
      name = state.description.name();
    else
      state.description.setName(name);
    // The name becomes one path part of the page addresses, such as docs/name, so a slash would
    // split it into two segments in packagePage.
    if (name.isEmpty() || unsafeMemberName(name) || name.contains(QLatin1Char('/')))
      throw HException(L("bad package name ") + name);
    const QString written = state.description.installationDirectory();
    state.directory = expand(written);
    if (!state.directory.isEmpty())
    {
      const QString prompt = state.description.installationDirectoryPrompt();
      if (!prompt.isEmpty())
      {
        const QString chosen = ui_->chooseDirectory(state.directory, prompt);
        if (chosen.isEmpty())
        {
          fail(L("Installation cancelled"), L("Package installation cancelled."));
          return false;
        }
        state.directory = chosen;
      }
      // Checked after the user has chosen, so it covers the chosen directory as well as the one in
      // the description.
      if (!insideDirectory(packagesDirectory_, state.directory) &&
          !ui_->approveInstallationDirectory(name, state.directory))
      {
        fail(L("Installation cancelled"),
             L("Package installation cancelled: the package wants to install into ") + state.directory +
                 L(", outside the packages directory ") + packagesDirectory_ + L("."));
        return false;
      }
      // The saved description gets the directory with its macros expanded or as chosen, so that a
      // later refresh reads back the place where the files went.
      if (state.directory != state.description.installationDirectory())
        package.setAttribute(L("installation_directory"), state.directory);
      const QString macro = state.description.installationDirectoryGlobalMacroName();
      if (!macro.isEmpty())
      {
        SystemMacros *macros = SystemMacros::instance();
        // A package may set a macro of its own but not one that the system defines or protects. A
        // refusal is shown and the installation goes on without the macro.
        const bool system = macros && (!macros->systemMacro(macro).isEmpty() || SystemMacros::isProtectedMacro(macro));
        if (!macros || system || !macros->setGlobalMacro(macro, state.directory, SystemMacros::PackageMacro))
          fail(L("Package installation error"),
               L("The package may not define the macro $(") + macro + L("): the system defines it."));
        else
        {
          // The setting holds the global macros in one text, as in A=1;B=2, so the whole list is
          // written again.
          QStringList items;
          const SystemMacros::MacroMap global = macros->globalMacros();
          for (auto it = global.constBegin(); it != global.constEnd(); ++it)
            items.append(it.key() + QLatin1Char('=') + it.value());
          if (EnvironmentSettings *settings = EnvironmentSettings::instance())
            if (EnvironmentPropertyValue *v = settings->option(L("Environment/Macros/Global Macros")))
              settings->setValue(v, items.join(QLatin1Char(';')));
        }
      }
    }
    else
      state.directory = packagesDirectory_;
    QString fileType = state.description.fileType();
    if (fileType.isEmpty())
    {
      // Without a filetype attribute the extension of the archive file decides, and it is written
      // into the description that will be saved.
      fileType = extension;
      state.description.setFileType(fileType);
    }
    state.isSolution = fileType == L("kqr");
    const QStringList pieces = state.description.supportedVersions().split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const QString tail = L("<p>We recommend that you terminate the installation as it is unlikely that the package will "
                           "function correctly.</p><p>Click <b>Cancel</b> to cancel the installation or <b>OK</b> to "
                           "continue.</p>");
    bool numeric = false;
    const int family = pieces.value(0).toInt(&numeric);
    if (numeric && family != productFamilyCode() &&
        ui_->message(3, L("Package Manager"), L("Installing incompatible package"),
                     L("<p>The package you are installing is incompatible with this release of Morvalen.</p>") + tail,
                     PackageSystemUserInterface::Ok, PackageSystemUserInterface::Cancel) != PackageSystemUserInterface::Ok)
      return false;
    if (pieces.size() > 1 && !pieces[1].isEmpty())
    {
      state.supported.parse(pieces[1]);
      if (state.supported.isIncompatible() &&
          ui_->message(3, L("Package Manager"), L("Installing incompatible package"),
                       L("<p>The package you are installing is incompatible with this release of Morvalen - version ") +
                           escapeHtml(state.supported.toString()) + L(" is required.</p>") + tail,
                       PackageSystemUserInterface::Ok,
                       PackageSystemUserInterface::Cancel) != PackageSystemUserInterface::Ok)
        return false;
    }
    if (!installMembers(state))
      return false;
    if (!state.refused.isEmpty() || !state.failedWrites.isEmpty())
    {
      // A package that cannot be installed whole is not installed: what
      // was written goes, what it replaced comes back, nothing is
      // recorded.
      undoInstallation(state);
      QString text = L("Package installation error: ");
      if (!state.refused.isEmpty())
        text += L("the package holds files that cannot be installed, so nothing was installed: ") +
                state.refused.join(L(", ")) + L(". ");
      if (!state.failedWrites.isEmpty())
        text += L("files that could not be written, so nothing was installed: ") + state.failedWrites.join(L(", ")) +
                L(".");
      fail(L("Installation failed"), text.trimmed());
      return false;
    }
    // The description cannot contain its own CRC, so 0 is recorded for it; pageStatus passes over
    // names ending in _package.xml.
    state.records[state.descriptionPath] = 0;
    // These elements are the lasting record of the installation: loadPackageList reads them back
    // into installedFiles, and removePackage deletes by them.
    for (auto it = state.records.constBegin(); it != state.records.constEnd(); ++it)
    {
      QDomElement f = state.description.document().createElement(L("installed_file"));
      f.setAttribute(L("file_name"), it.key());
      f.setAttribute(L("crc32"), PackageDescriptionFile::crcText(it.value()));
      package.appendChild(f);
    }
    const QString descriptionFile = packagesDirectory_ + QLatin1Char('/') + state.descriptionPath;
    QDir().mkpath(QFileInfo(descriptionFile).path());
    if (QFileInfo(descriptionFile).isSymLink())
      QFile::remove(descriptionFile);
    try
    {
      state.description.save(descriptionFile, true);
    }
    catch (const HException &)
    {
      // Without a saved description the next refresh would not know the package, so its files go
      // again.
      undoInstallation(state);
      throw;
    }
    // The installed record replaces what the registry held for the name.
    if (PackageSystemPackageInfo *old = find(name))
    {
      // loadPackageList inserts into the map, so files of the former version would otherwise stay
      // listed.
      old->installedFiles.clear();
      old->installationDirectory.clear();
    }
    keepInstallation(state);
    PackageSystemPackageInfo *info = loadPackageList(state.description.document(), true);
    emit packageInstalled(info);
  }
  catch (const HException &e)
  {
    undoInstallation(state);
    fail(L("Installation failed"), L("Package installation error: ") + QString::fromUtf8(e.text()));
    return false;
  }
  if (showNote)
    ui_->showNote(QStringLiteral("Installed package '%1'").arg(name));
  return true;
}

// Deletes the recorded files first and the description last, since a refresh knows the package by
// its description: when a file cannot be removed, a reduced record stays and the removal can be
// tried again. The record is looked up by name, so that the registry's own one is changed.
bool PackageSystem::removePackage(PackageSystemPackageInfo *record)
{
  if (!record)
    return false;
  PackageSystemPackageInfo *info = find(record->name);
  if (!info || info->installedVersion.isNull())
    return false;
  const QString base = info->baseDirectory();
  const QString ownDescription = L("packages/") + info->name + L("_package.xml");
  QStringList directories;
  QStringList failures;
  QMap<QString, unsigned> kept;
  const int total = int(info->installedFiles.size());
  int number = 0;
  QString descriptionFile;
  for (auto it = info->installedFiles.constBegin(); it != info->installedFiles.constEnd(); ++it)
  {
    ++number;
    const QString fileName = it.key();
    const bool isDescription = fileName.endsWith(L("_package.xml"));
    // The description lies below the packages directory even when the package itself was installed
    // elsewhere.
    const QString dir = isDescription ? packagesDirectory_ : base;
    const QString path = dir + QLatin1Char('/') + fileName;
    // Only names the installation itself can have written are removed.
    const bool trusted = !unsafeMemberName(fileName) &&
                         (!isDescription || (fileName.startsWith(L("packages/")) &&
                                             fileName.count(QLatin1Char('/')) == 1)) &&
                         insideDirectory(dir, QFileInfo(path).absolutePath()) &&
                         insideDirectory(dir, QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath().isEmpty()
                                                  ? QFileInfo(path).absolutePath()
                                                  : QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath());
    // The directory of the file is compared as written and again with its links resolved; when it
    // no longer exists there is nothing to resolve and the written path is used. A name that fails
    // is left on disk, and it is not counted as a failure.
    if (!trusted)
    {
      emit progress(total, number);
      continue;
    }
    if (isDescription)
    {
      descriptionFile = path;
      kept.insert(fileName, it.value());
      emit progress(total, number);
      continue;
    }
    const QString parent = QFileInfo(path).path();
    if (!directories.contains(parent))
      directories.append(parent);
    const QFileInfo fi(path);
    // A file that is already gone is not a failure. exists is false for a dangling link, hence the
    // second test.
    if ((fi.exists() || fi.isSymLink()) && !QFile::remove(path))
    {
      failures.append(path);
      kept.insert(fileName, it.value());
    }
    emit progress(total, number);
  }
  (void)ownDescription;
  if (!failures.isEmpty())
  {
    // What is left stays recorded, in the registry and on disk.
    info->installedFiles = kept;
    if (!descriptionFile.isEmpty())
    {
      try
      {
        // The description on disk is cut down to the names in kept; an error here is swallowed
        // because the failed removal is reported below.
        PackageDescriptionFile description;
        description.loadFile(descriptionFile);
        QDomElement package = description.packageElement();
        for (QDomElement f = package.firstChildElement(L("installed_file")); !f.isNull();)
        {
          QDomElement next = f.nextSiblingElement(L("installed_file"));
          if (!kept.contains(f.attribute(L("file_name"))))
            package.removeChild(f);
          f = next;
        }
        description.save(descriptionFile, true);
      }
      catch (const HException &)
      {
      }
    }
    fail(L("Removal failed"), L("Package removal error: these files could not be removed: ") + failures.join(L(", ")));
    return false;
  }
  // Reached when no other file failed. A description that had already vanished is no failure.
  if (!descriptionFile.isEmpty() && !QFile::remove(descriptionFile) && QFileInfo::exists(descriptionFile))
  {
    fail(L("Removal failed"), L("Package removal error: cannot remove ") + descriptionFile);
    info->installedFiles = kept;
    return false;
  }
  // The record stays in the registry without an installed version, since the package may still be
  // available for download.
  info->installedVersion.parse(QString());
  info->installedFiles.clear();
  // Emptied directories go, upwards, but never above the base directory.
  const QString stop = cleanPath(base);
  for (QString dir : directories)
  {
    dir = cleanPath(dir);
    // Hidden and system entries count, so a directory with a leftover file stays. With /opt/p as
    // base and /opt/p/a/b emptied, b goes, then a if it is empty, and the walk stops at /opt/p.
    // The break is needed because a failed rmdir would otherwise repeat forever.
    while (dir != stop && dir.startsWith(stop + QLatin1Char('/')) && QFileInfo(dir).isDir() &&
           QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty())
    {
      if (!QDir().rmdir(dir))
        break;
      dir = QFileInfo(dir).path();
    }
  }
  emit packageRemoved(info);
  return true;
}

// ---------------------------------------------------------------------------
// Package pages

bool PackageSystem::isCommandLinkAllowed(const QUrl &sourcePage, const QUrl &link)
{
  // Other schemes pass. A sw link acts from the dynamic packages pages, which also show HTML
  // written by packages; that is why such HTML goes through neutralizeCommandLinks before it is
  // stored.
  if (link.scheme() != QLatin1String("sw"))
    return true;
  return sourcePage.scheme() == QLatin1String("dynamic") && sourcePage.host() == QLatin1String("packages");
}

QString PackageSystem::statusCell(const PackageSystemPackageInfo *p) const
{
  if (p->updateAvailable())
    return L("<a href=\"sw://update-package/") + p->name + L("\">Update Available</a>");
  return p->statusText();
}

void PackageSystem::pageDocs(PackageSystemPackageInfo *p, QString &body, QString &title)
{
  title = p->displayName(true);
  if (p->isInstalled())
  {
    QString missing;
    for (PackageSystemPackageInfo *d : p->allDependencies())
      if (!d->isInstalled())
        missing += L("<li>") + d->title + L("</li>");
    if (!missing.isEmpty())
      body += L("<p><font color=\"#ff0000\"><b>Warning:</b></font> The following required packages have not been "
                "installed:<ul>") +
              missing + L("</ul></p>");
  }
  body += L("<p>") + p->description + L("</p>");
  for (auto it = p->documentationGroups.constBegin(); it != p->documentationGroups.constEnd(); ++it)
  {
    const QString heading = it.key() == L("ZZ") ? L("Other Files") : escapeHtml(it.key());
    body += L(tableHead) + L("<tr bgcolor=\"#cccccc\"><td><h3>") + heading + L("</h3></td></tr>") + it.value() +
            L(tableEnd);
  }
  body += L("<p align=\"right\"><a href=\"dynamic://packages/status/") + p->name +
          L("\">Show Package Status</a>&nbsp;</p>");
}

void PackageSystem::pageStatus(PackageSystemPackageInfo *p, QString &body, QString &title)
{
  title = p->displayName(true) + L(" - Status");
  const QString base = p->baseDirectory();
  bool modified = false;
  // The file table is built first and added later, because the version row above it needs to know
  // whether a file was modified or removed.
  QString files = L(tableHead) + L("<tr bgcolor=\"#cccccc\"><td colspan=\"3\"><h3>Installed Files</h3></td></tr>");
  for (auto it = p->installedFiles.constBegin(); it != p->installedFiles.constEnd(); ++it)
  {
    if (it.key().endsWith(L("_package.xml")))
      continue;
    const QString path = base + QLatin1Char('/') + it.key();
    QString status;
    QString crcText;
    if (QFileInfo::exists(path))
    {
      unsigned crc = 0;
      // An unreadable file gets CRC 0 and so shows as modified, unless 0 is what was recorded.
      if (!fileCrc32(Path(path), crc))
        crc = 0;
      if (crc == it.value())
        status = L("OK");
      else
      {
        status = L("<font color=\"#ff0000\">Modified</font>");
        modified = true;
      }
      // Shown with eight upper-case digits: 26 becomes 0x0000001A. The 0x is added apart so that
      // toUpper does not change it.
      crcText = L("0x") + QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0')).toUpper();
    }
    else
    {
      status = L("<font color=\"#ff0000\">Removed</font>");
      modified = true;
    }
    files += L("<tr><td><p><a href=\"") + escapeHtml(path) + L("\">") + escapeHtml(it.key()) + L("</a></p></td><td>") +
             status + L("</td><td>") + crcText + L("</td></tr>\n");
  }
  files += L(tableEnd);
  body += L(tableHead) + L("<tr bgcolor=\"#cccccc\"><td colspan=\"2\"><h3>Package Information</h3></td></tr>");
  body += L("<tr><td><p><b>Installed Version</b></p></td><td>") + versionText(p->installedVersion) +
          (modified ? L(" <font color=\"#ff0000\">(modified)</font></td></tr>\n") : L("</td></tr>\n"));
  body += L("<tr><td><p><b>Latest Version</b></p></td><td>") + versionText(p->availableVersion) + L("</td></tr>\n");
  if (!p->author.isEmpty())
    body += L("<tr><td><p><b>Author</b></p></td><td>") + p->author + L("</td></tr>\n");
  body += L("<tr><td><p><b>Installation Directory</b></p></td><td>") +
          escapeHtml(p->installationDirectory.isEmpty() ? L("$(PackagesDir)") : p->installationDirectory) +
          L("</td></tr>\n");
  body += L(tableEnd);
  body += files;
  auto packageRow = [](const PackageSystemPackageInfo *q, const QString &state) {
    return L("<tr><td><p><a href=\"dynamic://packages/docs/") + q->name + L("\">") + q->title +
           L("</a></p></td><td>") + state + L("</td></tr>\n");
  };
  if (!p->dependencies.isEmpty())
  {
    body += L(tableHead) + L("<tr bgcolor=\"#cccccc\"><td colspan=\"2\"><h3>Required Packages</h3></td></tr>");
    for (PackageSystemPackageInfo *d : p->allDependencies())
      body += packageRow(d, d->isInstalled()    ? L("Installed")
                            : !p->isInstalled() ? L("Not Installed")
                                                : L("<font color=\"#ff0000\">Not Installed</font>"));
    body += L("</table>");
  }
  if (!p->dependents.isEmpty())
  {
    body += L(tableHead) + L("<tr bgcolor=\"#cccccc\"><td colspan=\"2\"><h3>Associated Packages</h3></td></tr>");
    for (PackageSystemPackageInfo *d : p->dependents)
      body += packageRow(d, d->isInstalled() ? L("Installed") : L("Not Installed"));
    body += L("</table>");
  }
  auto versionList = [&body](const char *heading, const QList<PackageSystemPackageInfo *> &list) {
    if (list.isEmpty())
      return;
    body += L(tableHead) + L("<tr bgcolor=\"#cccccc\"><td><h3>") + L(heading) + L("</h3></td></tr>");
    for (PackageSystemPackageInfo *q : list)
      body += L("<tr><td><p><a href=\"dynamic://packages/docs/") + q->name + L("\">") + q->title + QLatin1Char(' ') +
              versionText(q->isInstalled() ? q->installedVersion : q->availableVersion) + L("</a></p></td></tr>\n");
    body += L("</table>");
  };
  versionList("Replaced By Packages", p->replacedBy);
  versionList("Replaces Packages", p->replaces);
}

// The path reads page, package, section: docs/name/history shows the release notes, docs/name/x
// the section x. A page that needs a package and names an unknown one returns with body and title
// untouched. Anything other than the known pages gives the list of installed packages.
void PackageSystem::packagePage(const QUrl &url, QString &body, QString &title)
{
  const QStringList segments = url.path().mid(url.path().startsWith(QLatin1Char('/')) ? 1 : 0)
                                   .split(QLatin1Char('/'), Qt::SkipEmptyParts);
  const QString page = segments.value(0);
  PackageSystemPackageInfo *p = segments.size() > 1 ? find(segments[1]) : nullptr;
  if (page == L("docs") || page == L("status") || page == L("preinstall"))
  {
    if (!p)
      return;
    if (page == L("docs"))
    {
      if (segments.size() == 2)
        pageDocs(p, body, title);
      else if (segments[2] == L("history"))
      {
        title = p->displayName(true) + L(" - Release Notes");
        body += p->releaseNotes;
      }
      else
      {
        title = p->displayName(true) + L(" - ") + escapeHtml(segments[2]);
        body += p->documentationSection(segments[2]);
      }
    }
    else if (page == L("status"))
    {
      if (segments.size() == 2)
        pageStatus(p, body, title);
    }
    else
    {
      title = p->displayName(true);
      // The install link works because this is one of the dynamic packages pages, from which
      // isCommandLinkAllowed lets sw links act.
      body += L("<p>This package needs to be installed</p><p>Click <a href=\"sw://install-package/") + p->name +
              L("\">Install ") + p->title + L("</a> to download and install this package.</p>");
    }
    return;
  }
  if (page == L("all"))
  {
    title = L("All Packages");
    body += L(tableHead) + L("<tr bgcolor=\"#cccccc\"><td><h3>Package</h3></td><td><h3>Installed Version</h3></td><td>"
                             "<h3>Latest Version</h3></td><td><h3>Status</h3></td></tr>");
    for (PackageSystemPackageInfo *q : byTitle_)
      body += L("<tr><td><p><a href=\"dynamic://packages/docs/") + q->name + L("\">") + q->title +
              L("</a></p></td><td><p>") + versionText(q->installedVersion) + L("</p></td><td><p>") +
              versionText(q->availableVersion) + L("</p></td><td><p>") + statusCell(q) + L("</p></td></tr>\n");
    body += L("</table>");
    return;
  }
  title = L("Installed Packages");
  if (anyInstalled(byTitle_))
  {
    body += L("<p>The following support packages have been installed.  Click on the links to get more information on "
              "each package and its contents:</p>\n");
    body += L(tableHead) +
            L("<tr bgcolor=\"#cccccc\"><td><h3>Package</h3></td><td><h3>Version</h3></td><td><h3>Status</h3></td></tr>");
    for (PackageSystemPackageInfo *q : byTitle_)
      if (q->isInstalled())
        body += L("<tr><td><p><a href=\"dynamic://packages/docs/") + q->name + L("\">") + q->title +
                L("</a></p></td><td><p>") + versionText(q->installedVersion) + L("</p></td><td><p>") + statusCell(q) +
                L("</p></td></tr>\n");
    body += L("</table>");
  }
  else
    body += L("<p><br/>No packages are currently installed.</p>");
  body += L("<h5>To install, update and remove packages:</h5><ul><li>Choose <a href=\"sw://manage-packages\">Tools > "
            "Package Manager</a>.</li></ul>");
  body += L("<p align=\"right\"><a href=\"dynamic://packages/all\">Show All Packages</a>&nbsp;</p>");
}

QList<Bookmark> PackageSystem::spotlightEntries(const QString &text) const
{
  QList<Bookmark> entries;
  if (text.isEmpty())
    return entries;
  // The list entry gets the title unescaped, whereas the pages put it into their HTML as it is.
  for (const PackageSystemPackageInfo *info : std::as_const(byName_))
    if (info->matchesWord(text))
      entries.append(spotlightEntry(QStringLiteral("Packages"), QStringLiteral("dynamic://packages/docs/") + info->name,
                                    unescapeHtml(info->title)));
  return entries;
}
