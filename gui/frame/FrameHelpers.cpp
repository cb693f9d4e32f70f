#include "FrameHelpers.h"

#include <QComboBox>
#include <QIcon>
#include <QPixmap>
#include <QWidget>

namespace {
MacroRecorder::State recorderState = MacroRecorder::Idle;
MacroRecorder::Macro &macroList()
{
  static MacroRecorder::Macro list;
  return list;
}
} // namespace

MacroRecorder::State MacroRecorder::state() { return recorderState; }

MacroRecorder::Macro MacroRecorder::macro() { return macroList(); }

void MacroRecorder::record(int command, const QString &text)
{
  if (recorderState == Recording)
    macroList().append({command, text});
}

void MacroRecorder::start()
{
  if (recorderState != Idle)
    return;
  recorderState = Recording;
  // A copy held elsewhere keeps its contents (the list is shared).
  macroList() = Macro();
}

void MacroRecorder::pause()
{
  if (recorderState == Recording)
    recorderState = Paused;
}

void MacroRecorder::resume()
{
  if (recorderState == Paused)
    recorderState = Recording;
}

void MacroRecorder::stop() { recorderState = Idle; }

void MacroRecorder::cancel()
{
  recorderState = Idle;
  macroList() = Macro();
}

QString shortCaption(const QString &caption)
{
  if (caption.size() > 30)
    return caption.left(27) + QStringLiteral("...");
  return caption;
}

QString shortCaption(const QWidget *widget) { return widget ? shortCaption(widget->windowTitle()) : QString(); }

void insertComboItems(QComboBox *combo, const QPixmap &pixmap, const QStringList &texts, int index)
{
  int at = index < 0 ? combo->count() : index;
  for (const QString &text : texts)
    combo->insertItem(at++, QIcon(pixmap), text);
}
