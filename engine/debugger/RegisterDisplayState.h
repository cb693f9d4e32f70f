#pragma once
// What the registers window shows for one project: the open rows, the rows
// shown in each radix other than hexadecimal and the registers shown.  Each
// entry is a path: a group name, or group name + "/" + register name.  A
// state goes to the session file as one "RegisterWindow" element.

#include <QString>
#include <QStringList>

class QDomDocument;
class QDomElement;

struct RegisterDisplayState
{
  QString name;
  QStringList openNodes;
  QStringList binaryNodes;
  QStringList octalNodes;
  QStringList decimalNodes;
  QStringList unsignedNodes;
  QStringList asciiNodes;
  QStringList visibleNodes;

  void clearLists();
  // The list of a radix code (1, 2, 8, 10, 11), null for any other.
  QStringList *radixList(int radix);
  QDomElement toElement(QDomDocument &document) const;
  static RegisterDisplayState fromElement(const QDomElement &element);
};
