#pragma once

#include "BaseType.h"

#include <QList>

// A structure declared inside a cast: (struct { int a; char b:3; }) x.
class StructType : public BaseType
{
public:
  struct Member {
    QString name;
    BaseType *type;  // owned
    int bitSize;     // 0 when not a bit field
  };

  StructType();
  ~StructType() override;
  StructType(const StructType &) = delete;
  StructType &operator=(const StructType &) = delete;

  QString text() const override;

  // Takes ownership of the type.
  void addMember(const QString &name, BaseType *type, int bitSize);
  const QList<Member> &members() const { return m_members; }

private:
  QList<Member> m_members;
};
