#pragma once

#include <QString>
#include <QStringList>

#include <QHash>

#include <functional>
#include <memory>
#include <utility>

// The property values of one node and configuration as the ARM decisions
// read them: text by property name, unexpanded unless the reader expands.
// The project system supplies a reader over its lookup; tests supply maps.
class ARMNodeProperties
{
public:
  using Reader = std::function<QString(const QString &name)>;

  // A text with no "$" in it names no macro: an expander gives it back as
  // it is.
  using Expander = std::function<QString(const QString &text)>;

  // What every node that reads the same values may share: the values read
  // so far by name, and option lists made of nothing but values, by what
  // they are.  Only valid while the values cannot change (a build).
  struct Shared
  {
    QHash<QString, QString> values;
    QHash<QString, QStringList> lists;
    // Option lists of values that name macros, by the files' parent and
    // what they are: made once for all the files of a parent whose
    // expansions of those values are alike.
    QHash<std::pair<const void *, QString>, QStringList> alikeLists;
    // The values read last, by the storage of the name they were asked
    // with (most names are literals, asked for again and again): an entry
    // keeps its name, so that storage holds the same text while it is kept.
    struct Recent
    {
      QString name;
      QString value;
    };
    Recent recent[32];
  };
  // Whether a text expands for the node as for every other file of its
  // parent that shares these values.
  using Alike = std::function<bool(const QString &text)>;

  // expand macro-expands a text for the node; without one texts stay as
  // they are.  With shared, the values and option lists are taken from it
  // and kept there.
  explicit ARMNodeProperties(Reader reader, Expander expand = Expander(),
                             std::shared_ptr<Shared> shared = nullptr)
    : reader_(std::move(reader)), expand_(std::move(expand)), shared_(std::move(shared))
  {
  }

  // Lets list options of values that name macros be shared by the files of
  // parent (the node's parent), where alike says a value's items expand
  // alike for them.
  void shareAlikeExpansions(Alike alike, const void *parent)
  {
    alike_ = std::move(alike);
    parent_ = parent;
  }

  QString value(const QString &name) const;
  bool isYes(const QString &name) const { return value(name) == QLatin1String("Yes"); }
  QString expand(const QString &text) const { return expand_ ? expand_(text) : text; }
  QString expandedValue(const QString &name) const { return expand(value(name)); }
  // The ";"-separated items of a value, empty ones dropped, each expanded.
  QStringList listValue(const QString &name) const;
  // Likewise with a backslash taking the next character literally.
  QStringList escapedListValue(const QString &name) const;

  // The core id of arm_core_type, and the architecture: the core's when
  // there is a core, else arm_architecture's.
  int coreType() const;
  int architecture() const;

  // Appends each item of a list value (as listValue has them, or as
  // escapedListValue with escaped) after prefix.  A value that names no
  // macro expands to itself, so its options are made once per shared set of
  // values.
  void appendListOptions(QStringList &args, const QString &prefix, const QString &name, bool escaped) const;

  // Appends the options make appends, made once per shared set of values
  // under key.  make must read nothing but value() (no expansion, nothing
  // of the node itself) and key must name everything else it depends on.
  void appendShared(QStringList &args, const QString &key,
                    const std::function<void(QStringList &)> &make) const;

private:
  Reader reader_;
  Expander expand_;
  std::shared_ptr<Shared> shared_;
  Alike alike_;
  const void *parent_ = nullptr;
};
