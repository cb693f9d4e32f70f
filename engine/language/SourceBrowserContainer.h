#pragma once

#include "SourceBrowserObject.h"

#include <QMultiHash>
#include <QRegularExpression>

#include <memory>
#include <vector>

// A root, class, structure or namespace of the source-browser model with its
// members.  Functions, variables, macros, namespaces and base classes belong
// to their container; classes, structures, typedefs and enumerations are only
// indexed in the dictionaries and freed by the container they were first
// added to.  Lookups by name return the entry added last.
class SourceBrowserContainer : public SourceBrowserObject
{
public:
  explicit SourceBrowserContainer(int kind = None) { this->kind = kind; }
  ~SourceBrowserContainer() override;

  SourceBrowserContainer(const SourceBrowserContainer &) = delete;
  SourceBrowserContainer &operator=(const SourceBrowserContainer &) = delete;

  QString text(int flags) const override;

  void addObject(SourceBrowserObject *object);
  SourceBrowserVariable *variable(const QString &name) const;
  SourceBrowserVariable *typedefNamed(const QString &name) const;
  SourceBrowserMacro *macro(const QString &name) const;
  SourceBrowserContainer *structure(const QString &name) const;
  SourceBrowserContainer *classNamed(const QString &name) const;
  bool hasClass(const QString &name) const { return classNamed(name) != nullptr; }
  SourceBrowserContainer *namespaceNamed(const QString &name) const;
  SourceBrowserMethod *functionBySignature(const QString &key) const;
  QList<SourceBrowserMethod *> functionsNamed(const QString &name) const;
  SourceBrowserMethod *findMatchingFunction(const SourceBrowserMethod *function) const;
  void removeFunction(SourceBrowserMethod *function);
  void removeVariable(const QString &name);
  void removeStructure(const QString &name);
  void removeClass(const QString &name);
  void addBaseClass(const SourceBrowserBaseClass &base) { baseClasses.append(base); }
  void clearMembers();
  void clearAll();
  void removeFile(const QString &path);

  QList<SourceBrowserContainer *> namespacesList() const;
  QList<SourceBrowserContainer *> classesList() const;
  QList<SourceBrowserContainer *> structsList() const;
  QList<SourceBrowserObject *> objectsMatching(const QRegularExpression &expression) const;

  // In order of addition.
  const QList<SourceBrowserVariable *> &variablesList() const { return variables; }
  const QList<SourceBrowserMethod *> &functionsList() const { return functions; }
  QList<SourceBrowserMacro *> macrosList() const { return macroOrder; }
  // Macros, structures, variables, type definitions and functions, each
  // kind in its own order: the order header documentation lists them in.
  QList<const SourceBrowserObject *> documentationOrder() const;
  QList<SourceBrowserVariable *> typedefsList() const { return typedefOrder; }
  const QList<SourceBrowserBaseClass> &baseClassList() const { return baseClasses; }

private:
  void keep(SourceBrowserObject *object);
  void removeFromContainer(const QString &path);
  template <class T> static void removeOne(QList<T *> &order, QMultiHash<QString, T *> &index, T *object);

  QMultiHash<QString, SourceBrowserMacro *> macros;
  QList<SourceBrowserMacro *> macroOrder;
  QList<SourceBrowserVariable *> variables;
  QMultiHash<QString, SourceBrowserVariable *> typedefs;
  QList<SourceBrowserVariable *> typedefOrder;
  QList<SourceBrowserMethod *> functions;
  QMultiHash<QString, SourceBrowserMethod *> functionsByName;
  QMultiHash<QString, SourceBrowserMethod *> functionsBySignature;
  QMultiHash<QString, SourceBrowserContainer *> structs;
  QList<SourceBrowserContainer *> structOrder;
  QMultiHash<QString, SourceBrowserContainer *> classes;
  QList<SourceBrowserContainer *> classOrder;
  QMultiHash<QString, SourceBrowserContainer *> namespaces;
  QList<SourceBrowserContainer *> namespaceOrder;
  QList<SourceBrowserBaseClass> baseClasses;
  std::vector<std::unique_ptr<SourceBrowserObject>> kept;
};
