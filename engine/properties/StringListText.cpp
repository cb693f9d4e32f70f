#include "StringListText.h"

QString joinStringList(const QStringList &items)
{
  QString text;
  bool first = true;
  for (const QString &item : items) {
    if (!first)
      text += QLatin1Char(';');
    first = false;
    for (QChar c : item) {
      if (c == QLatin1Char(';') || c == QLatin1Char('\\'))
        text += QLatin1Char('\\');
      text += c;
    }
  }
  return text;
}

QStringList splitPropertyStringList(const QString &text, bool allowEmpty)
{
  QStringList items;
  QString item;
  const int length = text.size();
  for (int i = 0; i < length; ++i) {
    QChar c = text.at(i);
    if (c == QLatin1Char('\\')) {
      if (i + 1 < length)
        item += text.at(++i);
      else
        item += c;
    } else if (c == QLatin1Char(';')) {
      if (allowEmpty || !item.isEmpty())
        items.append(item);
      item.clear();
    } else {
      item += c;
    }
  }
  if (allowEmpty || !item.isEmpty())
    items.append(item);
  return items;
}
