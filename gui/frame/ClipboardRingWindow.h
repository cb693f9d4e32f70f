#pragma once
// The clipboard ring: one button per clip, newest first.  A click pastes
// the clip; a clip's menu pastes or deletes it; selectPrevious steps back
// through the ring (the editor's "cycle clipboard ring").

#include "TolmDockWindow.h"

#include <QStringList>

class ClipboardScrollView;
class ClipboardToolButton;

class ClipboardRingWindow : public TolmDockWindow
{
  Q_OBJECT
public:
  explicit ClipboardRingWindow(QWidget *parent);

  QString defaultDockSite(const QString &perspective) const override;
  // Puts a clip at the top of the ring.
  void addClip(const QString &text);
  QList<ClipboardToolButton *> clipButtons() const;
  ClipboardScrollView *view() const { return view_; }
  void selectPrevious();
  // Shows exactly these clips (oldest first, so the newest is at the top),
  // with the one at current on; the buttons shown before go.
  void setClips(const QStringList &texts, int current);

public slots:
  void fragmentClicked();
  void fragmentPaste();
  void fragmentDelete();
  void clearRing();

signals:
  void pasteText(const QString &text);
  // The clip at this position (0 the oldest) was clicked or pasted from its
  // menu, or deleted from its menu; the ring was cleared.
  void clipChosen(int index);
  void clipDeleted(int index);
  void ringCleared();

private:
  ClipboardToolButton *ownerOf(QObject *sender) const;
  QWidget *content_;
  ClipboardScrollView *view_;
};
