/*
 * Carries out three kinds of installation step: storing values in QSettings, editing one element
 * of a separated variable, and starting a program. The work happens in doInstall, doUninstall and
 * doCheckInstalled, as far as an item has them, and macros are expanded at the time of use rather
 * than in the constructors. The variable item reads the current text, changes it with addElement
 * or removeElement and writes it back. Programs are started through one starter function shared by
 * the whole process, which has to be set before the first item runs.
 */
#include "InstallSettingItems.h"

#include "InstallContext.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSettings>

InstallSettingKeyConfigurationItem::InstallSettingKeyConfigurationItem(const QString &keyPath,
                                                                       InstallConfigurationItem *parent,
                                                                       const QString &name,
                                                                       const QString &description, int level,
                                                                       bool shown)
    : InstallConfigurationItem(parent, name, description, level, shown, -1), keyPath_(keyPath)
{
}

// Brings a path to the form QSettings uses for its groups: "Software\Product" becomes
// "/Software/Product". A leading slash already there is not doubled.
QString InstallSettingKeyConfigurationItem::settingsKeyPath(const QString &text)
{
  QString key = text;
  key.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (!key.startsWith(QLatin1Char('/')))
    key.prepend(QLatin1Char('/'));
  return key;
}

QString InstallSettingKeyConfigurationItem::settingsKey(const QString &name) const
{
  // Joined first and expanded afterwards, so macros work in the name as well as in the path. The
  // slashes are converted last and thus also in expanded text.
  return settingsKeyPath(expandInstallMacros(keyPath_ + QLatin1Char('/') + name));
}

// Removal and the installed check go through names_ only; a value stored under another name would
// be left behind, so such a name is refused on reading and writing.
void InstallSettingKeyConfigurationItem::checkRegistered(const QString &name) const
{
  if (!names_.contains(name))
    throw InstallException(QStringLiteral("Unregistered key: ") + name);
}

void InstallSettingKeyConfigurationItem::writeSettingValue(const QString &name, const QString &value)
{
  checkRegistered(name);
  QSettings settings;
  // The expanded text is stored, so later readers do not depend on the macros still having the
  // same values.
  settings.setValue(settingsKey(name), expandInstallMacros(value));
}

QString InstallSettingKeyConfigurationItem::readSettingValue(const QString &name, const QString &defaultValue)
{
  checkRegistered(name);
  QSettings settings;
  // Run as root, values come only from a settings file no other user could
  // have written: they name folders that root then deletes from.
  if (!isTrustedInstallRecord(settings.fileName()))
    return expandInstallMacros(defaultValue);
  // The default is expanded here, while a stored value is returned as it is, having been expanded
  // when written.
  return settings.value(settingsKey(name), expandInstallMacros(defaultValue)).toString();
}

void InstallSettingKeyConfigurationItem::doUninstall()
{
  QSettings settings;
  // Removing a key that does not exist has no effect, so a partly installed item can be removed
  // too. QSettings also drops keys below the removed one.
  for (const QString &name : names_)
    settings.remove(settingsKey(name));
}

void InstallSettingKeyConfigurationItem::doCheckInstalled()
{
  QSettings settings;
  int present = 0;
  for (const QString &name : names_)
    if (settings.contains(settingsKey(name)))
      ++present;
  // With three names, three present means full, one or two partial and none not installed. This
  // comparison comes first, so an item without names counts as fully installed.
  if (present == names_.size())
    setInstalled(fullyInstalled);
  else if (present > 0)
    setInstalled(partiallyInstalled);
  else
    setInstalled(notInstalled);
}

InstallEnvironmentConfigurationItem::InstallEnvironmentConfigurationItem(
    int scope, int operation, QChar separator, const QString &variable, const QString &value,
    InstallConfigurationItem *parent, const QString &name, const QString &description, int level, bool shown,
    int hostMask)
    : InstallConfigurationItem(parent, name, description, level, shown, hostMask), scope_(scope),
      operation_(operation), separator_(separator), variable_(variable), value_(value)
{
}

QString InstallEnvironmentConfigurationItem::addElement(const QString &current, int operation, QChar separator,
                                                        const QString &element)
{
  // An empty value gets no separator, which would leave an empty element: prepending "/a" to ""
  // gives "/a", to "/b" it gives "/a:/b" with a colon as separator.
  const QString joint = current.isEmpty() ? QString() : QString(separator);
  switch (operation) {
  case Prepend:
    return element + joint + current;
  case Append:
    return current + joint + element;
  case Replace:
    return element;
  default:
    return current;
  }
}

// Takes out one whole element and leaves the text unchanged if it is not found; doCheckInstalled
// relies on that to tell whether it is there.
QString InstallEnvironmentConfigurationItem::removeElement(const QString &current, QChar separator,
                                                           const QString &element)
{
  const QString sep(separator);
  // The separators on both sides keep "/a" from matching within "/ab". One of them is put back, so
  // "x:/a:y" becomes "x:y".
  const QString middle = sep + element + sep;
  const int inside = current.indexOf(middle);
  if (inside >= 0)
    return current.left(inside) + sep + current.mid(inside + middle.size());
  // An element at the start, at the end or standing alone lacks a separator on one or both sides,
  // so the search above misses it and each case is handled separately.
  if (current.startsWith(element + sep))
    return current.mid(element.size() + 1);
  if (current.endsWith(sep + element))
    return current.left(current.size() - element.size() - 1);
  if (current == element)
    return QString();
  return current;
}

void InstallEnvironmentConfigurationItem::doInstall()
{
  writeValue(addElement(readValue(), operation_, separator_, expandInstallMacros(value_)));
}

void InstallEnvironmentConfigurationItem::doUninstall()
{
  // The macros must expand to the same text as at installation, or the element is not found. After
  // Replace the earlier value does not return; only the element is taken out.
  writeValue(removeElement(readValue(), separator_, expandInstallMacros(value_)));
}

void InstallEnvironmentConfigurationItem::doCheckInstalled()
{
  try {
    const QString current = readValue();
    // A trial removal serves as the test: if it changes the text, the element is present. Nothing
    // is written back.
    setInstalled(removeElement(current, separator_, expandInstallMacros(value_)) != current ? fullyInstalled
                                                                                             : notInstalled);
  } catch (...) {
    // A value that cannot be read counts as not installed, so the check itself does not fail.
    setInstalled(notInstalled);
  }
}

namespace
{
InstallProgramStarter &programStarter()
{
  // Created at the first call, so it is usable whatever order the program's static objects are set
  // up in.
  static InstallProgramStarter starter;
  return starter;
}
}

void setInstallProgramStarter(InstallProgramStarter starter) { programStarter() = std::move(starter); }

InstallExecutableConfigurationItem::InstallExecutableConfigurationItem(
    const QString &installProgram, const QString &installArguments, const QString &removalProgram,
    const QString &removalArguments, bool wait, InstallConfigurationItem *parent, const QString &name,
    const QString &description, int level, bool shown, int hostMask)
    : InstallConfigurationItem(parent, name, description, level, shown, hostMask), installProgram_(installProgram),
      installArguments_(installArguments), removalProgram_(removalProgram), removalArguments_(removalArguments),
      wait_(wait)
{
}

void InstallExecutableConfigurationItem::start(const QString &program, const QString &arguments)
{
  // An empty program means that this direction, installation or removal, has nothing to start.
  if (program.isEmpty())
    return;
  // A missing program is asked for (or named in the error) before anything
  // starts.
  const QString path = locateSourceFile(program);
  // Split as written, then expanded word by word: a macro's value with a
  // blank (a destination folder) stays one argument.
  QStringList words = QProcess::splitCommand(arguments);
  for (QString &word : words)
    word = expandInstallMacros(word);
  // With no starter set nothing is run and the step counts as successful.
  const bool started = programStarter() ? programStarter()(path, words, wait_) : true;
  if (!started)
    throw InstallException(QStringLiteral("Cannot start ") + path);
}

void InstallExecutableConfigurationItem::doInstall() { start(installProgram_, installArguments_); }

void InstallExecutableConfigurationItem::doUninstall() { start(removalProgram_, removalArguments_); }
