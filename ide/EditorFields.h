#pragma once
// The main window's editor and session state, kept out of its header.

#include "LocationOpener.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;
class TolmCodeEdit;
class TolmWindow;
class SessionObject;
class PropertyClass;
class PropertyValue;

// Build results and finds open their place in a code editor.
class EditorLocationOpener : public LocationOpener
{
public:
  explicit EditorLocationOpener(TolmWindow *window) : window_(window) {}
  bool openLocation(const Bookmark &bookmark) override;

private:
  TolmWindow *window_;
};

struct EditorFields
{
  explicit EditorFields(TolmWindow *window) : opener(window) {}
  EditorLocationOpener opener;
  // Code editors and binary editors in their opening order; all editors
  // by activation, the most recent first.
  QList<TolmCodeEdit *> code;
  QList<QWidget *> binary;
  QList<QWidget *> activation;
  // Untitled documents: one counter for text documents, one for binary.
  int textCounter = 0;
  int binaryCounter = 0;
  // How many editors the window list shows.
  int listed = 0;
  bool refreshing = false;
  bool refreshQueued = false;
  // The windows whose state the session file keeps, by element name.
  QMap<QString, SessionObject *> sessionObjects;
  // The session file that could not be read: it is kept, never written over.
  QString unreadSession;
  QString fileDialogDirectory;
  QString fileDialogFilter;
  QStringList debugSearchPath;
  // Set when the "Can't find source file" question is not to be asked
  // again: a source file not found is then ignored without asking.
  std::shared_ptr<PropertyClass> missingSourceClass;
  std::shared_ptr<PropertyValue> missingSourceNotAsked;
  // A reload the user declined: the file time it was asked for.
  QMap<QObject *, QDateTime> declinedTimes;
  // The solution file as it was opened.
  QString solutionPath;
  QMetaObject::Connection focusConnection;
  // The editor the last session had the focus in.
  QPointer<QWidget> sessionFocus;
  QPointer<QWidget> undoList;
  QPointer<QWidget> redoList;
};
