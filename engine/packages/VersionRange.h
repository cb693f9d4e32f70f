#pragma once

#include "VersionNumber.h"

// The releases a package supports: from and to, a null bound being open.
class VersionRange
{
public:
  VersionRange() = default;
  VersionRange(const VersionNumber &from, const VersionNumber &to) : from(from), to(to) {}
  explicit VersionRange(const QString &text) { parse(text); }

  void parse(const QString &text);
  QString toString() const;
  bool contains(const VersionNumber &version) const;
  bool isNull() const { return from.isNull() && to.isNull(); }
  // The running release lies outside the range.
  bool isIncompatible() const { return !contains(VersionNumber::productVersion()); }

  VersionNumber from;
  VersionNumber to;
};
