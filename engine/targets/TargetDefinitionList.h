#pragma once

#include <QDomDocument>
#include <QList>
#include <QString>
#include <QStringList>

class TargetInterface;
class TargetInterfaceFactory;

// Where a target definition list keeps itself: the user's "Target/Targets"
// text, the names of the default targets already added, the presence-scan
// switch and a directory where an unreadable list is kept aside.
class TargetDefinitionStore
{
public:
  virtual ~TargetDefinitionStore() = default;
  virtual QString targetsText() = 0;
  virtual void setTargetsText(const QString &text) = 0;
  virtual QStringList initialisedTargets() = 0;
  virtual void setInitialisedTargets(const QStringList &names) = 0;
  virtual bool backgroundScan() = 0;
  virtual QString setAsideDirectory() = 0;
};

// The user's target connections, the model of the Targets window: one entry
// per target interface with the type it was made from, the user's name for
// it, whether it is a favourite and how many probes of its type the
// presence scan found.  The list is stored as target definitions: one
// element per entry, tagged with the type name, with the attributes "name"
// and "favorite" and the target's saved property values, under an
// "objects" element.
//
// A "Target/Targets" text that cannot be read is written aside to a file
// before anything else happens; until that has succeeded the list is not
// saved over it.
class TargetDefinitionList
{
public:
  struct Entry
  {
    TargetInterface *target = nullptr; // owned
    QString typeName;
    QString name;
    bool favourite = false;
    int presentCount = 0;
  };

  static const char definitionDoctype[]; // "Sarnel_Target_Definition_File"

  TargetDefinitionList(TargetInterfaceFactory *factory, TargetDefinitionStore *store);
  ~TargetDefinitionList();
  TargetDefinitionList(const TargetDefinitionList &) = delete;
  TargetDefinitionList &operator=(const TargetDefinitionList &) = delete;

  TargetInterfaceFactory *factory() const { return factory_; }
  int count() const { return int(entries_.size()); }
  const Entry &at(int row) const { return entries_.at(row); }
  int rowOf(const TargetInterface *target) const;
  TargetInterface *findTargetByName(const QString &name) const;

  // Fills the list from the store, then adds the default targets of the
  // file not yet added (the store's initialised names), saving when it
  // added any.  Throws HException for an unreadable store text (after
  // keeping it aside) or default targets file; the entries read so far
  // stay.
  void load(const QString &defaultsPath);
  void clear();
  // Clears the list, the stored text and the names of the defaults added
  // (the user's choice to start again from the default targets).
  void forgetStored();

  // The stored text of the whole list; save() puts it in the store.  False
  // (nothing stored) while an unreadable text could not be kept aside.
  QString definitionsText() const;
  bool save();
  bool canSave() const { return canSave_; }
  // Where the unreadable text was kept, empty when none was.
  const QString &setAsidePath() const { return setAsidePath_; }

  void exportTo(const QString &path) const;
  // Replaces the whole list with the file's and saves it.
  void importFrom(const QString &path);

  // New entries go after the last one; each saves the list.
  int newTarget(int typeIndex);
  void rename(int row, const QString &name);
  void remove(int row);
  void setFavourite(int row, bool favourite);
  void copy(int row);
  bool canPaste() const { return !clipboardType_.isEmpty(); }
  int paste();

  // Background scan: the row checked next, then the row after it.
  int scanNext();
  // Recomputes the row's presence count; true when it changed.
  bool updatePresence(int row);

  // The DOM document of a definitions file or text; HException with the
  // parser's message, line and column, or "Cannot open <path> for reading".
  static QDomDocument readDefinitions(const QString &path);

private:
  int addFromElement(const QDomElement &element, int after);
  QDomElement elementOf(QDomDocument &document, const Entry &entry) const;
  void writeAside(const QString &text);

  TargetInterfaceFactory *factory_;
  TargetDefinitionStore *store_;
  QList<Entry> entries_;
  bool canSave_ = true;
  QString setAsidePath_;
  QString clipboardType_;
  QString clipboardName_;
  QDomDocument clipboard_;
  int scanIndex_ = 0;
};
