#include "VersionNumber.h"

#include "ProductIdentity.h"

#include <QStringList>

VersionNumber::VersionNumber(int major, int minor, int revision, const QString &suffix, int build)
  : major_(major), minor_(minor), revision_(revision), suffix_(suffix), build_(build)
{
}

void VersionNumber::parse(const QString &text)
{
  const QStringList pieces = text.split(QLatin1Char('.'), Qt::SkipEmptyParts);
  major_ = minor_ = revision_ = build_ = -1;
  suffix_.clear();
  auto number = [](const QString &piece) { return piece.toInt(); };
  const int n = pieces.size();
  if (n >= 1)
    major_ = number(pieces[0]);
  if (n >= 2)
    minor_ = number(pieces[1]);
  if (n >= 3)
    revision_ = number(pieces[2]);
  if (n >= 4)
    suffix_ = pieces[3];
  if (n >= 5)
    build_ = number(pieces[4]);
}

QString VersionNumber::toString(bool includeRevision, bool includeSuffix, bool includeBuild) const
{
  if (major_ < 0)
    return QString();
  QString text = QString::number(major_);
  if (minor_ < 0)
    return text;
  text += QLatin1Char('.') + QString::number(minor_);
  if (!includeRevision || revision_ < 0)
    return text;
  text += QLatin1Char('.') + QString::number(revision_);
  if (!includeSuffix || suffix_.isEmpty())
    return text;
  text += QLatin1Char('.') + suffix_;
  if (!includeBuild || build_ == -1)
    return text;
  return text + QLatin1Char('.') + QString::number(build_);
}

int VersionNumber::compare(const VersionNumber &b) const
{
  // Differences as wide integers: components near the int limits must
  // not wrap into the wrong sign.
  auto sign = [](long long difference) { return difference < 0 ? -1 : difference > 0 ? 1 : 0; };
  if (major_ != b.major_)
    return sign((long long)major_ - b.major_);
  if (minor_ == -1 || b.minor_ == -1)
    return 0;
  if (minor_ != b.minor_)
    return sign((long long)minor_ - b.minor_);
  if (revision_ == -1 || b.revision_ == -1)
    return 0;
  if (revision_ != b.revision_)
    return sign((long long)revision_ - b.revision_);
  if (build_ == -1 || b.build_ == -1)
    return 0;
  return sign((long long)build_ - b.build_);
}

void VersionNumber::clear()
{
  major_ = minor_ = revision_ = build_ = -1;
}

const VersionNumber &VersionNumber::productVersion()
{
  static const VersionNumber version(majorVersion(), minorVersion(), releaseRevision(), QString(), -1);
  return version;
}
