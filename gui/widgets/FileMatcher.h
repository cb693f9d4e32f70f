#pragma once
// Completes a typed file or directory path from the file system: the
// entries of the typed path's directory whose names begin with its last
// part, directories with a trailing "/", in the order of their names.
// Letter case counts, as it does in the file system; names beginning with
// "." are offered only when the typed part begins with one.

#include "MatchIterator.h"

class FileMatcher : public MatchIterator {
public:
  enum Mode { Files = 0, Directories = 1 };
  explicit FileMatcher(int mode = Files) : mode_(mode) {}
  QList<MatchData> matches(const QString &typed) override;
  int mode() const { return mode_; }

private:
  int mode_;
};
