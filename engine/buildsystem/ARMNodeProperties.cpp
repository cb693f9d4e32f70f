/*
 * Reads a node's property texts by name and builds its core id, architecture and option lists from
 * them. Everything starts at value(), which asks the reader and, when there is a Shared, keeps the
 * answer there. A list option then takes one of three routes: kept for all readers of the Shared,
 * kept per parent, or expanded afresh for this node.
 */
#include "ARMNodeProperties.h"

#include "ARMCoreModel.h"
#include "TextHelpers.h"
#include <QStringBuilder>

#include <iterator>

QString ARMNodeProperties::value(const QString &name) const
{
  if (!shared_)
    return reader_ ? reader_(name) : QString();
  // The slot follows from the address of the name's characters, so a repeated literal is found
  // without hashing its text. Names that meet in one slot replace each other and are then found in
  // values.
  Shared::Recent &recent =
      shared_->recent[(reinterpret_cast<quintptr>(name.constData()) >> 4) % std::size(shared_->recent)];
  // An unused entry has a null name, so a null name would match it and get an empty value.
  if (!name.isNull() && recent.name.constData() == name.constData() && recent.name.size() == name.size())
    return recent.value;
  auto known = shared_->values.constFind(name);
  QString read;
  if (known != shared_->values.constEnd()) {
    read = known.value();
  } else {
    read = reader_ ? reader_(name) : QString();
    shared_->values.insert(name, read);
  }
  recent.name = name;
  recent.value = read;
  return read;
}

void ARMNodeProperties::appendShared(QStringList &args, const QString &key,
                                     const std::function<void(QStringList &)> &make) const
{
  if (!shared_) {
    make(args);
    return;
  }
  auto known = shared_->lists.constFind(key);
  if (known == shared_->lists.constEnd()) {
    QStringList made;
    make(made);
    // make has finished by now, so the iterator appended below is the one from this insert.
    known = shared_->lists.insert(key, made);
  }
  args << known.value();
}

void ARMNodeProperties::appendListOptions(QStringList &args, const QString &prefix, const QString &name,
                                          bool escaped) const
{
  const QString text = value(name);
  if (text.isEmpty())
    return;
  if (shared_ && alike_ && parent_ && text.contains(QLatin1Char('$'))) {
    // Made for the first file of the parent; kept for the others when no
    // item takes anything of that file.
    const std::pair<const void *, QString> key(
        parent_, (escaped ? QLatin1String("escaped list ") : QLatin1String("list ")) % prefix % QLatin1Char(' ') % name);
    const auto known = shared_->alikeLists.constFind(key);
    if (known != shared_->alikeLists.constEnd()) {
      args << known.value();
      return;
    }
    const QStringList items =
        escaped ? splitEscapedList(text, false) : text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QStringList made;
    made.reserve(items.size());
    bool alike = true;
    for (const QString &item : items) {
      alike = alike && alike_(item);
      made << prefix + expand(item);
    }
    // One item that expands differently keeps the whole list out; the next file then makes its
    // own.
    if (alike)
      shared_->alikeLists.insert(key, made);
    args << made;
    return;
  }
  if (!shared_ || text.contains(QLatin1Char('$'))) {
    for (const QString &item : escaped ? escapedListValue(name) : listValue(name))
      args << prefix + item;
    return;
  }
  // escaped belongs in the key because the splits differ: "a\;b" is one item escaped and two items
  // plain.
  const QString key = (escaped ? QLatin1String("escaped list ") : QLatin1String("list ")) % prefix %
                      QLatin1Char(' ') % name;
  appendShared(args, key, [&text, &prefix, escaped](QStringList &made) {
    const QStringList items =
        escaped ? splitEscapedList(text, false) : text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &item : items)
      made << prefix + item;
  });
}

int ARMNodeProperties::coreType() const
{
  return ARMCoreModel::coreFromName(value(QStringLiteral("arm_core_type")));
}

int ARMNodeProperties::architecture() const
{
  int core = coreType();
  if (core != 0)
    return ARMCoreModel::coreArchitecture(core);
  return ARMCoreModel::architectureFromName(value(QStringLiteral("arm_architecture")));
}

// Splits before expanding: a macro that expands to "a;b" stays one item, and one that expands to
// nothing leaves an empty item.
QStringList ARMNodeProperties::listValue(const QString &name) const
{
  QStringList items;
  for (const QString &item : value(name).split(QLatin1Char(';'), Qt::SkipEmptyParts))
    items << expand(item);
  return items;
}

QStringList ARMNodeProperties::escapedListValue(const QString &name) const
{
  QStringList items;
  for (const QString &item : splitEscapedList(value(name), false))
    items << expand(item);
  return items;
}
