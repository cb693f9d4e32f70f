// The gutter marks of the build's results: each error and warning of the
// transcript marks its line in the editors of its file, where the lines
// then move with the text as it is edited.

#include "BuildLog.h"
#include "CodeEditBuffer.h"
#include "Path.h"
#include "TolmCodeEdit.h"
#include "TolmWindow.h"

void TolmWindow::markBuildResults()
{
  for (TolmCodeEdit *code : codeEditors())
    markBuildResults(code);
}

void TolmWindow::markBuildResults(TolmCodeEdit *editor)
{
  if (!editor)
    return;
  CodeEditBuffer &buffer = editor->document()->buffer();
  const int marks = CodeEditBuffer::BuildError | CodeEditBuffer::BuildWarning;
  for (int line = 0; line < buffer.lineCount(); ++line)
    if (buffer.lineFlags(line) & marks)
      buffer.setLineFlags(line, buffer.lineFlags(line) & ~marks);
  BuildLog *log = buildLog();
  const Path file(editor->filePath());
  if (log && !editor->filePath().isEmpty())
    for (int i = 0; i < log->resultCount(); ++i) {
      const Bookmark b = log->trackedBookmark(i);
      // Kinds: 3 a warning, above 3 an error.
      if (b.kind() < 3 || b.line() <= 0 || b.location().isEmpty() || !(Path(b.location()) == file))
        continue;
      const int line = b.line() - 1;
      if (line >= buffer.lineCount())
        continue;
      buffer.setLineFlags(line, buffer.lineFlags(line) | (b.kind() > 3 ? CodeEditBuffer::BuildError
                                                                         : CodeEditBuffer::BuildWarning));
    }
  // Whether the marks show as icons is the editor's setting.
  editor->update();
}
