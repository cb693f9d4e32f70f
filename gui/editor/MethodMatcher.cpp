/*
 * Asks the clang index about the text an editor holds, unsaved edits included, and turns the
 * answers into function or #include entries that a typed key then narrows. The constructor calls
 * load(); when the index is busy, pending_ stays set and the caller has to call load() again.
 * load() and functionLine() both parse through translationUnit(), step through the bridge's
 * results one by one and dispose of the unit at the end. The index counts lines from 1, entries
 * from 0, and MatchData from 1 again. Without the process-wide arguments hook nothing is parsed.
 */
#include "MethodMatcher.h"

#include "ClangInterface.h"
#include "CodeEdit.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <climits>

namespace {

// A function-local static is built on first use, so the hook can be set at any time during
// start-up. It is empty until setCompileArguments() fills it.
MethodMatcher::CompileArguments &argumentsHook() {
  static MethodMatcher::CompileArguments hook;
  return hook;
}

// Functions and methods, their templates, constructors and destructors.
bool isFunctionKind(int kind) { return kind == 8 || kind == 21 || kind == 24 || kind == 25 || kind == 30; }

// Equal strings are settled without touching the disk. Otherwise canonical paths see through links
// and "..", and both files must exist, because two missing files would both give an empty
// canonical path and compare equal.
bool sameFile(const QString &a, const QString &b) {
  if (a == b) return true;
  const QFileInfo fa(a), fb(b);
  return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

// The editor's text parsed by the index with its file's compile
// arguments; null without index, path or arguments.
ClangTranslationUnit translationUnit(CodeEdit *editor, bool detailed, bool skipBodies) {
  // 0 stands for "no unit". load() has already tested for a busy index, but functionLine() relies
  // on this check.
  if (!clangBridge || !editor || clangBridge->isBusy()) return 0;
  const QString path = editor->document()->path().toString();
  if (path.isEmpty()) return 0;
  const QStringList arguments = MethodMatcher::compileArguments(path);
  if (arguments.isEmpty()) return 0;
  // The editor's text replaces the file on disk, so the reported lines fit what the user sees.
  const QList<ClangUnsavedFile> unsaved{ClangUnsavedFile(path, editor->text())};
  return clangBridge->parse(0, unsaved, arguments, detailed, skipBodies);
}

} // namespace

void MethodMatcher::setCompileArguments(CompileArguments arguments) { argumentsHook() = std::move(arguments); }

QStringList MethodMatcher::compileArguments(const QString &path) {
  return argumentsHook() ? argumentsHook()(path) : QStringList();
}

MethodMatcher::MethodMatcher(int mode, CodeEdit *editor) : mode_(mode), editor_(editor) { load(); }

bool MethodMatcher::load() {
  // A call made while the index answers another one would be refused: the
  // entries are read once it is free.
  pending_ = clangBridge && clangBridge->isBusy();
  // Returning before the clear keeps entries from an earlier load until new ones can be read.
  if (pending_) return false;
  entries_.clear();
  CodeEdit *editor = editor_;
  const ClangTranslationUnit unit = translationUnit(editor, true, false);
  // Still true: the attempt was made, the list is empty and nothing is pending.
  if (!unit) return true;
  const QString path = editor->document()->path().toString();
  if (mode_ == 1) {
    clangBridge->findDeclarations(unit, true);
    while (const ClangDeclaration *d = clangBridge->nextDeclaration()) {
      if (!isFunctionKind(d->cursorKind) || !sameFile(d->fileName, path)) continue;
      // The display name is also the searched name, so a key can match parameter types: "int"
      // finds "f(int)".
      entries_ << Entry{QString(), d->displayName, d->displayName, QString(), d->line - 1};
    }
  } else {
    clangBridge->findInclusions(unit);
    const CodeEditBuffer &b = editor->document()->buffer();
    while (const ClangLocation *l = clangBridge->nextLocation()) {
      // The range check keeps lineText(), which counts from 0, inside the buffer.
      if (!sameFile(l->fileName, path) || l->line < 1 || l->line > b.lineCount()) continue;
      const QString text = b.lineText(l->line - 1);
      entries_ << Entry{text, QString(), text, QString(), l->line - 1};
    }
  }
  clangBridge->disposeTranslationUnit(unit);
  return true;
}

QList<MatchData> MethodMatcher::matches(const QString &typed) {
  // An empty key is found at position 0 of any text, so it lists every entry.
  const QString key = typed.toLower();
  QList<MatchData> out;
  for (const Entry &e : entries_) {
    MatchData m;
    if (!e.lineText.isEmpty()) {
      if (!e.lineText.toLower().contains(key)) continue;
      m.text = e.lineText.simplified();
      // The position is looked up again because simplified() shifts the text: in "  #include
      // <map>" the key "map" is at 12, in the shown text at 10.
      m.matchStart = int(m.text.toLower().indexOf(key));
      m.icon = includeIcon();
      m.thirdText = e.lineText;
    } else {
      const int at = int(e.name.toLower().indexOf(key));
      if (at < 0) continue;
      if (!e.scope.isEmpty()) {
        m.text = e.scope + QStringLiteral("::") + e.name;
        // The 2 is the length of "::". Scope "Foo", name "bar()" and key "ar" give 3 + 2 + 1 = 6.
        m.matchStart = int(e.scope.size()) + 2 + at;
      } else {
        m.text = e.name;
        m.matchStart = at;
      }
      m.icon = methodIcon();
      // The index's display name carries the parameter types; the place
      // is shown by the bare name as the source spells it.
      m.thirdText = e.name.section(QLatin1Char('('), 0, 0);
    }
    m.matchLength = int(key.size());
    m.first = e.line + 1;
    out << m;
  }
  return out;
}

int MethodMatcher::functionLine(CodeEdit *editor, bool next) {
  // The value for "none" is also the start of the search for the smallest or largest line.
  int best = next ? INT_MAX : -1;
  const ClangTranslationUnit unit = translationUnit(editor, true, false);
  if (!unit) return best;
  const QString path = editor->document()->path().toString();
  const int caret = editor->document()->caret().line;
  clangBridge->findDeclarations(unit, true);
  while (const ClangDeclaration *d = clangBridge->nextDeclaration()) {
    if (!isFunctionKind(d->cursorKind) || !sameFile(d->fileName, path)) continue;
    const int l = d->line - 1;
    if (next && caret < l && l < best) best = l;
    if (!next && l < caret && l > best) best = l;
  }
  clangBridge->disposeTranslationUnit(unit);
  return best;
}

QPixmap MethodMatcher::includeIcon() {
  // Drawn on the first call and kept, since a pixmap can only be made once the application object
  // exists.
  static QPixmap pm;
  if (pm.isNull()) {
    // A page with a folded corner.
    pm = QPixmap(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath page;
    page.moveTo(3.5, 1.5);
    page.lineTo(10, 1.5);
    page.lineTo(13.5, 5);
    page.lineTo(13.5, 14.5);
    page.lineTo(3.5, 14.5);
    page.closeSubpath();
    p.setPen(QPen(QColor(0x50, 0x60, 0x78), 1));
    p.setBrush(QColor(0xf4, 0xf7, 0xfc));
    p.drawPath(page);
    p.drawLine(QPointF(10, 1.5), QPointF(10, 5));
    p.drawLine(QPointF(10, 5), QPointF(13.5, 5));
    p.setPen(QPen(QColor(0x30, 0x70, 0xc0), 1));
    for (int y : {7, 9, 11}) p.drawLine(QPointF(5.5, y + 0.5), QPointF(11.5, y + 0.5));
  }
  return pm;
}

QPixmap MethodMatcher::methodIcon() {
  static QPixmap pm;
  if (pm.isNull()) {
    // A violet cube face.
    pm = QPixmap(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath cube;
    cube.moveTo(8, 2);
    cube.lineTo(14, 5);
    cube.lineTo(14, 11);
    cube.lineTo(8, 14);
    cube.lineTo(2, 11);
    cube.lineTo(2, 5);
    cube.closeSubpath();
    p.setPen(QPen(QColor(0x5a, 0x2d, 0x8c), 1));
    p.setBrush(QColor(0x9b, 0x6b, 0xd6));
    p.drawPath(cube);
    p.drawLine(QPointF(2, 5), QPointF(8, 8));
    p.drawLine(QPointF(8, 8), QPointF(14, 5));
    p.drawLine(QPointF(8, 8), QPointF(8, 14));
  }
  return pm;
}
