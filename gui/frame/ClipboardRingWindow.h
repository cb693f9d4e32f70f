#pragma once
// The clipboard ring: one button per clip, newest first.  A click pastes
// the clip; a clip's menu pastes or deletes it; selectPrevious steps back
// through the ring (the editor's "cycle clipboard ring").

#include "TolmDockWindow.h"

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
  void selectPrevious();

public slots:
  void fragmentClicked();
  void fragmentPaste();
  void fragmentDelete();
  void clearRing();

signals:
  void pasteText(const QString &text);

private:
  ClipboardToolButton *ownerOf(QObject *sender) const;
  QWidget *content_;
};
