#include "BookmarkEditDialog.h"

#include "BookmarkRecord.h"
#include "HistoryManager.h"
#include "RatingIcons.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

BookmarkEditDialog::BookmarkEditDialog(const Bookmark &bookmark, HistoryManager *manager, QWidget *parent)
  : QDialog(parent), bookmark_(bookmark), manager_(manager)
{
  setWindowTitle(QStringLiteral("Edit Bookmark"));
  setObjectName(QStringLiteral("BookmarkEditDialog"));
  auto *form = new QFormLayout;
  title_ = new QLineEdit(bookmark.title());
  url_ = new QLineEdit(bookmark.location());
  category_ = new QLineEdit(bookmark.category());
  channel_ = new QLineEdit(bookmark.channel());
  content_ = new QPlainTextEdit(bookmark.description());
  content_->setTabChangesFocus(true);
  content_->setFixedHeight(content_->fontMetrics().lineSpacing() * 5 + 12);
  created_ = new QDateTimeEdit(Bookmark(bookmark).created());
  created_->setCalendarPopup(true);
  published_ = new QDateTimeEdit;
  published_->setDateTime(bookmark.published().isValid() ? bookmark.published() : published_->minimumDateTime());
  published_->setCalendarPopup(true);
  published_->setSpecialValueText(QStringLiteral("(None)"));
  importance_ = new QComboBox;
  importance_->addItems(BookmarkAttributes::importanceTexts());
  importance_->setCurrentIndex(BookmarkAttributes::value(bookmark, 2).toInt());
  rating_ = new QComboBox;
  rating_->setIconSize(QSize(80, 13));
  const QStringList ratings = BookmarkAttributes::ratingTexts();
  for (int i = 0; i < ratings.size(); ++i)
    rating_->addItem(QIcon(ratingIcon(i)), QString());
  rating_->setCurrentIndex(qBound(0, bookmark.rating(), 5));
  connect(importance_, &QComboBox::activated, this, [this] { lastRatingBox_ = 2; });
  connect(rating_, &QComboBox::activated, this, [this] { lastRatingBox_ = 3; });

  form->addRow(QStringLiteral("&Title:"), title_);
  form->addRow(QStringLiteral("&URL:"), url_);
  form->addRow(QStringLiteral("C&ategory:"), category_);
  form->addRow(QStringLiteral("C&hannel:"), channel_);
  form->addRow(QStringLiteral("C&ontent:"), content_);
  form->addRow(QStringLiteral("Cr&eated:"), created_);
  form->addRow(QStringLiteral("&Published:"), published_);
  form->addRow(QStringLiteral("&Importance:"), importance_);
  form->addRow(QStringLiteral("&Rating:"), rating_);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  resize(460, sizeHint().height());
}

Bookmark BookmarkEditDialog::bookmark() const
{
  Bookmark b = bookmark_;
  BookmarkAttributes::setValue(b, 1, title_->text());
  BookmarkAttributes::setValue(b, 4, url_->text());
  BookmarkAttributes::setValue(b, 9, category_->text());
  BookmarkAttributes::setValue(b, 16, channel_->text());
  BookmarkAttributes::setValue(b, 13, content_->toPlainText());
  BookmarkAttributes::setValue(b, 23, created_->dateTime());
  if (published_->dateTime() != published_->minimumDateTime())
    BookmarkAttributes::setValue(b, 12, published_->dateTime());
  else
    BookmarkAttributes::setValue(b, 12, QDateTime());
  // Importance and rating show the one rating field; the box the user
  // changed decides, and an untouched pair keeps the rating.  Importance
  // "Normal" stands for an unrated entry as well.
  if (lastRatingBox_ == 2)
    BookmarkAttributes::setValue(b, 2, importance_->currentIndex());
  else if (lastRatingBox_ == 3)
    BookmarkAttributes::setValue(b, 3, rating_->currentIndex());
  return b;
}

void BookmarkEditDialog::accept()
{
  if (manager_) {
    const Bookmark edited = bookmark();
    manager_->removeBookmark(bookmark_);
    manager_->setBookmark(edited);
  }
  QDialog::accept();
}
