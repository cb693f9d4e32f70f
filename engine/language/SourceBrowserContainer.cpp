/*
 * Stores the objects found in one scope and takes them out again by name or by source file.
 * addObject files each object by its kind in an ordered list and, except for variables, in a hash
 * as well, so whatever removes an object must update both. Functions, variables, macros and
 * namespaces are deleted on removal, while classes, structures and typedefs go through keep and
 * are merely unlisted. removeFile drives the removal for a path: fileEffect decides whether an
 * object loses one of its two locations or goes altogether.
 */
#include "SourceBrowserContainer.h"

SourceBrowserContainer::~SourceBrowserContainer()
{
  clearAll();
}

// Takes the object out of both collections without deleting it. The hash is searched by value, not
// by key, because several objects may share a key and the others must stay; the cost grows with
// the size of the hash.
template <class T>
void SourceBrowserContainer::removeOne(QList<T *> &order, QMultiHash<QString, T *> &index, T *object)
{
  order.removeOne(object);
  for (auto it = index.begin(); it != index.end(); ++it)
    if (it.value() == object) {
      index.erase(it);
      break;
    }
}

// With flags 0 this is the bare name. Otherwise a structure P with one variable whose text is int
// x gives an opening line, an indented "int x;" and "} P", with no semicolon at the end.
QString SourceBrowserContainer::text(int flags) const
{
  if (flags == 0)
    return name;
  QString s = QStringLiteral("typedef struct {\n");
  for (const SourceBrowserVariable *v : variables)
    s += QStringLiteral("  ") + v->text(0) + QStringLiteral(";\n");
  return s + QStringLiteral("} ") + name;
}

void SourceBrowserContainer::keep(SourceBrowserObject *object)
{
  // The first container to keep an object stays its keeper, so adding the object again, here or
  // elsewhere, does not enter it in a second kept list.
  if (object->keeper)
    return;
  object->keeper = this;
  kept.emplace_back(object);
}

// The kind must agree with the object's real type, since it alone selects the static_cast. A kind
// without a case gets its scope and owner set but is not listed.
void SourceBrowserContainer::addObject(SourceBrowserObject *object)
{
  const QString qualified = qualifiedName();
  // A container with no qualified name leaves the object's scope as it was.
  if (!qualified.isEmpty())
    object->scope = qualified;
  object->owner = this;
  switch (object->kind) {
  case Class: {
    auto *c = static_cast<SourceBrowserContainer *>(object);
    // Classes of the same name may coexist; classNamed then returns the one inserted last, as
    // value does on a multi-hash.
    classes.insert(c->name, c);
    classOrder.append(c);
    keep(c);
    break;
  }
  case Function: {
    auto *f = static_cast<SourceBrowserMethod *>(object);
    functions.append(f);
    // The key is the text at this moment; a later change to the function does not move it to a new
    // key.
    functionsBySignature.insert(f->text(0), f);
    functionsByName.insert(f->name, f);
    break;
  }
  case Variable:
    // Deletes an earlier variable of the same name, so the newest declaration wins and moves to
    // the end of the list.
    removeVariable(object->name);
    variables.append(static_cast<SourceBrowserVariable *>(object));
    break;
  case Structure: {
    auto *s = static_cast<SourceBrowserContainer *>(object);
    structs.insert(s->name, s);
    structOrder.append(s);
    keep(s);
    break;
  }
  case Macro: {
    auto *m = static_cast<SourceBrowserMacro *>(object);
    if (SourceBrowserMacro *old = macros.value(m->name)) {
      removeOne(macroOrder, macros, old);
      // Macros are not passed to keep, so the replaced one is deleted here, after it has left both
      // collections.
      delete old;
    }
    macros.insert(m->name, m);
    macroOrder.append(m);
    break;
  }
  case Typedef:
  case Enumeration: {
    auto *t = static_cast<SourceBrowserVariable *>(object);
    // Each pass unlists one older entry, so the loop ends with the name free. The old objects are
    // not deleted, as keep has taken them.
    while (SourceBrowserVariable *old = typedefs.value(t->name))
      removeOne(typedefOrder, typedefs, old);
    typedefs.insert(t->name, t);
    typedefOrder.append(t);
    keep(t);
    break;
  }
  case Namespace: {
    auto *n = static_cast<SourceBrowserContainer *>(object);
    namespaces.insert(n->name, n);
    namespaceOrder.append(n);
    break;
  }
  default:
    break;
  }
}

SourceBrowserVariable *SourceBrowserContainer::variable(const QString &n) const
{
  for (SourceBrowserVariable *v : variables)
    if (v->name == n)
      return v;
  return nullptr;
}

SourceBrowserVariable *SourceBrowserContainer::typedefNamed(const QString &n) const
{
  return typedefs.value(n);
}

SourceBrowserMacro *SourceBrowserContainer::macro(const QString &n) const
{
  return macros.value(n);
}

SourceBrowserContainer *SourceBrowserContainer::structure(const QString &n) const
{
  return structs.value(n);
}

SourceBrowserContainer *SourceBrowserContainer::classNamed(const QString &n) const
{
  return classes.value(n);
}

SourceBrowserContainer *SourceBrowserContainer::namespaceNamed(const QString &n) const
{
  return namespaces.value(n);
}

SourceBrowserMethod *SourceBrowserContainer::functionBySignature(const QString &key) const
{
  return functionsBySignature.value(key);
}

QList<SourceBrowserMethod *> SourceBrowserContainer::functionsNamed(const QString &n) const
{
  // Walks the list instead of the name hash so that overloads come back in the order they were
  // added.
  QList<SourceBrowserMethod *> found;
  for (SourceBrowserMethod *f : functions)
    if (f->name == n)
      found.append(f);
  return found;
}

SourceBrowserMethod *SourceBrowserContainer::findMatchingFunction(const SourceBrowserMethod *function) const
{
  // The first in order of addition among those of the name.
  SourceBrowserMethod *first = nullptr;
  int firstIndex = -1;
  for (auto it = functionsByName.constFind(function->name); it != functionsByName.constEnd() && it.key() == function->name;
       ++it)
    if (it.value()->matches(function)) {
      // The hash does not yield equal keys in order of addition, so positions in the list decide:
      // with matches at 5 and 2, the one at 2 is returned.
      const int index = int(functions.indexOf(it.value()));
      if (!first || index < firstIndex) {
        first = it.value();
        firstIndex = index;
      }
    }
  return first;
}

void SourceBrowserContainer::removeFunction(SourceBrowserMethod *function)
{
  // A function that is not listed here is left alone and not deleted.
  if (!functions.contains(function))
    return;
  removeOne(functions, functionsBySignature, function);
  // Must come before the delete, as it reads the function's name; it finds the entry only if that
  // name is unchanged since addObject.
  functionsByName.remove(function->name, function);
  delete function;
}

void SourceBrowserContainer::removeVariable(const QString &n)
{
  for (int i = 0; i < variables.size(); ++i)
    if (variables[i]->name == n) {
      delete variables.takeAt(i);
      return;
    }
}

void SourceBrowserContainer::removeStructure(const QString &n)
{
  // Unlists just the most recently added structure of that name; an older one then becomes the one
  // found by name.
  if (SourceBrowserContainer *s = structs.value(n))
    removeOne(structOrder, structs, s);
}

void SourceBrowserContainer::removeClass(const QString &n)
{
  if (SourceBrowserContainer *c = classes.value(n))
    removeOne(classOrder, classes, c);
}

// Empties the declared content but leaves functions, typedefs, classes and the definition's
// location in place. Structures are unlisted, not deleted.
void SourceBrowserContainer::clearMembers()
{
  qDeleteAll(variables);
  variables.clear();
  structs.clear();
  structOrder.clear();
  baseClasses.clear();
  declarationFile.clear();
  declarationLine = declarationEndLine = -1;
}

void SourceBrowserContainer::clearAll()
{
  qDeleteAll(macroOrder);
  macros.clear();
  macroOrder.clear();
  qDeleteAll(variables);
  variables.clear();
  typedefs.clear();
  typedefOrder.clear();
  qDeleteAll(functions);
  functions.clear();
  functionsBySignature.clear();
  functionsByName.clear();
  structs.clear();
  structOrder.clear();
  classes.clear();
  classOrder.clear();
  qDeleteAll(namespaceOrder);
  namespaces.clear();
  namespaceOrder.clear();
  baseClasses.clear();
  // Comes last, when no list or hash here still points to a kept object.
  kept.clear();
}

namespace {
// What a file's removal does to one object: 0 leave, 1 forget the
// declaration, 2 forget the definition, 3 remove.
int fileEffect(const SourceBrowserObject *o, const QString &path)
{
  // An object declared in a.h and defined in a.cpp gives 1 when a.h is removed and 2 when a.cpp
  // is. If both locations are a.cpp, or a.h is the only one, the result is 3. An empty path would
  // match objects that have no declaration file.
  if (o->declarationFile == path)
    return !o->definitionFile.isEmpty() && o->definitionFile != o->declarationFile ? 1 : 3;
  if (o->definitionFile == path)
    return !o->declarationFile.isEmpty() ? 2 : 3;
  return 0;
}

// Handles effects 1 and 2 only; 0 changes nothing, and callers deal with 3 themselves. A line of
// -1 goes with an empty file name.
void forget(SourceBrowserObject *o, int effect)
{
  if (effect == 1) {
    o->declarationFile.clear();
    o->declarationLine = o->declarationEndLine = -1;
  } else if (effect == 2) {
    o->definitionFile.clear();
    o->definitionLine = o->definitionEndLine = -1;
  }
}
} // namespace

void SourceBrowserContainer::removeFromContainer(const QString &path)
{
  // This loop and those below walk a copy of the list, because removal changes the original during
  // the walk.
  for (SourceBrowserMethod *f : QList<SourceBrowserMethod *>(functions)) {
    const int e = fileEffect(f, path);
    if (e == 3)
      removeFunction(f);
    else
      forget(f, e);
  }
  for (SourceBrowserVariable *v : QList<SourceBrowserVariable *>(variables)) {
    const int e = fileEffect(v, path);
    if (e == 3) {
      variables.removeOne(v);
      delete v;
    } else {
      forget(v, e);
    }
  }
  for (SourceBrowserContainer *s : QList<SourceBrowserContainer *>(structOrder)) {
    const int e = fileEffect(s, path);
    if (e == 3)
      removeOne(structOrder, structs, s);
    else
      forget(s, e);
  }
  for (SourceBrowserContainer *c : QList<SourceBrowserContainer *>(classOrder)) {
    const int e = fileEffect(c, path);
    if (e == 3)
      removeOne(classOrder, classes, c);
    else
      forget(c, e);
  }
  for (SourceBrowserContainer *n : QList<SourceBrowserContainer *>(namespaceOrder)) {
    const int e = fileEffect(n, path);
    if (e == 3) {
      // Unlist first, then delete: namespaces are not passed to keep, so nothing else here would
      // free them.
      removeOne(namespaceOrder, namespaces, n);
      delete n;
    } else {
      forget(n, e);
    }
  }
  if (declarationFile == path)
    clearMembers();
  else if (definitionFile == path) {
    declarationFile.clear();
    declarationLine = declarationEndLine = -1;
  }
}

void SourceBrowserContainer::removeFile(const QString &path)
{
  // Only the unnamed top container does this pass. It has to precede the final call, which clears
  // a class's declaration file: for a class declared in a.h and defined in a.cpp, removing a.h
  // would then no longer match and its members would stay.
  if (kind == None && name.isEmpty()) {
    for (SourceBrowserContainer *c : QList<SourceBrowserContainer *>(classOrder)) {
      if (c->declarationFile == path) {
        if (!c->definitionFile.isEmpty() && c->definitionFile != path)
          c->removeFromContainer(path);
        else
          removeOne(classOrder, classes, c);
      } else if (c->definitionFile == path) {
        if (!c->declarationFile.isEmpty())
          c->removeFromContainer(path);
        else
          removeOne(classOrder, classes, c);
      }
    }
  }
  removeFromContainer(path);
}

QList<SourceBrowserContainer *> SourceBrowserContainer::namespacesList() const
{
  return namespaceOrder;
}

QList<SourceBrowserContainer *> SourceBrowserContainer::classesList() const
{
  return classOrder;
}

QList<SourceBrowserContainer *> SourceBrowserContainer::structsList() const
{
  return structOrder;
}

// Lists this container first, then its functions, nested containers, variables and typedefs. A
// nested container tests its own name in its own call, so it is not tested in the loop. The
// expression may match anywhere in a name unless it is anchored.
QList<SourceBrowserObject *> SourceBrowserContainer::objectsMatching(const QRegularExpression &expression) const
{
  QList<SourceBrowserObject *> found;
  if (expression.match(name).hasMatch())
    found.append(const_cast<SourceBrowserContainer *>(this));
  for (SourceBrowserMethod *f : functions)
    if (expression.match(f->name).hasMatch())
      found.append(f);
  for (const QList<SourceBrowserContainer *> *list : {&structOrder, &classOrder, &namespaceOrder})
    for (SourceBrowserContainer *c : *list)
      if (c != this)
        found += c->objectsMatching(expression);
  for (SourceBrowserVariable *v : variables)
    if (expression.match(v->name).hasMatch())
      found.append(v);
  for (SourceBrowserVariable *t : typedefOrder)
    if (expression.match(t->name).hasMatch())
      found.append(t);
  return found;
}

// Groups objects by kind, each group in the order of its own list, and leaves out classes and
// namespaces. The pointers are borrowed, so do not hold them across a removal.
QList<const SourceBrowserObject *> SourceBrowserContainer::documentationOrder() const
{
  QList<const SourceBrowserObject *> declarations;
  for (const SourceBrowserObject *o : macrosList())
    declarations << o;
  for (const SourceBrowserObject *o : structsList())
    declarations << o;
  for (const SourceBrowserObject *o : variablesList())
    declarations << o;
  for (const SourceBrowserObject *o : typedefsList())
    declarations << o;
  for (const SourceBrowserObject *o : functionsList())
    declarations << o;
  return declarations;
}
