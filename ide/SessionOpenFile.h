#pragma once
// One open editor as the session file records it.

#include <QObject>
#include <QString>

class SessionOpenFile : public QObject
{
  Q_OBJECT
  Q_PROPERTY(int x MEMBER x)
  Q_PROPERTY(int y MEMBER y)
  Q_PROPERTY(int top MEMBER top)
  Q_PROPERTY(int left MEMBER left)
  Q_PROPERTY(int selected MEMBER selected)
  Q_PROPERTY(QString path MEMBER path)
  Q_PROPERTY(QString debugPath MEMBER debugPath)
  Q_PROPERTY(QString codecName MEMBER codecName)
  Q_PROPERTY(int useBinaryEdit MEMBER useBinaryEdit)
  Q_PROPERTY(int useTextEdit MEMBER useTextEdit)
public:
  // Caret column and line, scroll position of a text editor.
  int x = 0;
  int y = 0;
  int top = 0;
  int left = 0;
  // 1 for the code editor that had the focus.
  int selected = 0;
  // Relative to the session file's directory when possible.
  QString path;
  QString debugPath;
  QString codecName = QStringLiteral("Latin1");
  int useBinaryEdit = 0;
  int useTextEdit = 0;
};
