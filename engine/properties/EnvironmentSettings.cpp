/*
 * Holds the environment options of the running program: it builds them from a definition table,
 * files them by page and key, and keeps their texts in two stores, one for the root scope and one
 * for the version scope. Constructing the object loads both stores and starts periodic saving;
 * defineSettings then creates the options, so the name sources, the option hook and the root
 * directory must be set beforehand. A read goes from an option's cache to the store of its scope
 * and falls back to the class default. A write changes the store, drops the cache and then tells
 * the listeners. The instance pointer, the directory text, the read observer and the hooks are
 * shared by the whole process.
 */
#include "EnvironmentSettings.h"

#include "EnvironmentOptionDefinitions.h"
#include "EnvironmentPropertyValue.h"
#include "HostPlatform.h"
#include "ProductIdentity.h"
#include "PropertyClass.h"
#include "SystemMacros.h"

#include <QTimer>

#include <algorithm>

namespace {

// The first object constructed takes this place and gives it up in its destructor; objects made
// while it is taken are not reachable through instance().
EnvironmentSettings *settingsInstance = nullptr;
// Empty means not resolved yet; rootUserDirectory() fills it on first use.
QString rootUserDirectoryText;
EnvironmentSettings::ReadObserver readObserver;
EnvironmentSettings::NameListSource textCodecNamesSource = nullptr;
EnvironmentSettings::NameListSource formattingStyleNamesSource = nullptr;
EnvironmentSettings::OptionHook sourceControlOptionHook = nullptr;

// EnvironmentPropertyValue compares a page with this same text to keep an option off the pages, so
// both spellings must agree.
const QString internalPage = QStringLiteral("(Internal)");

// A settings file of the environment.  A plain store writes its unsaved
// changes when destroyed; this one doesn't while saving is disabled, so a
// process run with saving off never touches the files.
class EnvironmentStore : public Settings
{
public:
  // Keeps a pointer to the flag, not a copy, so that the destructor sees the setting in force at
  // that moment. The flag must therefore outlive the store.
  explicit EnvironmentStore(const bool *saveEnabled) : saveEnabled_(saveEnabled) {}
  ~EnvironmentStore() override
  {
    // Taking the path away keeps the file as it is.
    if (!*saveEnabled_)
      path = Path();
  }

private:
  const bool *saveEnabled_;
};

class TimerScheduler : public EnvironmentSettings::SaveScheduler
{
public:
  // The timer is borrowed: the settings object is its parent and deletes it.
  explicit TimerScheduler(QTimer *timer) : timer_(timer) {}
  void start(int intervalMilliseconds, std::function<void()> tick) override
  {
    // With the timer as context object the connection ends when the timer does. Call start once
    // per timer, since a second call would add a second connection and run both ticks.
    QObject::connect(timer_, &QTimer::timeout, timer_, std::move(tick));
    timer_->setSingleShot(false);
    timer_->start(intervalMilliseconds);
  }

private:
  QTimer *timer_;
};

QString userDirectoryForMacros()
{
  return EnvironmentSettings::tolmUserDir();
}

// Returns false and leaves items untouched when there is no settings object or it has no global
// macros. The instance is looked up on each call, so the function stays valid after the settings
// object is gone.
bool globalMacroListForMacros(QStringList &items)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  EnvironmentPropertyValue *macros = settings ? settings->globalMacros() : nullptr;
  if (!macros)
    return false;
  items = macros->stringListValue();
  return true;
}

QStringList fromUtf8List(const char *const *items, int count)
{
  QStringList list;
  list.reserve(count);
  for (int i = 0; i < count; ++i)
    list << QString::fromUtf8(items[i]);
  return list;
}

// Null becomes a null QString, which lets the definition table leave out texts an option doesn't
// have.
QString text(const char *utf8)
{
  return utf8 ? QString::fromUtf8(utf8) : QString();
}

// Works out the choices of an enumeration, from a list made at run time or from the table. A table
// text "A;B" gives the two choices A and B; a null one gives an empty list.
QStringList choicesOf(const EnvironmentOptionDefinition &definition)
{
  switch (definition.choiceSource) {
  case EnvironmentOptionDefinition::TextCodecNames:
    if (textCodecNamesSource)
      return textCodecNamesSource();
    // Without the editor's list: the encodings every build can read.
    return QStringList{QStringLiteral("Default"), QStringLiteral("UTF-8"), QStringLiteral("UTF-16"),
                       QStringLiteral("UTF-16BE"), QStringLiteral("UTF-16LE"),
                       QStringLiteral("UTF-32"), QStringLiteral("UTF-32BE"),
                       QStringLiteral("UTF-32LE"), QStringLiteral("ISO-8859-1")};
  case EnvironmentOptionDefinition::FormattingStyleNames:
    if (formattingStyleNamesSource)
      return formattingStyleNamesSource();
    // Without a source the default is the sole choice, so the default is still one of the choices.
    return QStringList{text(definition.defaultValue)};
  case EnvironmentOptionDefinition::BookmarkColours: {
    int count = 0;
    const char *const *colours = environmentBookmarkColours(count);
    return fromUtf8List(colours, count);
  }
  default:
    return definition.choices ? text(definition.choices).split(QLatin1Char(';')) : QStringList();
  }
}

// The text of a mouse-action key between its prefix and " Action".
QString gestureOfKey(const QString &key)
{
  static const QString prefix = QStringLiteral("Environment/Project Explorer/");
  static const QString suffix = QStringLiteral(" Action");
  // For "Environment/Project Explorer/Left Click Action" the prefix has 29 characters and the
  // suffix 7, so the 46 characters leave 10 from position 29: "Left Click". The key isn't checked,
  // so pass only keys of this form.
  return key.mid(prefix.size(), key.size() - prefix.size() - suffix.size());
}

// The table is searched from the front and the first match wins; a gesture it lacks gets
// "Default".
QString mouseDefaultAction(const QString &gesture)
{
  int count = 0;
  const EnvironmentMouseGesture *gestures = environmentMouseGestures(count);
  for (int i = 0; i < count; ++i)
    if (gesture == QLatin1String(gestures[i].gesture))
      return QString::fromUtf8(gestures[i].defaultAction);
  return QStringLiteral("Default");
}

} // namespace

EnvironmentSettings::SaveScheduler::~SaveScheduler() = default;

// Takes ownership of a scheduler passed in; without one it makes a timer and a scheduler around
// it. The options don't exist until defineSettings is called.
EnvironmentSettings::EnvironmentSettings(SaveScheduler *scheduler)
  : rootStore_(new EnvironmentStore(&saveEnabled_)),
    versionStore_(new EnvironmentStore(&saveEnabled_))
{
  setObjectName(QStringLiteral("EnvironmentSettings"));
  if (!settingsInstance)
    settingsInstance = this;
  setTolmMacroSources(&userDirectoryForMacros, &globalMacroListForMacros);

  // A missing or unreadable file leaves its store empty; the first save
  // makes it.
  rootStore_->load(Path(rootUserDirectory() + QStringLiteral("/settings.xml")));
  versionStore_->load(Path(tolmUserDir() + QStringLiteral("/settings.xml")));

  if (scheduler) {
    scheduler_.reset(scheduler);
  } else {
    saveTimer_ = new QTimer(this);
    saveTimer_->setObjectName(QStringLiteral("environment-settings-save-timer"));
    scheduler_.reset(new TimerScheduler(saveTimer_));
  }
  // The tick captures this object, which is why the destructor drops the scheduler before anything
  // the tick uses.
  scheduler_->start(saveIntervalMilliseconds, [this] { saveSettings(); });
}

EnvironmentSettings::~EnvironmentSettings()
{
  if (settingsInstance == this)
    settingsInstance = nullptr;
  // The built-in scheduler doesn't own its timer, so dropping it doesn't stop the ticks; the timer
  // is stopped separately. saveTimer_ is null when the caller supplied the scheduler.
  scheduler_.reset();
  if (saveTimer_)
    saveTimer_->stop();
  for (PropertyValueList *list : std::as_const(pages_)) {
    list->clear(); // the lists never own environment values
    delete list;
  }
  pages_.clear();
  keys_.clear();
  // The stores go while the saving flag they look at still lives.
  versionStore_.reset();
  rootStore_.reset();
  // The values go before definedClasses_, because each value points to its class and the class
  // must still be there while the value is destroyed.
  qDeleteAll(defined_);
  defined_.clear();
  definedByKey_.clear();
  definedClasses_.clear();
}

EnvironmentSettings *EnvironmentSettings::instance()
{
  return settingsInstance;
}

// Takes ownership of the class and creates its value. The value's constructor registers itself
// under the class's page, so only the lookup by key is added here; that lookup also finds internal
// options, which no page lists.
EnvironmentPropertyValue *EnvironmentSettings::defineOption(PropertyClass *propertyClass, int scope)
{
  definedClasses_.emplace_back(propertyClass);
  auto *value = new EnvironmentPropertyValue(propertyClass, scope, this);
  defined_.append(value);
  definedByKey_.insert(propertyClass->name(), value);
  return value;
}

// Turns each table row into a class and a value. A second call warns and changes nothing, so
// existing pointers to options stay valid.
void EnvironmentSettings::defineSettings()
{
  if (!defined_.isEmpty()) {
    qWarning("EnvironmentSettings::defineSettings: the options are already defined");
    return;
  }
  const QString ideName = QString::fromUtf8(tolmNameShort());
  QString proxyHost;
  int proxyPort = 0;
  systemHttpProxy(proxyHost, proxyPort);

  int count = 0;
  const EnvironmentOptionDefinition *definitions = environmentOptionDefinitions(count);
  for (int i = 0; i < count; ++i) {
    const EnvironmentOptionDefinition &d = definitions[i];
    const QString key = QString::fromUtf8(d.key);
    QString longText = text(d.longDescription);
    // The description carries a place marker such as %1, which is filled with the short name.
    if (d.flags & EnvironmentOptionDefinition::NamesIde)
      longText = longText.arg(ideName);
    QString defaultText = text(d.defaultValue);
    // The flags are applied after the table's default is read, so a computed default replaces the
    // one in the row. This one ends in a slash, as in "<documents>/<product> Projects/".
    if (d.flags & EnvironmentOptionDefinition::SolutionDirectoryDefault)
      defaultText = documentsDirectory() + QLatin1Char('/') + QString::fromUtf8(productNameShort()) +
                    QStringLiteral(" Projects/");
    if (d.flags & EnvironmentOptionDefinition::ProxyHostDefault)
      defaultText = proxyHost;
    if (d.flags & EnvironmentOptionDefinition::ProxyPortDefault)
      defaultText = QString::number(proxyPort);

    // explicitPage stays empty for kinds whose class is given its page here; those values register
    // themselves when constructed.
    PropertyClass *c = nullptr;
    QString explicitPage;
    switch (d.kind) {
    case EnvironmentOptionDefinition::HiddenOption:
      // An enumeration needs its choices even when hidden, so it uses the constructor that takes a
      // list.
      if (d.type == PropertyClass::Enumeration)
        c = new PropertyClass(key, d.type, choicesOf(d), internalPage, internalPage, internalPage,
                              longText, defaultText);
      else
        c = new PropertyClass(key, d.type, internalPage, internalPage, internalPage, longText,
                              defaultText);
      break;
    case EnvironmentOptionDefinition::DescribedOption:
      c = new PropertyClass(key, d.type, text(d.page), text(d.group), text(d.shortDescription),
                            longText, defaultText);
      break;
    // The default passes through toInt, so a missing or non-numeric text becomes 0.
    case EnvironmentOptionDefinition::DescribedInteger:
      c = new PropertyClass(key, d.type, d.minimum, d.maximum, text(d.page), text(d.group),
                            text(d.shortDescription), longText, defaultText.toInt());
      break;
    // Exactly "Yes" means true; any other text, "yes" included, means false.
    case EnvironmentOptionDefinition::DescribedBoolean:
      c = new PropertyClass(key, text(d.page), text(d.group), text(d.shortDescription), longText,
                            defaultText == QLatin1String("Yes"));
      break;
    case EnvironmentOptionDefinition::DescribedEnumeration:
      c = new PropertyClass(key, d.type, choicesOf(d), text(d.page), text(d.group),
                            text(d.shortDescription), longText, defaultText);
      break;
    // The class gets just its key and type here, and the table's page is kept aside so the value
    // is registered under it further down.
    case EnvironmentOptionDefinition::GuiOption:
      c = new PropertyClass(key, d.type);
      explicitPage = text(d.page);
      break;
    case EnvironmentOptionDefinition::GuiRangeOption:
      c = new PropertyClass(key, d.type, d.minimum, d.maximum, 0);
      explicitPage = text(d.page);
      break;
    case EnvironmentOptionDefinition::MouseActionOption: {
      const QString gesture = gestureOfKey(key);
      int actionCount = 0;
      const char *const *actions = environmentMouseActions(actionCount);
      c = new PropertyClass(key, PropertyClass::Enumeration, fromUtf8List(actions, actionCount),
                            QStringLiteral("Text Editor"), QStringLiteral("Mouse Options"),
                            gesture + QStringLiteral(" Action"),
                            QStringLiteral("The action the editor performs on ") + gesture,
                            mouseDefaultAction(gesture));
      explicitPage = QStringLiteral("Text Editor");
      break;
    }
    default:
      qWarning("EnvironmentSettings::defineSettings: unknown kind of option %s", d.key);
      // Leaves the switch and goes on with the next row, so c is never null below.
      continue;
    }
    // What the hook sets itself overrides the GUI description.
    if (d.suffix)
      c->setSuffix(text(d.suffix));
    if (d.specialValue)
      c->setSpecialValue(text(d.specialValue));
    // Without a default in the row the class keeps the one it already has. The proxy host is the
    // exception: its default comes from the system and applies even when the row's text is null.
    if ((d.kind == EnvironmentOptionDefinition::GuiOption ||
         d.kind == EnvironmentOptionDefinition::GuiRangeOption) &&
        (d.defaultValue || (d.flags & EnvironmentOptionDefinition::ProxyHostDefault)))
      c->setDefaultValue(defaultText);

    // Suffix, special value and default are set before the value exists. Registering under
    // explicitPage as well is harmless if the value is already on that page, because the list
    // takes it once.
    EnvironmentPropertyValue *value = defineOption(c, d.scope);
    if (!explicitPage.isEmpty())
      addPropertyValue(explicitPage, value);
  }

  // Runs last so that the hook can look up the options of the table.
  if (sourceControlOptionHook)
    sourceControlOptionHook(*this);
}

// Runs on each scheduler tick. With saving disabled it does nothing and still returns true.
bool EnvironmentSettings::saveSettings()
{
  if (!saveEnabled_)
    return true;
  // When synchronise returns true the cached texts are dropped, so the next reads go back to the
  // stores.
  if (versionStore_->synchronise())
    invalidateCachedValues();
  rootStore_->synchronise();
  return true;
}

// Returns the number to pass to disconnectSettingChanged. Numbers come from a rising counter and
// are not reused after a disconnect.
int EnvironmentSettings::connectSettingChanged(SettingChangedHandler handler)
{
  int connection = nextConnection_++;
  changedHandlers_.emplace_back(connection, std::move(handler));
  return connection;
}

void EnvironmentSettings::disconnectSettingChanged(int connection)
{
  changedHandlers_.erase(std::remove_if(changedHandlers_.begin(), changedHandlers_.end(),
                                        [connection](const auto &h) { return h.first == connection; }),
                         changedHandlers_.end());
}

// Handlers run in the order they were connected. Because a copy is walked, one disconnected during
// the walk is still called this time, and one connected during it waits for the next change.
void EnvironmentSettings::notifySettingChanged(const QString &key)
{
  // A handler may connect or disconnect others: walk a copy.
  const auto handlers = changedHandlers_;
  for (const auto &handler : handlers)
    handler.second(key);
}

// A value may stand on several pages. For a key added twice, findPropertyValue answers with the
// value added last.
void EnvironmentSettings::addPropertyValue(const QString &page, PropertyValue *value)
{
  if (!value || !value->propertyClass()) {
    qWarning("EnvironmentSettings::addPropertyValue: a value without a definition");
    return;
  }
  // A reference into the map, so that a list created for a new page is stored there too.
  PropertyValueList *&list = pages_[page];
  if (!list)
    list = new PropertyValueList;
  list->appendUnique(value);
  keys_.insert(value->propertyClass()->name(), value);
}

// Null both for an unknown key and for a registered value that is not an environment value.
EnvironmentPropertyValue *EnvironmentSettings::findPropertyValue(const QString &key) const
{
  return dynamic_cast<EnvironmentPropertyValue *>(keys_.value(key));
}

Settings *EnvironmentSettings::settingsFile(int scope) const
{
  switch (scope) {
  case EnvironmentPropertyValue::RootScope: return rootStore_.get();
  case EnvironmentPropertyValue::VersionScope: return versionStore_.get();
  default: return nullptr;
  }
}

// Goes straight to the store, past the value's cache, and reports the read.
// EnvironmentPropertyValue::cachedValue takes the observer away around this call so that filling
// its cache isn't counted.
QString EnvironmentSettings::value(const EnvironmentPropertyValue *value) const
{
  const PropertyClass *c = value ? value->propertyClass() : nullptr;
  if (!c)
    return QString();
  noteRead(c->name());
  Settings *store = settingsFile(value->scope());
  return store ? store->value(c->name(), c->defaultValue()) : c->defaultValue();
}

// The store is written first, then the cache dropped, then listeners told, so a handler that reads
// the option gets the new text. With a default of "Yes", setting "Yes" removes the entry while
// "No" is stored.
void EnvironmentSettings::setValue(EnvironmentPropertyValue *value, const QString &text)
{
  const PropertyClass *c = value ? value->propertyClass() : nullptr;
  if (!c)
    return;
  if (Settings *store = settingsFile(value->scope())) {
    // A text equal to the default is not stored, so that a later change of
    // the default reaches everyone who never changed the option.
    if (text == c->defaultValue())
      store->remove(c->name());
    else
      store->setValue(c->name(), text);
  }
  // A text read before is not the value any more.
  value->invalidateCache();
  notifySettingChanged(c->name());
}

// Touches the store alone: the cache stays as it is and no listener is told. Use resetValue when
// the option must read its default again.
void EnvironmentSettings::removeValue(EnvironmentPropertyValue *value)
{
  const PropertyClass *c = value ? value->propertyClass() : nullptr;
  if (!c)
    return;
  if (Settings *store = settingsFile(value->scope()))
    store->remove(c->name());
}

// The next read finds no entry and yields the default. Listeners are not notified.
void EnvironmentSettings::resetValue(EnvironmentPropertyValue *value)
{
  if (!value)
    return;
  value->invalidateCache();
  removeValue(value);
}

// Writes by key, for keys without a definition too. Listeners of the settings object are told, but
// not the handlers connected to the value itself.
void EnvironmentSettings::setSetting(const QString &key, const QString &text)
{
  // A defined option goes to the file of its scope (a root-scope option
  // is kept for every version), any other key to this version's file.
  Settings *store = versionStore_.get();
  if (EnvironmentPropertyValue *defined = option(key))
    if (Settings *own = settingsFile(defined->scope()))
      store = own;
  store->setValue(key, text);
  // An option read before reads the new text, and so do its listeners.
  if (EnvironmentPropertyValue *defined = option(key))
    defined->invalidateCache();
  if (EnvironmentPropertyValue *registered = findPropertyValue(key))
    registered->invalidateCache();
  notifySettingChanged(key);
}

// Accepts exactly one "=": "Some/Key=No" stores "No" and "Some/Key=" stores an empty text, while
// "a=b=c" splits into three pieces and is refused with false.
bool EnvironmentSettings::applySetSettingArgument(const QString &argument)
{
  const QStringList pieces = argument.split(QLatin1Char('='));
  if (pieces.size() != 2)
    return false;
  setSetting(pieces[0], pieces[1]);
  return true;
}

// Applies to both scopes. The caches must go as well, or options already read would keep the
// removed texts; listeners are not told.
void EnvironmentSettings::removeSettings(const QString &pattern)
{
  versionStore_->removeMatching(pattern);
  rootStore_->removeMatching(pattern);
  invalidateCachedValues();
}

// Empties both stores, including keys that are no defined option, such as the email address.
void EnvironmentSettings::restoreDefaults()
{
  versionStore_->clear();
  rootStore_->clear();
  invalidateCachedValues();
}

void EnvironmentSettings::invalidateCachedValues()
{
  for (PropertyValue *value : std::as_const(keys_))
    if (auto *environmentValue = dynamic_cast<EnvironmentPropertyValue *>(value))
      environmentValue->invalidateCache();
  // The options that no key reaches ("(Internal)") read again as well.
  for (EnvironmentPropertyValue *value : std::as_const(defined_))
    value->invalidateCache();
}

// Kept directly in the root store and not as an option, so it has no cache and no read is
// reported.
QString EnvironmentSettings::emailAddress() const
{
  return rootStore_->value(QStringLiteral("/Email Address"));
}

void EnvironmentSettings::setEmailAddress(const QString &address)
{
  rootStore_->setValue(QStringLiteral("/Email Address"), address);
}

// Finds options made by defineOption, internal ones included, whereas findPropertyValue finds
// those registered under a page.
EnvironmentPropertyValue *EnvironmentSettings::option(const QString &key) const
{
  return definedByKey_.value(key);
}

// Hands back the previous observer so that a caller can switch observing off for a while and then
// restore it, as cachedValue does.
EnvironmentSettings::ReadObserver EnvironmentSettings::setReadObserver(ReadObserver observer)
{
  ReadObserver previous = std::move(readObserver);
  readObserver = std::move(observer);
  return previous;
}

void EnvironmentSettings::noteRead(const QString &key)
{
  if (readObserver)
    readObserver(key);
}

// A directory set by the program wins, then the environment variable, then the dot directory in
// the home directory. The result is kept, so a later change of the variable has no effect; a
// variable set to an empty text counts as unset.
QString EnvironmentSettings::rootUserDirectory()
{
  if (rootUserDirectoryText.isEmpty()) {
    const QString fromEnvironment = qEnvironmentVariable("MORVALEN_ROOT_USER_DIR");
    rootUserDirectoryText = !fromEnvironment.isEmpty()
                                ? fromEnvironment
                                : homeDotDirectory(QString::fromUtf8(companyName()));
  }
  return rootUserDirectoryText;
}

// Call it before the settings object is constructed, since the files are loaded there. An empty
// text makes the next rootUserDirectory() work the directory out again.
void EnvironmentSettings::setRootUserDirectory(const QString &directory)
{
  rootUserDirectoryText = directory;
}

// Built from the root directory on each call, so it follows setRootUserDirectory. With root R,
// product P and major version 3 it gives "R/P/v3".
QString EnvironmentSettings::tolmUserDir()
{
  return rootUserDirectory() + QLatin1Char('/') + QString::fromUtf8(productName()) +
         QStringLiteral("/v") + QString::number(majorVersion());
}

// Set it before defineSettings, which copies the choices into the classes; a later change doesn't
// reach options already defined. Null brings back the built-in list.
void EnvironmentSettings::setTextCodecNamesSource(NameListSource source)
{
  textCodecNamesSource = source;
}

void EnvironmentSettings::setFormattingStyleNamesSource(NameListSource source)
{
  formattingStyleNamesSource = source;
}

// Called at the end of defineSettings, so a hook set afterwards is not run for options already
// defined.
void EnvironmentSettings::setSourceControlOptionHook(OptionHook hook)
{
  sourceControlOptionHook = hook;
}
