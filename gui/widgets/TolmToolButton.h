#pragma once
// The tool button of every window: a Shift- or Control-click emits
// shiftClicked() instead of clicked(), and text buttons show their label on
// one of four gradients, one per look.

#include "TolmLinearGradient.h"

#include <QToolBar>
#include <QToolButton>

class TolmToolButton : public QToolButton {
  Q_OBJECT
public:
  explicit TolmToolButton(QWidget *parent = nullptr, const QString &name = QString());
  TolmToolButton(Qt::ArrowType arrow, QWidget *parent = nullptr, const QString &name = QString());
  TolmToolButton(const QIcon &icon, const QString &textLabel, const QString &groupText, const QObject *receiver,
                 const char *slot, QWidget *parent, const QString &name = QString());
  // A text button named "tool-no-background": the label drawn on the normal
  // gradient, and on the other one when hovered, on, or on and hovered.
  TolmToolButton(const TolmLinearGradient &normal, const TolmLinearGradient &other, const QString &text,
                 QWidget *parent, const QFont &font);
  TolmToolButton(const TolmLinearGradient &normal, const TolmLinearGradient &other, const QString &text,
                 QWidget *parent);

  void setNormalGradient(const TolmLinearGradient &gradient);
  void setHoverGradient(const TolmLinearGradient &gradient);
  void setPressedGradient(const TolmLinearGradient &gradient);
  void setCheckedGradient(const TolmLinearGradient &gradient);
  void setGradients(const TolmLinearGradient &normal, const TolmLinearGradient &pressed,
                    const TolmLinearGradient &hover, const TolmLinearGradient &checked, const QString &text);
  void setGradients(const TolmLinearGradient &normal, const TolmLinearGradient &other, const QString &text);
  void setGradients(const TolmLinearGradient &normal, const TolmLinearGradient &other);

  const TolmLinearGradient &normalGradient() const { return normalGradient_; }
  const TolmLinearGradient &hoverGradient() const { return hoverGradient_; }
  const TolmLinearGradient &pressedGradient() const { return pressedGradient_; }
  const TolmLinearGradient &checkedGradient() const { return checkedGradient_; }

  // The label text; a text button rebuilds its pictures when it changes.
  void setTextLabel(const QString &text, bool toolTip = true);
  QString textLabel() const { return text(); }

  // A document's heading button with unsaved changes: drawn on the Orange
  // gradient (Dark Orange when pressed, hovered or on) in any style.
  void setDocumentModified(bool modified);
  bool isDocumentModified() const { return documentModified_; }

  void setShiftClickable(bool on) { shiftClickable_ = on; }
  bool isShiftClickable() const { return shiftClickable_; }
  bool iconsDirty() const { return iconsDirty_; }

public slots:
  // Opens the popup menu; a TolmPopupMenu first drops its accelerators.
  void openPopup();

signals:
  void shiftClicked();

protected:
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  void init();
  void rebuildTextPixmaps();
  bool replace(TolmLinearGradient &member, const TolmLinearGradient &gradient);

  bool documentModified_ = false;
  bool shiftClickable_ = false;
  bool modifierPressed_ = false;
  bool iconsDirty_ = false;
  TolmLinearGradient normalGradient_;
  TolmLinearGradient hoverGradient_;
  TolmLinearGradient pressedGradient_;
  TolmLinearGradient checkedGradient_;
};

// The tool button of fluent panels: the plain tool-button drawing; the
// Office style gives it a menu part along its bottom.
class FluentToolButton : public TolmToolButton {
  Q_OBJECT
public:
  explicit FluentToolButton(QWidget *parent = nullptr, const QString &name = QString());
};

// A button of the clipboard ring: the first three lines of its clip.
class ClipboardToolButton : public QToolButton {
  Q_OBJECT
public:
  explicit ClipboardToolButton(QWidget *parent = nullptr, const QString &name = QString());
  void setClipText(const QString &text);
  QString clipText() const { return clipText_; }
  // The lines drawn: non-empty lines of the clip, at most three.
  QStringList shownLines() const;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QString clipText_;
};

// A tool bar whose frame is the plain dock frame.
class TolmToolBar : public QToolBar {
  Q_OBJECT
public:
  explicit TolmToolBar(QWidget *parent = nullptr, const QString &name = QString());
  // Ends a tool bar built from the GUI description: a 3-pixel piece of the
  // bar's background.
  void addDecoration();
  // The perspectives (comma-separated names) the bar shows in by default.
  void setPerspectives(const QString &commaSeparated);
  QStringList perspectives() const { return perspectives_; }
  void setLabel(const QString &label) { setWindowTitle(label); }
  QString label() const { return windowTitle(); }

private:
  QStringList perspectives_;
};

class ToolBarDecoration : public QWidget {
  Q_OBJECT
public:
  explicit ToolBarDecoration(QToolBar *bar);
};
