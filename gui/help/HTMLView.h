#pragma once

#include <QTextBrowser>

// The rich-text page view of the help: read-only, links reported by
// signal rather than followed, search-word highlights.
class HTMLView : public QTextBrowser
{
  Q_OBJECT

public:
  explicit HTMLView(QWidget *parent = nullptr);

  int highlightCount() const { return int(extraSelections().size()); }
  void clearHighlights() { setExtraSelections({}); }
  void addHighlight(const QTextCursor &cursor);
  // Finds a regular expression from the cursor on, wrapping once.
  bool find(const QString &pattern, bool backwards, bool wholeWord);

signals:
  void linkClicked(const QString &link);
  void highlightedLink(const QString &link);
  void contextMenuRequested(const QPoint &globalPos);
  // Extra mouse buttons: the browser's back and forward.
  void backRequested();
  void forwardRequested();

protected:
  void contextMenuEvent(QContextMenuEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;
  // Pages are loaded by the help view, never by the browser itself.
  QVariant loadResource(int type, const QUrl &name) override;
};
