/*
 * Shows the fields of one bookmark in a form and builds an edited bookmark from them on request.
 * The constructor fills the editors from the bookmark, bookmark() reads them back over a copy of
 * the original, and apply() swaps the original for the result in the store. Both accept() and
 * done() lead to apply(), so a flag limits the swap to one per dialog. Attributes are written by
 * number, and importance and rating are two views of one value.
 */
#include "BookmarkEditDialog.h"

#include "BookmarkRecord.h"
#include "HistoryManager.h"
#include "RatingIcons.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {
// The object name and placeholder are read as Latin-1, so callers pass plain literals. The parent
// owns the returned editor.
QLineEdit *lineEdit(const QString &text, const char *name, const char *placeholder, QWidget *parent)
{
  auto *e = new QLineEdit(text, parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setPlaceholderText(QString::fromLatin1(placeholder));
  return e;
}
} // namespace

// Keeps its own copy of the bookmark as the original for later comparison and removal. The manager
// may be null, and then closing with OK stores nothing.
BookmarkEditDialog::BookmarkEditDialog(const Bookmark &bookmark, HistoryManager *manager, QWidget *parent,
                                       const QString &name)
  : TolmDialog(parent, name, true, QString(), QSize(250, -1)), bookmark_(bookmark), manager_(manager)
{
  setCaption(QStringLiteral("Edit Bookmark"));
  // Titles come from feeds and pages: shown as text, never as markup.
  setHeading(bookmark.title().trimmed().toHtmlEscaped());
  QFrame *frame = mainFrame();
  frame->setAutoFillBackground(true);
  frame->setBackgroundRole(QPalette::Base);
  auto *grid = new QGridLayout;
  grid->setContentsMargins(20, 20, 20, 20);
  grid->setSpacing(10);
  // The grid goes into the frame's vertical layout. The cast below requires that a layout the
  // frame already has is a QVBoxLayout; a bare frame gets one here.
  if (!frame->layout())
    new QVBoxLayout(frame);
  static_cast<QVBoxLayout *>(frame->layout())->addLayout(grid);

  title_ = lineEdit(bookmark.title(), "bookmark-title-edit:flat", "Title", frame);
  url_ = lineEdit(bookmark.location(), "bookmark-url-edit:flat", "URL", frame);
  // An empty category is shown as a word; bookmark() maps it back to empty.
  category_ = lineEdit(bookmark.category().isEmpty() ? QStringLiteral("Uncategorized") : bookmark.category(),
                       "bookmark-category-edit:flat", "Category", frame);
  importance_ = new QComboBox(frame);
  importance_->setObjectName(QStringLiteral("bookmark-importance-combo:flat"));
  fillComboBox(importance_, importanceScale(), 1);
  importance_->setCurrentIndex(BookmarkAttributes::value(bookmark, 2).toInt());
  rating_ = new QComboBox(frame);
  rating_->setObjectName(QStringLiteral("bookmark-rating-combo:flat"));
  rating_->setIconSize(QSize(80, 13));
  fillComboBox(rating_, ratingScale(), 0);
  // Clamped to the six entries 0 to 5, so a stored rating of 7 shows as 5.
  rating_->setCurrentIndex(qBound(0, bookmark.rating(), 5));
  channel_ = lineEdit(bookmark.channel(), "bookmark-channel-edit:flat", "Channel", frame);
  content_ = new QPlainTextEdit(bookmark.description(), frame);
  content_->setObjectName(QStringLiteral("bookmark-content-edit:flat"));
  content_->setFrameStyle(QFrame::Box | QFrame::Plain);
  content_->setLineWidth(1);
  content_->setTabChangesFocus(true);
  content_->setFixedHeight(content_->fontMetrics().lineSpacing() * 5 + 12);
  // created() is called on a temporary copy, which leaves the const argument alone.
  created_ = new QDateTimeEdit(Bookmark(bookmark).created(), frame);
  created_->setCalendarPopup(true);
  published_ = new QDateTimeEdit(frame);
  // The editor cannot show an invalid date, so the minimum date stands for no date. The special
  // value text replaces it on screen, and bookmark() turns the minimum back into an invalid
  // QDateTime.
  published_->setDateTime(bookmark.published().isValid() ? bookmark.published() : published_->minimumDateTime());
  published_->setCalendarPopup(true);
  published_->setSpecialValueText(QStringLiteral("(None)"));
  // activated fires for a choice by the user and not for setCurrentIndex(), so filling the boxes
  // above does not count as a change.
  connect(importance_, &QComboBox::activated, this, [this] { lastRatingBox_ = 2; });
  connect(rating_, &QComboBox::activated, this, [this] { lastRatingBox_ = 3; });
  connect(title_, &QLineEdit::textChanged, this, &BookmarkEditDialog::titleTextChanged);

  // The order of this table is the order of the rows on screen. Each label becomes the buddy of
  // its editor.
  const struct
  {
    const char *label;
    QWidget *editor;
  } rows[] = {{"Title:", title_},       {"URL:", url_},           {"Category:", category_},
              {"Importance:", importance_}, {"Rating:", rating_}, {"Channel:", channel_},
              {"Content:", content_},   {"Create Date:", created_}, {"Published Date:", published_}};
  int r = 0;
  for (const auto &row : rows) {
    auto *label = new QLabel(QString::fromLatin1(row.label), frame);
    // The content editor is several lines high, so its label is aligned with the first line
    // instead of the middle.
    const bool top = row.editor == content_;
    label->setAlignment(Qt::AlignRight | (top ? Qt::AlignTop : Qt::AlignVCenter));
    label->setBuddy(row.editor);
    grid->addWidget(label, r, 0, top ? Qt::AlignRight | Qt::AlignTop : Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(row.editor, r, 1);
    ++r;
  }
  grid->setColumnStretch(1, 1);
  setButtons(Ok | DefaultButton, Cancel | EscapeButton);
  title_->setFocus();
  // At least 460 pixels wide, wider when the size hint asks for more.
  resize(qMax(460, sizeHint().width()), sizeHint().height());
}

void BookmarkEditDialog::titleTextChanged(const QString &text) { setHeading(text.trimmed().toHtmlEscaped()); }

// Starts from a copy of the original, so that attributes without a field here keep their values.
// It can be called at any time, also before the dialog is accepted.
Bookmark BookmarkEditDialog::bookmark() const
{
  Bookmark b = bookmark_;
  BookmarkAttributes::setValue(b, 1, title_->text());
  BookmarkAttributes::setValue(b, 4, url_->text());
  // The word is dropped only when the original had no category. An entry whose category really is
  // "Uncategorized" keeps it, and clearing the field stores an empty category.
  const QString category = category_->text();
  // "Uncategorized" is how an entry without a category shows.
  BookmarkAttributes::setValue(b, 9, category == QLatin1String("Uncategorized") && bookmark_.category().isEmpty()
                                       ? QString()
                                       : category);
  BookmarkAttributes::setValue(b, 16, channel_->text());
  BookmarkAttributes::setValue(b, 13, content_->toPlainText());
  BookmarkAttributes::setValue(b, 23, created_->dateTime());
  // The minimum date means no published date, the reverse of what the constructor does.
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

// Runs at most once. One OK can pass through both accept() and done(), and a second run would
// remove and store the entry again.
void BookmarkEditDialog::apply()
{
  if (applied_)
    return;
  applied_ = true;
  if (manager_) {
    // The edited copy is built before the store changes. The removal gets bookmark_, which edits
    // never touch, so it names the entry as it was when the dialog opened, even if title or
    // address are different now.
    const Bookmark edited = bookmark();
    manager_->removeBookmark(bookmark_);
    manager_->setBookmark(edited);
  }
}

// The store is updated before the base class closes the dialog, so a caller returning from exec()
// finds the new entry there.
void BookmarkEditDialog::accept()
{
  apply();
  TolmDialog::accept();
}

// Results other than Ok, such as cancelling, close the dialog without touching the store.
void BookmarkEditDialog::done(int result)
{
  // The OK button (code 1) ends the dialog through done().
  if (result == Ok)
    apply();
  TolmDialog::done(result);
}
