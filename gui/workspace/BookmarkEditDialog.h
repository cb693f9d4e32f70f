#pragma once

#include "Bookmark.h"

#include <QDialog>

class HistoryManager;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPlainTextEdit;

// Edits one entry of a history store: title, address, category, channel,
// content, dates, importance and rating.  Accepting replaces the entry in
// its store (when it has one) under the same identifier.
class BookmarkEditDialog : public QDialog
{
  Q_OBJECT
public:
  BookmarkEditDialog(const Bookmark &bookmark, HistoryManager *manager, QWidget *parent = nullptr);

  // The edited bookmark (the original until the fields change).
  Bookmark bookmark() const;

  QLineEdit *titleField() const { return title_; }
  QLineEdit *urlField() const { return url_; }
  QComboBox *importanceBox() const { return importance_; }
  QComboBox *ratingBox() const { return rating_; }

public slots:
  void accept() override;

private:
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
  // The box the user changed last decides the rating (both show it).
  int lastRatingBox_ = 0; // 0 none, 2 importance, 3 rating
};
