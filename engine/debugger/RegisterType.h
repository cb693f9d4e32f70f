#pragma once

#include "BaseType.h"

#include <QList>

// A register layout given in a cast: (register 32 EN 0 1 MODE 1 2;) r.
class RegisterType : public BaseType
{
public:
  struct Field {
    QString name;
    int bitOffset;
    int bitSize;
  };

  explicit RegisterType(int size);
  QString text() const override;

  void addField(const QString &name, int bitOffset, int bitSize);
  int size() const { return m_size; }
  const QList<Field> &fields() const { return m_fields; }

private:
  int m_size;
  QList<Field> m_fields;
};
