// The support report: a plain-text summary of the installation and the
// current work for a support request (version and platform, the check of
// the installed system files against the manifest, the changed environment
// options, the installed packages with their own check, the crash dumps
// and the build command lines of the active project).  Nothing is sent.

#include "TolmWindow.h"

#include "CodeEdit.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "ExportBuilder.h"
#include "FileUtilities.h"
#include "GCCDiagnosticParser.h"
#include "HostPlatform.h"
#include "Idler.h"
#include "PackageSystem.h"
#include "PackageSystemPackageInfo.h"
#include "Path.h"
#include "ProductIdentity.h"
#include "ProjectElement.h"
#include "ProjectSystem.h"
#include "PropertyClass.h"
#include "SystemMacros.h"
#include "WindowGroup.h"

#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <sys/utsname.h>

namespace {

// Pads to eight digits, so 0x1a2b becomes "00001A2B". The whole string is put in upper case, which
// is why callers add the "0x" themselves.
QString hex8(unsigned value) { return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper(); }

// "name: MODIFIED (read 0x... expected 0x...)" and the like; empty when the
// file is as expected.
QString checkFile(const QString &path, const QString &name, unsigned expected)
{
  // The tests go from missing to unreadable to modified and stop at the first that applies, so a
  // file yields at most one line. The name is only for display and may carry an indent; the path
  // is what gets opened.
  if (!QFileInfo::exists(path))
    return name + QStringLiteral(": MISSING");
  unsigned crc = 0;
  if (!fileCrc32(Path(path), crc))
    return name + QStringLiteral(": UNREADABLE");
  if (crc != expected)
    return name + QStringLiteral(": MODIFIED (read 0x") + hex8(crc) + QStringLiteral(" expected 0x") + hex8(expected) +
           QLatin1Char(')');
  return QString();
}

// The earliest creation time of the installation's main directories, found
// once per process.
QDateTime installationDate()
{
  // Set before the search, the flag keeps even a search that found no date from being repeated.
  static QDateTime date;
  static bool found = false;
  if (!found) {
    found = true;
    for (const char *dir : {"bin", "html", "html/images", "include", "lib"}) {
      const QFileInfo info(installDirectory() + QLatin1Char('/') + QLatin1String(dir));
      if (!info.exists())
        continue;
      // Some file systems record no creation time, and birthTime() is then invalid. The metadata
      // change time stands in for it.
      QDateTime made = info.birthTime();
      if (!made.isValid())
        made = info.metadataChangeTime();
      // Keeps the smallest valid time; the first valid one is taken whatever it is, because date
      // starts out invalid.
      if (made.isValid() && (!date.isValid() || made < date))
        date = made;
    }
  }
  // Still invalid if none of the directories exists, in which case the report's date line has
  // nothing after its label.
  return date;
}

// A heading and its line of hyphens.
void heading(QTextStream &out, const QString &title, int hyphens)
{
  // The length of the underline is the caller's choice and is not worked out from the title.
  out << title << '\n' << QString(hyphens, QLatin1Char('-')) << '\n';
}

} // namespace

QStringList crashDumpList()
{
  QDir dumps(EnvironmentSettings::tolmUserDir() + QStringLiteral("/dumps"));
  // QDir::Time alone puts the newest first, so Reversed makes the oldest dump the first line. A
  // missing directory gives an empty list.
  QFileInfoList files = dumps.entryInfoList({QStringLiteral("*.dmp")}, QDir::Files, QDir::Time | QDir::Reversed);
  QStringList lines;
  for (const QFileInfo &f : files) {
    const QDateTime when = f.lastModified();
    lines << when.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + when.toString(QStringLiteral("HH:mm:ss")) +
                 QStringLiteral("  ") + QString::number(f.size()) + QStringLiteral("  ") + f.fileName();
  }
  return lines;
}

// Everything is collected before the first line is written, because the summary at the top states
// results and counts that the checks further down produce. Each progress step may run the event
// loop, so pointers into the settings or the package list must not be kept across one.
void TolmWindow::writeSupportReport(QTextStream &out)
{
  // System files against the manifest.
  QString systemFiles;
  // Stays empty when the manifest cannot be used. The check loop then does nothing, and
  // systemFiles keeps the text that says why.
  QList<QDomElement> entries;
  const QString manifestPath = installDirectory() + QStringLiteral("/bin/manifest.xml");
  QFile manifest(manifestPath);
  if (!manifest.exists()) {
    systemFiles = QStringLiteral("NO MANIFEST FILE");
  } else if (!manifest.open(QIODevice::ReadOnly)) {
    systemFiles = QStringLiteral("CANNOT READ MANIFEST");
  } else {
    QDomDocument document;
    if (!document.setContent(&manifest)) {
      systemFiles = QStringLiteral("ERROR IN MANIFEST");
    } else {
      // Finds "file" elements at any depth of the document, not only directly under the root.
      const QDomNodeList files = document.elementsByTagName(QStringLiteral("file"));
      for (int i = 0; i < files.size(); ++i)
        entries << files.at(i).toElement();
    }
  }
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  // What the report needs of the packages, copied first: the progress
  // display runs the event loop, where a finished download may rebuild the
  // package list.
  struct PackageFacts
  {
    QString name;
    // The newer flag is set only for an installed package, so a package that is merely available
    // is never reported as out of date.
    bool installed, newer;
    int major, minor, revision;
    // Empty for a package that is not installed; the loop below skips such packages before using
    // it.
    QString directory;
    // Maps each installed file's path, relative to the directory, to its expected CRC-32.
    QMap<QString, unsigned> files;
  };
  QList<PackageFacts> packageList;
  if (PackageSystem *packages = packageSystem())
    for (const PackageSystemPackageInfo *p : packages->packagesByName())
      packageList.append({p->name, p->isInstalled(), p->isInstalled() && p->updateAvailable(),
                          p->installedVersion.major(), p->installedVersion.minor(), p->installedVersion.revision(),
                          p->isInstalled() ? p->baseDirectory() : QString(), p->installedFiles});
  // One step for each option, package and manifest entry: 40 options, 5 packages and 200 entries
  // make 245. The loops therefore call progress() before any test that skips an item, or the
  // display would stop short of the total.
  const int total = (settings ? int(settings->keys().size()) : 0) + int(packageList.size()) + int(entries.size());
  int step = 0;
  displayProgress(0, total, "Generating Report", nullptr);
  // Later calls pass only the step; the total and the title were given when the display was
  // opened.
  auto progress = [&] { displayProgress(++step, 0, nullptr, nullptr); };

  QStringList problems;
  for (const QDomElement &entry : std::as_const(entries)) {
    progress();
    const QString name = entry.attribute(QStringLiteral("file_name"));
    if (name.isEmpty())
      continue;
    const QString crcText = entry.attribute(QStringLiteral("crc32"));
    bool ok = false;
    const unsigned expected = crcText.toUInt(&ok, 16);
    // Empty text also fails the conversion, so it has to be tested before ok for the two messages
    // to stay distinct.
    if (crcText.isEmpty())
      problems << name + QStringLiteral(": NO CRC-32 IN MANIFEST");
    else if (!ok)
      problems << name + QStringLiteral(": INVALID CRC-32 IN MANIFEST");
    else if (const QString line = checkFile(installDirectory() + QLatin1Char('/') + name, name, expected);
             !line.isEmpty())
      problems << line;
  }
  // A text set while the manifest was being read is kept; only a manifest that was read gets OK or
  // MODIFIED.
  if (systemFiles.isEmpty())
    systemFiles = problems.isEmpty() ? QStringLiteral("OK") : QStringLiteral("MODIFIED");

  // Environment options that differ from their defaults.
  QStringList changed;
  // keys() hands back a separate list of names, so the loop does not depend on the option table
  // staying unchanged while events run.
  if (settings)
    for (const QString &key : settings->keys().keys()) {
      progress();
      // Looked up again after each progress step (the event loop ran).
      PropertyValue *value = settings->keys().value(key);
      if (!value || !value->isValid() || !value->propertyClass())
        continue;
      const PropertyClass *c = value->propertyClass();
      // Values are compared as text, in the same form in which the line below shows them.
      if (value->valueText() == c->defaultValue())
        continue;
      QString line = c->page() + QStringLiteral(" > ") + c->group() + QStringLiteral(" > ") + c->shortDescription() +
                     QStringLiteral(": ") + value->valueText();
      // An option whose default is empty gets no note, as there would be nothing to show after
      // "is".
      if (!c->defaultValue().isEmpty())
        line += QStringLiteral(" (default value is ") + c->defaultValue() + QLatin1Char(')');
      changed << line;
    }

  // Installed packages with their own check.
  QStringList packageLines;
  int installed = 0;
  // Packages that are not installed still use up a progress step, but are neither counted nor
  // listed.
  for (const PackageFacts &p : std::as_const(packageList)) {
    progress();
    if (!p.installed)
      continue;
    ++installed;
    QString line = p.name + QStringLiteral(" version ") +
                   QStringLiteral("%1.%2.%3").arg(p.major).arg(p.minor).arg(p.revision);
    if (p.newer)
      line += QStringLiteral(" (NOT LATEST VERSION)");
    // Its own directory, else $(PackagesDir), expanded.
    const QString &directory = p.directory;
    QStringList damaged;
    for (auto f = p.files.begin(); f != p.files.end(); ++f) {
      // Files whose names end this way are left out of the check, so a difference in one does not
      // mark the package as modified.
      if (f.key().endsWith(QLatin1String("_package.xml")))
        continue;
      // The two leading spaces go into the display name only, so that damaged files are indented
      // under their package's line.
      const QString problem = checkFile(directory + QLatin1Char('/') + f.key(), QStringLiteral("  ") + f.key(), f.value());
      if (!problem.isEmpty())
        damaged << problem;
    }
    packageLines << line + (damaged.isEmpty() ? QStringLiteral(": OK") : QStringLiteral(": MODIFIED"));
    // Appending a list adds its items one by one; an intact package adds none, and its OK line
    // stands alone.
    packageLines << damaged;
  }
  const QStringList dumps = crashDumpList();

  heading(out, QStringLiteral("Overview"), 8);
  out << "Version: " << majorMinorVersionString() << '.' << revisionString() << '.' << buildNumberString() << '.'
      << sourceRevisionString() << '\n';
  // The variant is the host the program runs on (its kernel and machine),
  // then the target family.
  struct utsname host;
  // If uname() fails, host is not filled in, so each later use of it depends on this flag. The
  // variant then reads "Linux unknown" followed by the platform name.
  const bool named = uname(&host) == 0;
  out << "Variant: " << (named ? host.sysname : "Linux") << ' ' << (named ? host.machine : "unknown") << ' '
      << platformName() << '\n';
  if (named)
    out << "Operating System: " << host.sysname << ' ' << host.release << ' ' << host.machine << '\n';
  else
    out << "Operating System: unknown\n";
  out << "System Files: " << systemFiles << '\n';
  out << "Environment Options: " << (changed.isEmpty() ? "OK" : "MODIFIED") << '\n';
  out << "Installed Packages: " << installed << '\n';
  out << "Dump Files: " << dumps.size() << '\n';
  ProjectSystem *ps = ProjectSystem::instance();
  ProjectElement *solution = ps ? ps->solution() : nullptr;
  // Looked up only when a solution is loaded, so a project here implies that ps and solution are
  // set as well.
  ProjectElement *project = solution ? activeProject() : nullptr;
  if (!solution) {
    out << "Current Solution: NO SOLUTION LOADED\n";
  } else {
    out << "Current Solution: " << solution->path.toString() << '\n';
    if (project) {
      out << "Active Project: " << ProjectSystem::attribute(project, QStringLiteral("Name")) << '\n';
      const QString target = ps->propertyValue(project, QStringLiteral("Target"), QStringLiteral("Common"));
      if (!target.isEmpty())
        out << "Target Processor: " << target << '\n';
    } else {
      out << "Active Project: NO ACTIVE PROJECT SELECTED\n";
    }
    out << "Active Build Configuration: " << buildConfiguration() << '\n';
  }
  out << "Installation Date: " << installationDate().toString(Qt::TextDate) << '\n';
  out << "Current Date: " << QDateTime::currentDateTime().toString(Qt::TextDate) << '\n';
  out << '\n';
  // An empty list writes nothing, not even a heading, so a section appears only when it has
  // something to tell. Each section ends with a blank line.
  auto section = [&out](const char *title, int hyphens, const QStringList &lines) {
    if (lines.isEmpty())
      return;
    heading(out, QString::fromLatin1(title), hyphens);
    out << lines.join(QLatin1Char('\n')) << '\n' << '\n';
  };
  section("Modified System Files", 25, problems);
  section("Modified Environment Options", 29, changed);
  section("Installed Packages", 18, packageLines);
  section("Dump Files", 10, dumps);

  if (solution && project) {
    // What a build of the active project would run, recorded, not run.
    heading(out, QStringLiteral("Build Command Lines"), 19);
    // The builder, the idler and the slot array are locals that runProjectBuild() works on, so
    // they must live until it returns and the lines have been copied out. The array has one slot,
    // matching the count of 1 passed with it.
    ExportBuilder builder(new GCCDiagnosticParser);
    builder.installationDirectory = installDirectory();
    Idler idler;
    Builder *jobSlots[1] = {&builder};
    bool disableUnity = false;
    // An option left blank counts as not set, so unity builds stay enabled unless the value is
    // there and true.
    if (settings)
      if (EnvironmentPropertyValue *v = settings->option(QStringLiteral("Environment/Build/Disable Unity Build")))
        disableUnity = !v->valueText().isEmpty() && v->toBool();
    // The two values differ by 1024, which is added when unity builds are disabled. The same
    // number goes to the builder and to runProjectBuild(), and the two should stay equal.
    const int flags = disableUnity ? 1034 : 10;
    builder.buildFlags = flags;
    runProjectBuild(project, buildConfiguration(), 1, jobSlots, &idler, flags, true, false);
    for (const QString &line : std::as_const(builder.lines))
      out << line << '\n';
    out << '\n';
  }
  // With nothing to check the operation is still open: end it.
  if (total < 1)
    displayProgress(-1, 0, nullptr, nullptr);
}

void TolmWindow::helpSupportReportClicked()
{
  // The stream is confined to an inner block because QTextStream buffers its output: its
  // destructor flushes the rest into text, which must be complete before the document is shown.
  QString text;
  {
    QTextStream out(&text);
    writeSupportReport(out);
  }
  showNewTextDocument(QStringLiteral("Report%1.txt"), text);
}

// The format needs a %1 for the number. The counter is shared by every caller and never goes back,
// so closing Report1.txt does not free its number and the next report is Report2.txt.
QWidget *TolmWindow::showNewTextDocument(const QString &nameFormat, const QString &text)
{
  // An unsaved document in the editing area.
  static int untitled = 0;
  auto *edit = new CodeEdit(this);
  edit->setObjectName(nameFormat.arg(++untitled));
  edit->setWindowTitle(edit->objectName());
  edit->setText(text);
  // With a dock site the editor becomes a tab there and is brought to the front. Without one it
  // needs the Qt::Window flag, since a plain child widget would be drawn inside the main window
  // instead of standing on its own.
  if (WindowGroup *group = dockSite(QStringLiteral("DockEditLeft"))) {
    group->addWindow(edit, 0);
    group->showWidget(edit, true);
  } else {
    edit->setWindowFlag(Qt::Window);
    edit->show();
  }
  return edit;
}
