#pragma once

#include <QList>
#include <QString>

class TargetInterface;
class TargetInterfaceHelperFunctions;

// Creates target interfaces by class name.  A concrete factory registers its
// target types and creates them; every interface it makes gets the factory's
// helper functions.
class TargetInterfaceFactory
{
public:
  struct Type
  {
    QString typeName;   // the class name create takes; the tag of saved definitions
    QString shortName;  // the name the command-line loader also accepts
    QString menuText;   // the Targets window's "New Target Interface" entry
    int further = 0;
  };

  explicit TargetInterfaceFactory(TargetInterfaceHelperFunctions *helper);
  virtual ~TargetInterfaceFactory();
  TargetInterfaceFactory(const TargetInterfaceFactory &) = delete;
  TargetInterfaceFactory &operator=(const TargetInterfaceFactory &) = delete;

  // The new interface whose class name equals the argument, or null.
  virtual TargetInterface *create(const char *className) = 0;
  virtual void furtherEntry();

  // Exact, case-sensitive lookups in table order.
  const Type *findType(const QString &typeName) const;
  bool hasType(const QString &typeName) const;
  // The type name of the first entry with that short name; null when none.
  QString typeNameForShortName(const QString &shortName) const;

  const QList<Type> &types() const { return table; }
  TargetInterfaceHelperFunctions *helperFunctions() const { return helper; }

protected:
  void registerType(const QString &typeName, const QString &shortName, const QString &menuText, int further = 0);

private:
  QList<Type> table;
  TargetInterfaceHelperFunctions *helper;
};
