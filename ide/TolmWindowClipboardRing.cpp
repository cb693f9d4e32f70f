// The clipboard ring of the main window: the ring itself is the engine's
// (its texts, its current item and the saved copy in the settings); the
// Clipboard Ring window shows it, the editors add what they cut and copy
// and cycle through it, and a clip chosen in the window is pasted into the
// editor of the edit group.
#include "ClipboardRing.h"
#include "ClipboardRingWindow.h"
#include "CodeEdit.h"
#include "EnvironmentSettings.h"
#include "GUIBuilder.h"
#include "TolmAction.h"
#include "TolmCodeEdit.h"
#include "TolmWindow.h"
#include "WidgetStrip.h"

#include <QPointer>

void TolmWindow::attachClipboardRing(ClipboardRingWindow *view)
{
  if (clipboardRing_ || !view)
    return;
  auto *ring = new ClipboardRing(EnvironmentSettings::instance(), this);
  clipboardRing_ = ring;
  CodeEdit::setClipboardRing(ring);
  connect(ring, &QObject::destroyed, [ring] {
    // Only this ring is forgotten: a later main window may have its own.
    if (CodeEdit::clipboardRing() == ring)
      CodeEdit::setClipboardRing(nullptr);
  });

  QPointer<ClipboardRingWindow> shown(view);
  auto show = [ring, shown] {
    if (shown)
      shown->setClips(ring->items(), ring->currentIndex());
  };
  connect(ring, &ClipboardRing::changed, view, show);
  connect(view, &ClipboardRingWindow::clipChosen, ring, &ClipboardRing::setCurrentIndex);
  connect(view, &ClipboardRingWindow::clipDeleted, ring, &ClipboardRing::removeItem);
  connect(view, &ClipboardRingWindow::ringCleared, ring, &ClipboardRing::clearRing);
  connect(view, &ClipboardRingWindow::pasteText, this, [this](const QString &text) {
    if (TolmCodeEdit *code = currentCodeEdit(true))
      code->insertAsPaste(text);
  });

  // The window's strip pastes the whole ring into the editor and empties
  // the ring; the Edit menu's Clear Clipboard Ring does the same.
  for (const char *name : {"EditPasteAll", "EditClearClipboardRing"})
    if (auto *action = qobject_cast<TolmAction *>(GUIBuilder::findObject(QString::fromLatin1(name))))
      action->addTo(view->toolStrip());
  clipboardRingView_ = view;

  // The saved ring of the last run, when it is kept between runs.
  ring->restore();
  show();
}

void TolmWindow::clearClipboardRing()
{
  if (clipboardRingView_)
    clipboardRingView_->clearRing();
  else if (clipboardRing_)
    clipboardRing_->clearRing();
}

void TolmWindow::connectClipboardRing(TolmCodeEdit *code)
{
  if (!clipboardRing_)
    return;
  connect(code, &CodeEdit::textCut, clipboardRing_, &ClipboardRing::addClipboardItem);
  connect(code, &CodeEdit::textCopied, clipboardRing_, &ClipboardRing::addClipboardItem);
}
