#include "TextDiff.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace {

// The stone step costs about one binary search per pair of equal lines;
// beyond this many pairs per line the match is found by Myers' method.
constexpr int64_t StonePairsPerLine = 8;
constexpr int64_t StonePairsFloor = 100000;
// An edit path longer than this within one split of Myers' method (texts
// that have little in common) is cut short at the furthest point reached,
// so that unrelated texts cost time in proportion to their length times
// this bound rather than to the square of their length.  The script is
// then a near-shortest one; below the bound it is exact.
constexpr int TooExpensive = 4096;

// Myers' linear-space longest common subsequence over class ids; records
// each matched pair (0-based in a and b) through match.
class MyersMatcher {
public:
  MyersMatcher(const std::vector<int> &a, const std::vector<int> &b, std::vector<int> &matchOfA)
      : a_(a), b_(b), match_(matchOfA)
  {
    const size_t size = 2 * (a.size() + b.size()) + 8;
    forward_.assign(size, 0);
    backward_.assign(size, 0);
  }

  void run() { solve(0, int(a_.size()), 0, int(b_.size())); }

private:
  void solve(int aLo, int aHi, int bLo, int bHi)
  {
    // Iterative on the right part, recursive on the left: the depth stays
    // near the logarithm of the edit count.
    for (;;) {
      while (aLo < aHi && bLo < bHi && a_[aLo] == b_[bLo])
        match_[aLo++] = bLo++;
      while (aLo < aHi && bLo < bHi && a_[aHi - 1] == b_[bHi - 1])
        match_[--aHi] = --bHi;
      if (aLo == aHi || bLo == bHi)
        return;
      int x = 0, y = 0;
      split(aLo, aHi, bLo, bHi, x, y);
      solve(aLo, aLo + x, bLo, bLo + y);
      aLo += x;
      bLo += y;
    }
  }

  // A point (x, y), relative to (aLo, bLo), on a shortest edit path with
  // edits on both sides of it.
  void split(int aLo, int aHi, int bLo, int bHi, int &sx, int &sy)
  {
    const int n = aHi - aLo, m = bHi - bLo;
    const int delta = n - m;
    const bool odd = (delta & 1) != 0;
    const int limit = (n + m + 1) / 2;
    const int offset = limit + 1;
    int *vf = forward_.data();
    int *vb = backward_.data();
    vf[offset + 1] = 0;
    vb[offset + 1] = 0;
    for (int d = 0; d <= limit; ++d) {
      for (int k = -d; k <= d; k += 2) {
        int x;
        if (k == -d || (k != d && vf[offset + k - 1] < vf[offset + k + 1]))
          x = vf[offset + k + 1];
        else
          x = vf[offset + k - 1] + 1;
        int y = x - k;
        while (x < n && y < m && a_[aLo + x] == b_[bLo + y]) {
          ++x;
          ++y;
        }
        vf[offset + k] = x;
        const int kb = delta - k;
        if (odd && kb >= -(d - 1) && kb <= d - 1 && x + vb[offset + kb] >= n) {
          sx = x;
          sy = y;
          return;
        }
      }
      for (int k = -d; k <= d; k += 2) {
        int x;
        if (k == -d || (k != d && vb[offset + k - 1] < vb[offset + k + 1]))
          x = vb[offset + k + 1];
        else
          x = vb[offset + k - 1] + 1;
        int y = x - k;
        while (x < n && y < m && a_[aHi - 1 - x] == b_[bHi - 1 - y]) {
          ++x;
          ++y;
        }
        vb[offset + k] = x;
        const int kf = delta - k;
        if (!odd && kf >= -d && kf <= d && x + vf[offset + kf] >= n) {
          sx = n - x;
          sy = m - y;
          return;
        }
      }
      if (d >= TooExpensive) {
        // The furthest-reaching forward and backward points; the better
        // one splits the problem.
        int bestForward = -1, fx = 0, fy = 0;
        int bestBackward = -1, bx = n, by = m;
        for (int k = -d; k <= d; k += 2) {
          const int x = std::min(vf[offset + k], n), y = x - k;
          if (y >= 0 && y <= m && x + y > bestForward) {
            bestForward = x + y;
            fx = x;
            fy = y;
          }
          const int xb = std::min(vb[offset + k], n), yb = xb - k;
          if (yb >= 0 && yb <= m && xb + yb > bestBackward) {
            bestBackward = xb + yb;
            bx = n - xb;
            by = m - yb;
          }
        }
        if (bestForward >= bestBackward) {
          sx = fx;
          sy = fy;
        } else {
          sx = bx;
          sy = by;
        }
        if ((sx == 0 && sy == 0) || (sx == n && sy == m)) {
          sx = n / 2;
          sy = m / 2;
        }
        return;
      }
    }
    // Not reached: a path of at most n + m edits always exists.
    sx = n;
    sy = m;
  }

  const std::vector<int> &a_;
  const std::vector<int> &b_;
  std::vector<int> &match_;
  std::vector<int> forward_, backward_;
};

} // namespace

int TextDiff::lineHash(const QString &line)
{
  uint32_t sum = 1;
  const int length = int(line.size());
  const QChar *data = line.constData();
  for (int k = 0; k < length; ++k)
    sum += uint32_t(data[k].unicode()) << ((7 * k) % 16);
  const int32_t s = int32_t(sum);
  const int32_t d = (s >> 16) + (s & 0xFFFF);
  return (d >> 16) + int32_t(int16_t(uint16_t(d & 0xFFFF)));
}

void TextDiff::reset()
{
  left_ = right_ = nullptr;
  leftCount_ = rightCount_ = prefix_ = suffix_ = 0;
  std::vector<int>().swap(leftHash_);
  std::vector<int>().swap(rightHash_);
  std::vector<int>().swap(leftClass_);
  std::vector<int>().swap(member_);
  std::vector<Candidate>().swap(candidates_);
  std::vector<int>().swap(klist_);
  std::vector<int>().swap(J_);
  matchingPairs_ = 0;
}

QList<TextDiffChange> TextDiff::compare(const QStringList &left, const QStringList &right)
{
  QList<TextDiffChange> changes;
  lastMethod_ = None;
  if (left.size() == right.size() && left == right)
    return changes;
  prepare(left, right);
  prune();
  equivalence();
  const int64_t remaining = int64_t(leftCount_ - prefix_ - suffix_) + (rightCount_ - prefix_ - suffix_);
  if (matchingPairs_ <= StonePairsPerLine * remaining + StonePairsFloor) {
    lastMethod_ = Stone;
    unravel(stone());
  } else {
    lastMethod_ = Myers;
    myersMatch();
  }
  check();
  output(changes);
  reset();
  return changes;
}

QList<TextDiffChange> TextDiff::compareCharacters(const QString &left, const QString &right)
{
  QStringList a, b;
  a.reserve(left.size());
  b.reserve(right.size());
  for (QChar c : left)
    a.append(QString(c));
  for (QChar c : right)
    b.append(QString(c));
  TextDiff diff;
  return diff.compare(a, b);
}

void TextDiff::prepare(const QStringList &left, const QStringList &right)
{
  left_ = &left;
  right_ = &right;
  leftCount_ = int(left.size());
  rightCount_ = int(right.size());
  leftHash_.assign(size_t(leftCount_) + 1, 0);
  rightHash_.assign(size_t(rightCount_) + 1, 0);
  for (int i = 0; i < leftCount_; ++i)
    leftHash_[size_t(i) + 1] = lineHash(left.at(i));
  for (int i = 0; i < rightCount_; ++i)
    rightHash_[size_t(i) + 1] = lineHash(right.at(i));
}

void TextDiff::prune()
{
  // Lines are equal when their texts are, not merely their hashes: a
  // hash collision in the prefix or suffix must not pass for a match.
  const QStringList &a = *left_, &b = *right_;
  prefix_ = 0;
  while (prefix_ < leftCount_ && prefix_ < rightCount_ && leftHash_[size_t(prefix_) + 1] == rightHash_[size_t(prefix_) + 1] &&
         a.at(prefix_) == b.at(prefix_))
    ++prefix_;
  suffix_ = 0;
  while (suffix_ < leftCount_ - prefix_ && suffix_ < rightCount_ - prefix_ &&
         leftHash_[size_t(leftCount_ - suffix_)] == rightHash_[size_t(rightCount_ - suffix_)] &&
         a.at(leftCount_ - 1 - suffix_) == b.at(rightCount_ - 1 - suffix_))
    ++suffix_;
}

void TextDiff::equivalence()
{
  // Sort each side's remaining lines by hash, then text, then serial; a
  // class is one exact text.
  const QStringList &a = *left_, &b = *right_;
  const int lm = leftCount_ - prefix_ - suffix_;
  const int rn = rightCount_ - prefix_ - suffix_;
  auto lessBy = [](const std::vector<int> &hash, const QStringList &lines, int offset) {
    return [&hash, &lines, offset](int x, int y) {
      const int hx = hash[size_t(offset + x)], hy = hash[size_t(offset + y)];
      if (hx != hy)
        return hx < hy;
      const int c = lines.at(offset + x - 1).compare(lines.at(offset + y - 1));
      if (c != 0)
        return c < 0;
      return x < y;
    };
  };
  std::vector<int> leftSorted(static_cast<size_t>(lm)), rightSorted(static_cast<size_t>(rn));
  std::iota(leftSorted.begin(), leftSorted.end(), 1);
  std::iota(rightSorted.begin(), rightSorted.end(), 1);
  std::sort(leftSorted.begin(), leftSorted.end(), lessBy(leftHash_, a, prefix_));
  std::sort(rightSorted.begin(), rightSorted.end(), lessBy(rightHash_, b, prefix_));

  // Member vector: right serials in sorted order, each class's first
  // negated, closed by -1.
  member_.assign(size_t(rn) + 2, 0);
  std::vector<int> classSize(size_t(rn) + 2, 0);
  int classStart = 0;
  for (int p = 1; p <= rn; ++p) {
    const int serial = rightSorted[size_t(p) - 1];
    bool starts = p == 1;
    if (!starts) {
      const int prev = rightSorted[size_t(p) - 2];
      starts = rightHash_[size_t(prefix_ + prev)] != rightHash_[size_t(prefix_ + serial)] ||
               b.at(prefix_ + prev - 1) != b.at(prefix_ + serial - 1);
    }
    if (starts)
      classStart = p;
    ++classSize[size_t(classStart)];
    member_[size_t(p)] = starts ? -serial : serial;
  }
  member_[size_t(rn) + 1] = -1;

  // Equiv and unsort: each left line gets the first member of its class.
  leftClass_.assign(size_t(lm) + 1, 0);
  matchingPairs_ = 0;
  int p = 1;
  for (int q = 0; q < lm; ++q) {
    const int serial = leftSorted[size_t(q)];
    const int hl = leftHash_[size_t(prefix_ + serial)];
    const QString &text = a.at(prefix_ + serial - 1);
    // Advance p to the first class not before this line's text.
    while (p <= rn) {
      const int rs = -member_[size_t(p)] > 0 ? -member_[size_t(p)] : member_[size_t(p)];
      const int hr = rightHash_[size_t(prefix_ + rs)];
      int c = hr < hl ? -1 : hr > hl ? 1 : b.at(prefix_ + rs - 1).compare(text);
      if (c >= 0) {
        if (c == 0) {
          leftClass_[size_t(serial)] = p;
          matchingPairs_ += classSize[size_t(p)];
        }
        break;
      }
      // Skip the whole class.
      ++p;
      while (p <= rn && member_[size_t(p)] > 0)
        ++p;
    }
  }
}

int TextDiff::stone()
{
  const int lm = leftCount_ - prefix_ - suffix_;
  const int rn = rightCount_ - prefix_ - suffix_;
  candidates_.clear();
  candidates_.push_back({0, 0, 0});
  klist_.assign(size_t(std::min(lm, rn)) + 2, 0);
  int k = 0;
  auto search = [this](int kk, int y) {
    if (candidates_[size_t(klist_[size_t(kk)])].right < y)
      return kk + 1;
    int i = 0, j = kk + 1, l;
    for (;;) {
      l = (i + j) / 2;
      if (l <= i)
        break;
      const int t = candidates_[size_t(klist_[size_t(l)])].right;
      if (t > y)
        j = l;
      else if (t < y)
        i = l;
      else
        return l;
    }
    return l + 1;
  };
  for (int i = 1; i <= lm; ++i) {
    int j = leftClass_[size_t(i)];
    if (j == 0)
      continue;
    int y = -member_[size_t(j)];
    int oldl = 0;
    int oldc = klist_[0];
    do {
      if (y <= candidates_[size_t(oldc)].right)
        continue;
      const int l = search(k, y);
      if (l != oldl + 1)
        oldc = klist_[size_t(l) - 1];
      if (l <= k) {
        if (candidates_[size_t(klist_[size_t(l)])].right <= y)
          continue;
        const int tc = klist_[size_t(l)];
        candidates_.push_back({i, y, oldc});
        klist_[size_t(l)] = int(candidates_.size()) - 1;
        oldc = tc;
        oldl = l;
      } else {
        candidates_.push_back({i, y, oldc});
        klist_[size_t(l)] = int(candidates_.size()) - 1;
        ++k;
        break;
      }
    } while ((y = member_[size_t(++j)]) > 0);
  }
  return klist_[size_t(k)];
}

void TextDiff::unravel(int chainEnd)
{
  J_.assign(size_t(leftCount_) + 2, 0);
  for (int i = 1; i <= leftCount_; ++i)
    J_[size_t(i)] = i <= prefix_ ? i : i > leftCount_ - suffix_ ? i + rightCount_ - leftCount_ : 0;
  for (int q = chainEnd; candidates_[size_t(q)].right != 0; q = candidates_[size_t(q)].previous)
    J_[size_t(candidates_[size_t(q)].left + prefix_)] = candidates_[size_t(q)].right + prefix_;
}

void TextDiff::myersMatch()
{
  const int lm = leftCount_ - prefix_ - suffix_;
  const int rn = rightCount_ - prefix_ - suffix_;
  // Class ids: the first member index of the class; lines of the left
  // without a class get ids no right line has.
  std::vector<int> a(static_cast<size_t>(lm)), b(static_cast<size_t>(rn));
  for (int p = 1, cls = 0; p <= rn; ++p) {
    const int v = member_[size_t(p)];
    if (v < 0)
      cls = p;
    b[size_t(std::abs(v)) - 1] = cls;
  }
  for (int i = 1; i <= lm; ++i)
    a[size_t(i) - 1] = leftClass_[size_t(i)] != 0 ? leftClass_[size_t(i)] : -i;
  std::vector<int> match(static_cast<size_t>(lm), -1);
  MyersMatcher(a, b, match).run();
  J_.assign(size_t(leftCount_) + 2, 0);
  for (int i = 1; i <= leftCount_; ++i)
    J_[size_t(i)] = i <= prefix_ ? i : i > leftCount_ - suffix_ ? i + rightCount_ - leftCount_ : 0;
  for (int i = 0; i < lm; ++i)
    if (match[size_t(i)] >= 0)
      J_[size_t(prefix_ + i + 1)] = prefix_ + match[size_t(i)] + 1;
}

void TextDiff::check()
{
  // A matched pair whose texts differ is no match.
  const QStringList &a = *left_, &b = *right_;
  int lastRight = 0;
  for (int i = 1; i <= leftCount_; ++i) {
    const int j = J_[size_t(i)];
    if (j == 0)
      continue;
    if (j <= lastRight || j > rightCount_ || a.at(i - 1) != b.at(j - 1))
      J_[size_t(i)] = 0;
    else
      lastRight = j;
  }
}

void TextDiff::output(QList<TextDiffChange> &changes)
{
  const int m = leftCount_, n = rightCount_;
  auto record = [&changes](int a, int b, int c, int d) {
    if (a > b && c > d)
      return;
    TextDiffChange change;
    change.leftFirst = a > b ? b : a;
    change.leftLast = b;
    change.rightFirst = c > d ? d : c;
    change.rightLast = d;
    change.kind = a > b ? TextDiffChange::Inserted : c > d ? TextDiffChange::Deleted : TextDiffChange::Changed;
    changes.append(change);
  };
  if (m == 0) {
    record(1, 0, 1, n);
    return;
  }
  J_[0] = 0;
  J_[size_t(m) + 1] = n + 1;
  for (int i0 = 1, i1; i0 <= m; i0 = i1 + 1) {
    while (i0 <= m && J_[size_t(i0)] == J_[size_t(i0) - 1] + 1)
      ++i0;
    const int j0 = J_[size_t(i0) - 1] + 1;
    i1 = i0 - 1;
    while (i1 < m && J_[size_t(i1) + 1] == 0)
      ++i1;
    const int j1 = J_[size_t(i1) + 1] - 1;
    J_[size_t(i1)] = j1;
    record(i0, i1, j0, j1);
  }
}
