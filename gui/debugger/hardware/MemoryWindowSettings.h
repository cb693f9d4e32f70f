#pragma once
// What the memory window shows for one project: the field texts and the
// choices, kept for the session and written to the session file as one
// "MemoryWindow" element.

#include <QString>

class QDomDocument;
class QDomElement;

struct MemoryWindowSettings
{
  QString name;
  QString addressText;
  QString sizeText;
  QString columnsText;
  QString addressSpace;
  int radix = 16;
  int dataSize = 1;
  int autoEvaluate = 0;
  int refreshPeriod = 0;
  int viewMode = 0;
  int addressOrder = 0;

  QDomElement toElement(QDomDocument &document) const;
  static MemoryWindowSettings fromElement(const QDomElement &element);
};
