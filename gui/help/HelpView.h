#pragma once

#include <QStringList>
#include <QWidget>

class HelpContentsItem;
class HelpHeader;
class HTMLView;

// One help page: the header with the title and the page's place in the
// contents above the rich-text view.  Local pages are read from disk and
// their conditional mark-up applied; generated pages come as text.
class HelpView : public QWidget
{
  Q_OBJECT

public:
  explicit HelpView(QWidget *parent = nullptr);

  HelpHeader *header() const { return header_; }
  HTMLView *pageView() const { return view_; }
  const QString &source() const { return source_; }
  const QString &pageDirectory() const { return pageDirectory_; }
  int currentHit() const { return hit_; }
  // The page's text after the mark-up was applied.
  const QString &pageText() const { return text_; }

  void setSource(const QString &url, const QString &title = QString());
  void showPage(const QString &html, const QString &title, const QString &key = QString());

  // The point sizes of the text sizes 0 to 4.
  static int textSizePoints(int index);

public slots:
  void findWords(const QStringList &words) { findWords(words, true); }
  void findWords(const QStringList &words, bool caseSensitive);
  void findNextWord();
  void setHelpTextSize(int index);

signals:
  void linkClicked(const QString &link);
  void highlighted(const QString &link);
  void contextMenuRequested(const QPoint &globalPos);
  void backRequested();
  void forwardRequested();

private:
  void showHeader(const QString &title, const HelpContentsItem *entry);

  HelpHeader *header_;
  HTMLView *view_;
  QString source_;
  QString pageDirectory_;
  QString text_;
  int hit_ = 0;
};
