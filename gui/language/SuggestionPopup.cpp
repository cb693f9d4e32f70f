/*
 * Builds a popup window that stacks a signature header above a diagnostics list and a suggestions
 * list, and moves one selection through both lists as if they were joined. The parts start hidden,
 * and the key handlers look at which lists are hidden to decide where a key goes, so a list joins
 * in once it has been shown. Making a popup closes the one before it, and the static pointer then
 * names the new one. Rows are tied to their data by index: suggestions through item data,
 * diagnostic ranges through the row number.
 */
#include "SuggestionPopup.h"

#include "Bookmark.h"
#include "CodeEdit.h"
#include "CodeEditMarks.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

// A QPointer turns null by itself when the popup is destroyed by its parent, so the static
// functions need only test it for null.
QPointer<SuggestionPopup> SuggestionPopup::current_;

namespace {

// One icon rule shared by all popups, made on first use. An empty function means the built-in
// marks are used.
SuggestionPopup::BookmarkIcon &bookmarkIcon() {
  static SuggestionPopup::BookmarkIcon icon;
  return icon;
}

// Both the list and its viewport refuse focus, so a click on a row leaves the keyboard with the
// editor. The rows share one height, which the paging functions rely on when they measure row 0.
QListWidget *makeList(QWidget *parent) {
  auto *l = new QListWidget(parent);
  l->setFrameShape(QFrame::NoFrame);
  l->setFocusPolicy(Qt::NoFocus);
  l->viewport()->setFocusPolicy(Qt::NoFocus);
  l->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  l->setIconSize(QSize(14, 14));
  l->setUniformItemSizes(true);
  l->hide();
  return l;
}

QFrame *makeSeparator(QWidget *parent) {
  auto *f = new QFrame(parent);
  f->setFrameShape(QFrame::HLine);
  f->setFrameShadow(QFrame::Plain);
  f->setForegroundRole(QPalette::Mid);
  f->hide();
  return f;
}

} // namespace

SuggestionPopup::SuggestionPopup(QWidget *parent, CodeEdit *owner)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint), owner_(owner) {
  setObjectName(QStringLiteral("SuggestionPopup"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
  headerBox_ = new QWidget(this);
  auto *h = new QHBoxLayout(headerBox_);
  h->setContentsMargins(3, 3, 3, 3);
  h->setSpacing(5);
  previous_ = new QToolButton(headerBox_);
  previous_->setArrowType(Qt::LeftArrow);
  previous_->setAutoRaise(true);
  previous_->setToolTip(tr("Previous Signature"));
  previous_->setFocusPolicy(Qt::NoFocus);
  next_ = new QToolButton(headerBox_);
  next_->setArrowType(Qt::RightArrow);
  next_->setAutoRaise(true);
  next_->setToolTip(tr("Next Signature"));
  next_->setFocusPolicy(Qt::NoFocus);
  headerLabel_ = new QLabel(headerBox_);
  // showSignature() builds HTML, so the label must not guess the format from the text.
  headerLabel_->setTextFormat(Qt::RichText);
  h->addWidget(headerLabel_, 100);
  h->addWidget(previous_);
  h->addWidget(next_);
  headerBox_->hide();
  connect(previous_, &QToolButton::clicked, this, &SuggestionPopup::prevPrototype);
  connect(next_, &QToolButton::clicked, this, &SuggestionPopup::nextPrototype);
  separator1_ = makeSeparator(this);
  diagnostics_ = makeList(this);
  separator2_ = makeSeparator(this);
  suggestions_ = makeList(this);
  connect(diagnostics_, &QListWidget::currentRowChanged, this, &SuggestionPopup::diagnosticSelected);
  // The item is made current before the signal goes out, because a receiver that calls
  // currentSuggestion() reads the current row.
  connect(suggestions_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
    suggestions_->setCurrentItem(item);
    emit suggestionChosen();
  });
  auto *v = new QVBoxLayout(this);
  v->setContentsMargins(1, 1, 1, 1);
  v->setSpacing(0);
  v->addWidget(headerBox_);
  v->addWidget(separator1_);
  v->addWidget(diagnostics_);
  v->addWidget(separator2_);
  v->addWidget(suggestions_);
  // The old popup goes before this one is registered; in the other order closePopup() would delete
  // the popup being built.
  closePopup();
  current_ = this;
}

SuggestionPopup *SuggestionPopup::current() { return current_.data(); }

bool SuggestionPopup::isOpen() { return current_ && current_->isVisible(); }

// Hides at once but leaves the deletion to the event loop, so a handler running inside the popup
// can call this. The pointer is cleared now, and current() is null from here on.
void SuggestionPopup::closePopup() {
  if (!current_) return;
  current_->hide();
  current_->deleteLater();
  current_ = nullptr;
}

void SuggestionPopup::addSignature(const SignatureHint &hint) { signatures_.append(hint); }

// The arrows depend on how many signatures are stored at this moment, so addSignature() calls
// should come first.
void SuggestionPopup::showSignature(const SignatureHint &hint) {
  QString html;
  for (int i = 0; i < hint.chunks.size(); ++i) {
    // Escaping keeps a chunk such as "vector<int>" from being read as a tag.
    const QString t = hint.chunks[i].toHtmlEscaped();
    html += i == hint.currentParameter ? QStringLiteral("<b>") + t + QStringLiteral("</b>") : t;
  }
  headerLabel_->setText(html);
  previous_->setVisible(signatures_.size() > 1);
  next_->setVisible(signatures_.size() > 1);
}

void SuggestionPopup::addDiagnostic(const QString &text) { diagnostics_->addItem(text); }

void SuggestionPopup::addSuggestion(const Suggestion &s) {
  items_.append(s);
  auto *item = new QListWidgetItem(QIcon(kindIcon(CodeCompletion::iconKind(s.cursorKind))),
                                   QStringLiteral("  ") + s.displayText, suggestions_);
  // The item remembers its index in items_, which currentSuggestion() uses to get back to the
  // suggestion.
  item->setData(Qt::UserRole, int(items_.size() - 1));
}

void SuggestionPopup::setBookmarkIcon(BookmarkIcon icon) { bookmarkIcon() = std::move(icon); }

void SuggestionPopup::addSuggestion(const Bookmark &bookmark, const QList<CodeEditSelection> &ranges) {
  diagnostics_->show();
  if (bookmarks_.size() >= 3) return;
  bookmarks_.append(bookmark);
  ranges_.append(ranges);
  QPixmap icon;
  if (bookmarkIcon()) {
    // The stored copy is passed because the rule takes a non-const reference and the parameter is
    // const.
    icon = bookmarkIcon()(bookmarks_.last(), 19);
  } else if (bookmark.kind() >= Bookmark::Warning) {
    icon = CodeEditMarks::pixmap(bookmark.kind() == Bookmark::Warning ? CodeEditMarks::Warning : CodeEditMarks::Error);
  }
  diagnostics_->addItem(new QListWidgetItem(QIcon(icon), bookmark.title()));
}

void SuggestionPopup::diagnosticSelected(int row) {
  // The chosen diagnostic's source ranges are marked in the owner's text.
  if (owner_ && row >= 0 && row < ranges_.size()) owner_->tieBraces(ranges_[row]);
}

// A row in a hidden list does not count as chosen. The pointer leads into items_, so use it before
// another suggestion is added.
const Suggestion *SuggestionPopup::currentSuggestion() const {
  QListWidgetItem *item = suggestions_->currentItem();
  if (!item || !!suggestions_->isHidden()) return nullptr;
  const int i = item->data(Qt::UserRole).toInt();
  return i >= 0 && i < items_.size() ? &items_[i] : nullptr;
}

QPixmap SuggestionPopup::kindIcon(int iconKind) {
  // Small rounded badges, one colour and letter per kind.
  static const struct { const char *colour, *letter; } kinds[] = {
      {"#7a7a7a", ""}, {"#2f6fb5", "v"}, {"#c08a00", "e"}, {"#8a3fb5", "f"},
      {"#2e8b57", "T"}, {"#4f4f4f", "k"}, {"#b5412f", "#"}};
  // Kinds outside the table are clamped: -1 gives the first badge, 9 the last.
  const auto &k = kinds[qBound(0, iconKind, 6)];
  QPixmap pm(14, 14);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(QLatin1String(k.colour)));
  p.drawRoundedRect(QRectF(0.5, 0.5, 13, 13), 3, 3);
  QFont f = QApplication::font();
  f.setPixelSize(10);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, 14, 14), Qt::AlignCenter, QLatin1String(k.letter));
  return pm;
}

void SuggestionPopup::step(QListWidget *list, int delta) {
  const int n = list->count();
  if (n == 0) return;
  int row = list->currentRow();
  // Wraps at both ends: with 4 rows, down from 3 gives 0 and up from 0 gives (0 - 1 + 4) % 4 = 3.
  // With no current row, down starts at the first row and up at the last.
  row = row < 0 ? (delta > 0 ? 0 : n - 1) : (row + delta + n) % n;
  list->setCurrentRow(row);
}

// With both lists shown they form a ring in which one list at a time has a current row. With
// neither shown, the key steps through the signatures.
void SuggestionPopup::cursorDown() {
  const bool d = !diagnostics_->isHidden(), s = !suggestions_->isHidden();
  if (d && s) {
    if (diagnostics_->currentRow() >= 0) {
      if (diagnostics_->currentRow() == diagnostics_->count() - 1) {
        diagnostics_->setCurrentRow(-1);
        suggestions_->setCurrentRow(0);
      } else {
        step(diagnostics_, 1);
      }
    } else if (suggestions_->currentRow() >= 0) {
      if (suggestions_->currentRow() == suggestions_->count() - 1) {
        suggestions_->setCurrentRow(-1);
        diagnostics_->setCurrentRow(0);
      } else {
        step(suggestions_, 1);
      }
    } else {
      step(diagnostics_, 1);
    }
  } else if (d) {
    step(diagnostics_, 1);
  } else if (s) {
    step(suggestions_, 1);
  } else {
    nextPrototype();
  }
}

// The mirror of cursorDown(): with nothing selected it enters at the last suggestion.
void SuggestionPopup::cursorUp() {
  const bool d = !diagnostics_->isHidden(), s = !suggestions_->isHidden();
  if (d && s) {
    if (suggestions_->currentRow() >= 0) {
      if (suggestions_->currentRow() == 0) {
        suggestions_->setCurrentRow(-1);
        diagnostics_->setCurrentRow(diagnostics_->count() - 1);
      } else {
        step(suggestions_, -1);
      }
    } else if (diagnostics_->currentRow() >= 0) {
      if (diagnostics_->currentRow() == 0) {
        diagnostics_->setCurrentRow(-1);
        suggestions_->setCurrentRow(suggestions_->count() - 1);
      } else {
        step(diagnostics_, -1);
      }
    } else {
      step(suggestions_, -1);
    }
  } else if (s) {
    step(suggestions_, -1);
  } else if (d) {
    step(diagnostics_, -1);
  } else {
    prevPrototype();
  }
}

void SuggestionPopup::pageDown() {
  if (!!suggestions_->isHidden()) return cursorDown();
  // A 140 pixel viewport with 20 pixel rows moves 7 rows. The inner qMax avoids dividing by zero
  // or by the -1 an empty list reports; the outer one moves at least one row.
  const int rows = qMax(1, suggestions_->viewport()->height() / qMax(1, suggestions_->sizeHintForRow(0)));
  suggestions_->setCurrentRow(qMin(suggestions_->count() - 1, qMax(0, suggestions_->currentRow()) + rows));
}

void SuggestionPopup::pageUp() {
  if (!!suggestions_->isHidden()) return cursorUp();
  const int rows = qMax(1, suggestions_->viewport()->height() / qMax(1, suggestions_->sizeHintForRow(0)));
  // Paging stops at row 0 instead of wrapping.
  suggestions_->setCurrentRow(qMax(0, suggestions_->currentRow() - rows));
}

void SuggestionPopup::home() {
  const bool d = !diagnostics_->isHidden(), s = !suggestions_->isHidden();
  if (d && s) {
    // From suggestion 5, the first press goes to suggestion 0 and the second to diagnostic 0.
    if (diagnostics_->currentRow() >= 0 || suggestions_->currentRow() <= 0) {
      suggestions_->setCurrentRow(-1);
      diagnostics_->setCurrentRow(0);
    } else {
      suggestions_->setCurrentRow(0);
    }
  } else if (d) {
    diagnostics_->setCurrentRow(0);
  } else if (s) {
    suggestions_->setCurrentRow(0);
  }
}

void SuggestionPopup::end() {
  const bool d = !diagnostics_->isHidden(), s = !suggestions_->isHidden();
  if (d && s && diagnostics_->currentRow() >= 0) {
    // From diagnostic 0 of 3, the first press goes to diagnostic 2 and the second to the last
    // suggestion.
    if (diagnostics_->currentRow() == diagnostics_->count() - 1) {
      diagnostics_->setCurrentRow(-1);
      suggestions_->setCurrentRow(suggestions_->count() - 1);
    } else {
      diagnostics_->setCurrentRow(diagnostics_->count() - 1);
    }
  } else if (s) {
    suggestions_->setCurrentRow(suggestions_->count() - 1);
  } else if (d) {
    diagnostics_->setCurrentRow(diagnostics_->count() - 1);
  }
}

void SuggestionPopup::nextPrototype() {
  const int n = int(signatures_.size());
  if (n == 0) return;
  signatureIndex_ = (signatureIndex_ + 1) % n;
  showSignature(signatures_[signatureIndex_]);
}

void SuggestionPopup::prevPrototype() {
  const int n = int(signatures_.size());
  if (n == 0) return;
  // Adding n - 1 steps back without a negative remainder: with 3 signatures, 0 becomes 2.
  signatureIndex_ = (signatureIndex_ + n - 1) % n;
  showSignature(signatures_[signatureIndex_]);
}

void SuggestionPopup::keyPressEvent(QKeyEvent *event) {
  // Every key belongs to the editor.
  if (owner_) QApplication::sendEvent(owner_, event);
}
