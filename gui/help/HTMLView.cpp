#include "HTMLView.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTextBlock>
#include <QWheelEvent>

HTMLView::HTMLView(QWidget *parent) : QTextBrowser(parent)
{
  setReadOnly(true);
  setFrameShape(QFrame::NoFrame);
  setOpenLinks(false);
  setOpenExternalLinks(false);
  QPalette pal = palette();
  pal.setColor(QPalette::Link, QColor(19, 100, 196));
  setPalette(pal);
  connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) { emit linkClicked(url.toString()); });
  connect(this, qOverload<const QUrl &>(&QTextBrowser::highlighted), this,
          [this](const QUrl &url) { emit highlightedLink(url.toString()); });
}

QVariant HTMLView::loadResource(int type, const QUrl &name)
{
  // Only pictures of local pages are fetched; nothing from the network.
  if (type == QTextDocument::ImageResource || type == QTextDocument::StyleSheetResource) {
    QUrl url = name;
    if (url.isRelative())
      url = document()->baseUrl().resolved(name);
    if (url.isLocalFile() || url.scheme().isEmpty()) {
      QFile file(url.isLocalFile() ? url.toLocalFile() : url.path());
      if (file.size() < 32 * 1024 * 1024 && file.open(QIODevice::ReadOnly))
        return file.readAll();
    }
  }
  return QVariant();
}

void HTMLView::addHighlight(const QTextCursor &cursor)
{
  QList<ExtraSelection> list = extraSelections();
  ExtraSelection s;
  s.cursor = cursor;
  s.format.setBackground(QColor(0, 0, 128));
  s.format.setForeground(Qt::white);
  list.append(s);
  setExtraSelections(list);
}

bool HTMLView::find(const QString &pattern, bool backwards, bool wholeWord)
{
  clearHighlights();
  const QRegularExpression re(wholeWord ? QStringLiteral("\\b(?:%1)\\b").arg(pattern) : pattern);
  if (!re.isValid())
    return false;
  QTextDocument::FindFlags flags;
  if (backwards)
    flags |= QTextDocument::FindBackward;
  QTextCursor found = document()->find(re, textCursor(), flags);
  if (found.isNull()) {
    QTextCursor wrap(document());
    if (backwards)
      wrap.movePosition(QTextCursor::End);
    found = document()->find(re, wrap, flags);
  }
  if (found.isNull())
    return false;
  addHighlight(found);
  setTextCursor(found);
  ensureCursorVisible();
  return true;
}

void HTMLView::contextMenuEvent(QContextMenuEvent *event)
{
  emit contextMenuRequested(event->globalPos());
  event->accept();
}

void HTMLView::mousePressEvent(QMouseEvent *event)
{
  if (event->button() == Qt::BackButton || event->button() == Qt::ForwardButton) {
    if (event->button() == Qt::BackButton)
      emit backRequested();
    else
      emit forwardRequested();
    event->accept();
    return;
  }
  QTextBrowser::mousePressEvent(event);
}

void HTMLView::wheelEvent(QWheelEvent *event)
{
  if (event->modifiers() & Qt::AltModifier) {
    event->ignore();
    return;
  }
  QTextBrowser::wheelEvent(event);
}
