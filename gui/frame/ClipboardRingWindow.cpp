/*
 * Shows the clips as a column of checkable buttons and turns clicks and menu choices into signals
 * that carry a clip's index. The child buttons of the content widget are themselves the list; no
 * second one is kept. Their order is that of creation, so index 0 is the oldest clip, while the
 * layout shows the newest at the top. A button leaves the ring when its object name is cleared,
 * even though it is destroyed later.
 */
#include "ClipboardRingWindow.h"

#include "ClipboardScrollView.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "TolmPopupMenu.h"
#include "TolmToolButton.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

ClipboardRingWindow::ClipboardRingWindow(QWidget *parent)
  : TolmDockWindow(QStringLiteral("Clipboard &Ring"), QStringLiteral("ClipboardRingWindow"), parent,
                   QStringLiteral("$ide_clipboard_ring"))
{
  content_ = new QWidget;
  content_->setObjectName(QStringLiteral("clipboard-ring-content"));
  auto *layout = new QVBoxLayout(content_);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  // The stretch stays last, since buttons are inserted at 0; it takes the spare height and keeps
  // the clips at the top.
  layout->addStretch(100);
  view_ = new ClipboardScrollView(content_, this);
  mainLayout()->addWidget(view_, 100);
}

QString ClipboardRingWindow::defaultDockSite(const QString &) const { return QStringLiteral("DockRightMiddle"); }

QList<ClipboardToolButton *> ClipboardRingWindow::clipButtons() const
{
  // The name test leaves out buttons that wait for deleteLater(): they are still children but no
  // longer count for an index.
  QList<ClipboardToolButton *> list;
  for (QObject *child : content_->children())
    if (auto *button = qobject_cast<ClipboardToolButton *>(child); button && button->objectName() == "clipboard-ring-button")
      list << button;
  return list;
}

void ClipboardRingWindow::addClip(const QString &text)
{
  auto *button = new ClipboardToolButton(content_, QStringLiteral("clipboard-ring-button"));
  button->setClipText(text);
  button->setCheckable(true);
  // Buttons of the same parent exclude each other, so checking one clip unchecks the one before.
  button->setAutoExclusive(true);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Tall enough for the lines the button draws (a clip of blank lines
  // still shows one).
  const int lines = qMax(1, int(button->shownLines().size()));
  button->setFixedHeight(lines * button->fontMetrics().lineSpacing() + 4);
  // The menu is a child of the button: it is destroyed with it, and ownerOf() can climb from an
  // action to its clip.
  auto *menu = new TolmPopupMenu(button);
  QAction *paste = menu->addAction(QStringLiteral("&Paste"));
  paste->setObjectName(QStringLiteral("Paste"));
  paste->setStatusTip(QStringLiteral("Pastes the item into the active document."));
  paste->setWhatsThis(QStringLiteral("<b>Paste&nbsp</b><p>Copies the contents of the clipboard ring item to the insertion "
                                     "point and removes any selection."));
  QAction *remove = menu->addAction(QStringLiteral("&Delete"));
  remove->setObjectName(QStringLiteral("Delete"));
  remove->setStatusTip(QStringLiteral("Removes the item from the clipboard ring."));
  remove->setWhatsThis(QStringLiteral("<b>Delete</b><p>Removes the item from the clipboard ring."));
  connect(paste, &QAction::triggered, this, &ClipboardRingWindow::fragmentPaste);
  connect(remove, &QAction::triggered, this, &ClipboardRingWindow::fragmentDelete);
  button->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(button, &QWidget::customContextMenuRequested, menu,
          [menu, button](const QPoint &at) { menu->popup(button->mapToGlobal(at)); });
  connect(button, &QToolButton::clicked, this, &ClipboardRingWindow::fragmentClicked);
  static_cast<QVBoxLayout *>(content_->layout())->insertWidget(0, button);
  button->show();
}

ClipboardToolButton *ClipboardRingWindow::ownerOf(QObject *sender) const
{
  // A menu action is the sender, so the way up goes from action to menu to button.
  for (QObject *o = sender; o; o = o->parent())
    if (auto *button = qobject_cast<ClipboardToolButton *>(o))
      return button;
  return nullptr;
}

void ClipboardRingWindow::fragmentClicked()
{
  if (auto *button = qobject_cast<ClipboardToolButton *>(sender())) {
    // Index and text are read before the first signal, because a receiver may rebuild the ring
    // through setClips().
    const int index = int(clipButtons().indexOf(button));
    const QString text = button->clipText();
    emit clipChosen(index);
    emit pasteText(text);
  }
}

void ClipboardRingWindow::fragmentPaste()
{
  if (ClipboardToolButton *button = ownerOf(sender())) {
    const int index = int(clipButtons().indexOf(button));
    const QString text = button->clipText();
    emit clipChosen(index);
    emit pasteText(text);
  }
}

void ClipboardRingWindow::fragmentDelete()
{
  if (ClipboardToolButton *button = ownerOf(sender())) {
    // Must come before the name is cleared, or the button would no longer be found and the index
    // would be -1.
    const int index = int(clipButtons().indexOf(button));
    button->setObjectName(QString()); // no longer a clip of the ring
    button->hide();
    // The sender is an action owned by this button, so the button may only go once the event is
    // done.
    button->deleteLater();
    emit clipDeleted(index);
  }
}

void ClipboardRingWindow::clearRing()
{
  qDeleteAll(clipButtons());
  // Empties the stored contents as well, if that option exists.
  if (EnvironmentSettings *settings = EnvironmentSettings::instance())
    if (EnvironmentPropertyValue *contents = settings->option(QStringLiteral("Environment/Clipboard Ring/Contents")))
      contents->setValue(QString());
  emit ringCleared();
}

// Takes the texts oldest first, and current counts in the same order: for "a", "b" and 1, the
// button of "b" is checked and stands at the top. An index out of range checks none.
void ClipboardRingWindow::setClips(const QStringList &texts, int current)
{
  // A button may be the sender of the signal that led here: it goes after
  // the event.
  for (ClipboardToolButton *button : clipButtons()) {
    button->setObjectName(QString());
    button->hide();
    button->deleteLater();
  }
  for (const QString &text : texts)
    addClip(text);
  const QList<ClipboardToolButton *> buttons = clipButtons();
  if (current >= 0 && current < buttons.size())
    buttons[current]->setChecked(true);
  // The newest clip, at the top, is the one in view.
  view_->verticalScrollBar()->setValue(0);
}

void ClipboardRingWindow::selectPrevious()
{
  const QList<ClipboardToolButton *> buttons = clipButtons();
  const int n = buttons.size();
  if (n == 0)
    return;
  // With no clip checked, the search leaves 0, and the step back then wraps to the newest clip.
  int a = 0;
  for (int i = 0; i < n; ++i)
    if (buttons[i]->isChecked())
      a = i;
  // Adding n keeps the value from going negative: of 3 clips, 0 leads to (0 + 3 - 1) % 3 = 2.
  // setChecked() does not emit clicked(), so nothing is pasted.
  buttons[(a + n - 1) % n]->setChecked(true);
}
