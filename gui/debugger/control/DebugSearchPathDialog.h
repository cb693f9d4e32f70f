#pragma once
// Edits where the debugger looks for sources: the global search path, the
// project session's search path, the session's file map and whether
// matching root directories are used.  It edits copies; the caller takes
// them on OK.

#include "SourcePathMap.h"
#include "TolmDialog.h"

class PathMapEdit;
class QCheckBox;
class QPathListEdit;

class DebugSearchPathDialog : public TolmDialog
{
  Q_OBJECT
public:
  DebugSearchPathDialog(const QStringList &globalPath, const QStringList &sessionPath, const SourcePathMap &map,
                        bool useRoots, QWidget *parent = nullptr);

  QStringList globalSearchPath() const;
  QStringList sessionSearchPath() const;
  SourcePathMap pathMap() const;
  bool useMatchingRoots() const;
  PathMapEdit *pathMapEdit() const { return mapEdit_; }

private:
  QPathListEdit *global_;
  QPathListEdit *session_;
  PathMapEdit *mapEdit_;
  QCheckBox *roots_;
};
