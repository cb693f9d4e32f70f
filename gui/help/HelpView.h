#pragma once

#include "PrintInterface.h"

#include <QStringList>
#include <QWidget>

#include <memory>

class HelpContentsItem;
class HelpHeader;
class HTMLView;
class QTextDocument;

// One help page: the header with the title and the page's place in the
// contents above the rich-text view.  Local pages are read from disk and
// their conditional mark-up applied; generated pages come as text.  The
// page prints as the view lays it out, with black links, a page height
// at a time.
class HelpView : public QWidget, public PrintInterface
{
  Q_OBJECT

public:
  explicit HelpView(QWidget *parent = nullptr);
  ~HelpView() override;
  // Whether the links of the pages are underlined.
  bool linksUnderlined() const { return underlineLinks_; }
  void setLinksUnderlined(bool on);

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

  void beginPrinting(PrintDescription &description) override;
  void setPageLayout(PrintDescription &description) override;
  int pageCount() override;
  void printPage(int page) override;
  void endPrinting() override;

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
  // The page style with the links underlined or not.
  void applyStyle();
  // Follows the browser's options.
  void settingChanged(const QString &key);

  HelpHeader *header_;
  HTMLView *view_;
  QString source_;
  QString pageDirectory_;
  QString text_;
  int hit_ = 0;
  bool underlineLinks_ = true;
  class EnvironmentSettings *settingsOwner_ = nullptr;
  int settingsConnection_ = -1;
  // Printing: the page laid out for the printer and the printed band.
  std::unique_ptr<QTextDocument> printLayout_;
  QPainter *printPainter_ = nullptr;
  int printWidth_ = 0, printHeight_ = 0;
};
