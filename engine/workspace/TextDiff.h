#pragma once
// The line difference engine: a longest common subsequence of two line
// lists in the manner of the classic Unix diff (prepare, prune, sort,
// equiv, unsort, stone, unravel, check, output), over strings rather than
// files.  Lines are grouped into classes by their exact text, so the match
// found is always a longest one and the changes are a shortest edit script.
//
// Where the lines shared by the two sides are so frequent that the stone
// step's work (one binary search per pair of equal lines) would grow with
// the square of the line count, the match vector is found instead by the
// linear-space O((N+M)D) method of Myers; both give a longest common
// subsequence, so the changed line sets have the same size.  Only for
// texts with little in common (an edit path of thousands of lines within
// one split) is Myers' method cut short, for time linear in the length,
// and the script is then near-shortest rather than shortest.
//
// One object does one comparison at a time; its working state is freed
// when compare returns.

#include "TextDiffChange.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class TextDiff {
public:
  // The changes turning left into right, in order of increasing line
  // numbers; empty when the texts are equal.
  QList<TextDiffChange> compare(const QStringList &left, const QStringList &right);

  // The changes between two strings taken one UTF-16 code unit a line;
  // the ranges count characters from 1.
  static QList<TextDiffChange> compareCharacters(const QString &left, const QString &right);

  // The hash of one line: over its code units u0, u1, ... a 32-bit sum
  // starting with 1 to which u_k << ((7 k) mod 16) is added, folded to
  // about 17 bits.  An empty line hashes to 1.
  static int lineHash(const QString &line);

  // Which method found the last match vector (for tests and benches).
  enum Method { None, Stone, Myers };
  Method lastMethod() const { return lastMethod_; }

private:
  void prepare(const QStringList &left, const QStringList &right);
  void prune();
  void equivalence();
  int stone();
  void unravel(int chainEnd);
  void myersMatch();
  void check();
  void output(QList<TextDiffChange> &changes);
  void reset();

  const QStringList *left_ = nullptr;
  const QStringList *right_ = nullptr;
  int leftCount_ = 0, rightCount_ = 0;
  int prefix_ = 0, suffix_ = 0;
  std::vector<int> leftHash_, rightHash_;   // indexed from 1
  std::vector<int> leftClass_;              // per remaining left line: first member index, 0 none
  std::vector<int> member_;                 // right serials, class starts negated, ends with -1
  struct Candidate {
    int left;
    int right;
    int previous;
  };
  std::vector<Candidate> candidates_;
  std::vector<int> klist_;
  std::vector<int> J_;                      // 0 .. leftCount + 1
  int64_t matchingPairs_ = 0;
  Method lastMethod_ = None;
};
