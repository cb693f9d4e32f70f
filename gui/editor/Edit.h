#pragma once
// What every document editor of the IDE (the code editor, the binary
// editors) offers the main window: its file, its modified and read-only
// state, loading, saving and the question before closing.

#include "Path.h"

#include <QDateTime>
#include <QString>

class Edit {
public:
  // How an editor may change its document: 0 writable, 1 a read-only file
  // (editing refused unless the settings allow it), 2 locked (never).
  enum ModState { Writable = 0, ReadOnlyFile = 1, LockedReadOnly = 2 };

  Edit() = default;
  Edit(const Edit &) = delete;
  Edit &operator=(const Edit &) = delete;
  // (The main window learns of a closed editor from its widget's
  // destroyed signal.)
  virtual ~Edit() = default;

  // The file's modification time at the last load or save; null before.
  QDateTime fileTime;

  virtual int fileSize() const { return -1; }
  virtual int lineCount() const { return -1; }
  virtual Path filePath() const = 0;
  virtual void setModState(int state, bool force) = 0;
  // For an existing file: writable (0) or a read-only file (1), unforced.
  virtual void refreshModState();
  virtual bool load(const Path &path) = 0;
  virtual bool isModified() const = 0;
  virtual bool isReadOnly() const = 0;
  virtual void markSaved() = 0;
  virtual bool canEdit() const { return !isReadOnly(); }
  virtual QString statusText() const { return QString(); }
  virtual bool save() = 0;
  // Before closing: 1 nothing to save (or saved), 0 discard, -1 cancel or
  // a failed save.  Asks "File %1 is modified" of a modified document.
  virtual int maybeSave();
  virtual bool close(bool) = 0;
  virtual void setCaption(const QString &caption) = 0;
  virtual bool isCommandEnabled(int command) const = 0;
};
