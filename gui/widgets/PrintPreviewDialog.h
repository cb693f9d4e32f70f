#pragma once
// The print preview: the pages a printable window would print, one at a
// time, on a white sheet with a shadow, with First, Previous, Next and Last
// buttons and the keys Page Up, Page Down, Home and End.

#include "PrintInterface.h"
#include "TolmDialog.h"

#include <QWidget>

class QLabel;
class QScrollBar;
class QToolButton;

// The page settings of printing: a page-size index, orientation (0
// portrait, 1 landscape) and margins in millimetres.
struct PrintPageSettings {
  int pageSize = 0;
  int orientation = 0;
  int leftMargin = 15, rightMargin = 15, topMargin = 15, bottomMargin = 15;

  // The page set-up kept in the environment settings
  // ("Environment/Printing/Page Size", "…/Orientation" and the four
  // margins); these defaults where the program has none.
  static PrintPageSettings fromEnvironment();
  // Writes the page set-up to those settings.
  void saveToEnvironment() const;
};

class PreviewWidget : public QWidget {
  Q_OBJECT
public:
  explicit PreviewWidget(QWidget *parent = nullptr);
  QSize sizeHint() const override { return QSize(500, 580); }
  QScrollBar *scrollBar() const { return scrollBar_; }
  void setDescription(const PrintDescription &d) { description_ = d; }
  // The sheet's rectangle in widget coordinates (its outline and shadow).
  QRect sheetRect() const;

protected:
  void resizeEvent(QResizeEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  QScrollBar *scrollBar_;
  PrintDescription description_;
};

class PrintPreviewDialog : public TolmDialog {
  Q_OBJECT
public:
  PrintPreviewDialog(PrintInterface *document, const PrintPageSettings &settings, QWidget *parent = nullptr);
  // With the page set-up of the environment settings, read as the dialog
  // is built.
  explicit PrintPreviewDialog(PrintInterface *document, QWidget *parent = nullptr);
  ~PrintPreviewDialog() override;

  int currentPage() const { return page_; }
  QString pageLabelText() const;
  QToolButton *firstButton() const { return first_; }
  QToolButton *previousButton() const { return previous_; }
  QToolButton *nextButton() const { return next_; }
  QToolButton *lastButton() const { return last_; }
  PreviewWidget *preview() const { return preview_; }
  const PrintDescription &description() const { return description_; }

public slots:
  void setPageNumber(int page);
  void firstPage();
  void lastPage();
  void nextPage();
  void previousPage();

protected:
  void keyPressEvent(QKeyEvent *event) override;

private:
  PrintInterface *document_;
  PrintDescription description_;
  PreviewWidget *preview_;
  QToolButton *first_, *previous_, *next_, *last_;
  QLabel *pageLabel_;
  int page_ = -1;
};
