#pragma once

#include "Bookmark.h"
#include "TolmDialog.h"

class HistoryManager;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPlainTextEdit;

// Edits one entry of a history store: title, address, category,
// importance, rating, channel, content and dates.  Accepting with a store
// replaces the entry the dialog was opened on (under the same identifier);
// without one it changes nothing.
class BookmarkEditDialog : public TolmDialog
{
  Q_OBJECT
public:
  BookmarkEditDialog(const Bookmark &bookmark, HistoryManager *manager, QWidget *parent = nullptr,
                     const QString &name = QStringLiteral("BookmarkEditDialog"));

  // The edited bookmark (the original until the fields change).
  Bookmark bookmark() const;

  QLineEdit *titleField() const { return title_; }
  QLineEdit *urlField() const { return url_; }
  QLineEdit *categoryField() const { return category_; }
  QComboBox *importanceBox() const { return importance_; }
  QComboBox *ratingBox() const { return rating_; }

public slots:
  void accept() override;
  void done(int result) override;
  // The heading follows the title.
  void titleTextChanged(const QString &text);

private:
  void apply();

  Bookmark bookmark_;
  HistoryManager *manager_;
  QLineEdit *title_;
  QLineEdit *url_;
  QLineEdit *category_;
  QLineEdit *channel_;
  QPlainTextEdit *content_;
  QDateTimeEdit *created_;
  QDateTimeEdit *published_;
  QComboBox *importance_;
  QComboBox *rating_;
  bool applied_ = false;
  // The box the user changed last decides the rating (both show it).
  int lastRatingBox_ = 0; // 0 none, 2 importance, 3 rating
};
