#pragma once

#include <QString>

// A dotted version: major.minor.revision.suffix.build.  An unset number is
// -1, and a missing component matches anything when comparing.
class VersionNumber
{
public:
  VersionNumber() = default;
  VersionNumber(int major, int minor, int revision, const QString &suffix, int build);
  explicit VersionNumber(const QString &text) { parse(text); }

  void parse(const QString &text);
  QString toString(bool includeRevision = true, bool includeSuffix = false, bool includeBuild = false) const;
  int compare(const VersionNumber &other) const;
  bool isNull() const { return major_ == -1 && minor_ == -1 && revision_ == -1; }
  // Sets the numbers back to -1; the suffix stays.
  void clear();
  bool isNewerThan(const VersionNumber &other) const { return compare(other) > 0; }

  int major() const { return major_; }
  int minor() const { return minor_; }
  int revision() const { return revision_; }
  const QString &suffix() const { return suffix_; }
  int build() const { return build_; }

  bool operator<(const VersionNumber &o) const { return compare(o) < 0; }
  bool operator>(const VersionNumber &o) const { return compare(o) > 0; }
  bool operator<=(const VersionNumber &o) const { return compare(o) <= 0; }
  bool operator>=(const VersionNumber &o) const { return compare(o) >= 0; }
  bool operator==(const VersionNumber &o) const { return compare(o) == 0; }
  bool operator!=(const VersionNumber &o) const { return compare(o) != 0; }

  // The running release: major, minor and revision of the product.
  static const VersionNumber &productVersion();

private:
  int major_ = -1;
  int minor_ = -1;
  int revision_ = -1;
  QString suffix_;
  int build_ = -1;
};
