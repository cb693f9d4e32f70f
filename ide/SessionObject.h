#pragma once
// A window whose per-solution state the session file keeps: it writes its
// state into its own element and reads it back.

#include <QString>

class QDomDocument;
class QDomElement;

class SessionObject
{
public:
  virtual ~SessionObject() = default;
  // Forgets the state.
  virtual void resetState() {}
  virtual void saveState(QDomDocument &document, QDomElement &element, const QString &directory) = 0;
  virtual void restoreState(QDomDocument &document, QDomElement &element, const QString &directory) = 0;
};
