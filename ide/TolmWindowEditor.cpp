// The main window's side of the code editors' debugger marks: the
// execution line of the stopped program in the editor of its file.

#include "TolmWindow.h"

#include "TolmCodeEdit.h"

#include <QFileInfo>

namespace {
bool sameEditorFile(const QString &a, const QString &b)
{
  if (a.isEmpty() || b.isEmpty())
    return false;
  if (a == b)
    return true;
  const QFileInfo fa(a), fb(b);
  return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}
} // namespace

void TolmWindow::showExecutionLine()
{
  const bool stopped = state() == Stopped && stopLine() > 0;
  const QString file = stopped ? stopFile() : QString();
  for (TolmCodeEdit *edit : codeEditors())
    edit->setExecutionLine(stopped && sameEditorFile(edit->filePath(), file) ? stopLine() - 1 : -1);
}
