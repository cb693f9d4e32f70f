#include "FontDialog.h"

#include "TolmLineEdit.h"
#include "TolmListBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

FontDialog::FontDialog(bool fixedPitchOnly, QWidget *parent, const QString &name, bool acceptOnOk)
    : TolmDialog(parent, name, true, QString(), QSize(500, 360)), fixedPitchOnly_(fixedPitchOnly) {
  auto *grid = new QGridLayout(mainFrame());
  grid->setContentsMargins(12, 12, 12, 12);
  grid->setSpacing(0);
  auto column = [&](const QString &label, const char *editName, const char *listName, int c, TolmLineEdit *&edit,
                    TolmListBox *&list) {
    edit = new TolmLineEdit(mainFrame(), QString::fromLatin1(editName));
    edit->setFocusPolicy(Qt::StrongFocus);
    list = new TolmListBox(mainFrame(), QString::fromLatin1(listName));
    list->setFrameStyle(QFrame::Box | QFrame::Plain);
    list->setLineWidth(1);
    list->viewport()->setFocusProxy(edit);
    auto *l = new QLabel(label, mainFrame());
    l->setBuddy(edit);
    l->setIndent(2);
    grid->addWidget(l, 0, c);
    grid->addWidget(edit, 1, c);
    grid->addWidget(list, 2, c);
  };
  column(QStringLiteral("&Font"), "font-dialog-family-line-edit:flat", "font-dialog-family-list-box:flat", 0,
         familyEdit_, familyList_);
  column(QStringLiteral("Font st&yle"), "font-dialog-style-line-edit:flat", "font-dialog-style-list-box:flat", 2,
         styleEdit_, styleList_);
  column(QStringLiteral("&Size"), "font-dialog-size-line-edit:flat", "font-dialog-size-list-box:flat", 4, sizeEdit_,
         sizeList_);
  grid->setColumnStretch(0, 38);
  grid->setColumnStretch(2, 24);
  grid->setColumnStretch(4, 10);
  for (int c : {1, 3, 5})
    grid->setColumnMinimumWidth(c, 6);
  grid->setRowMinimumHeight(3, 12);
  auto *effects = new QGroupBox(QStringLiteral("Effects"), mainFrame());
  auto *effectsColumn = new QVBoxLayout(effects);
  strikeOut_ = new QCheckBox(QStringLiteral("Stri&keout"), effects);
  underline_ = new QCheckBox(QStringLiteral("&Underline"), effects);
  effectsColumn->addWidget(strikeOut_);
  effectsColumn->addWidget(underline_);
  grid->addWidget(effects, 4, 0);
  auto *sampleBox = new QGroupBox(tr("Sample"), mainFrame());
  sampleBox->setObjectName(QStringLiteral("sample text"));
  auto *sampleRow = new QHBoxLayout(sampleBox);
  sample_ = new QLineEdit(sampleBox);
  sample_->setObjectName(QStringLiteral("r/w sample text"));
  sample_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  sample_->setAlignment(Qt::AlignCenter);
  sample_->setText(QStringLiteral("AaBbYyZz"));
  sampleRow->addWidget(sample_);
  grid->addWidget(sampleBox, 4, 2, 4, 3);
  scriptCombo_ = new TolmComboBox(true, mainFrame(), QStringLiteral("font-dialog-encoding-combo:flat"));
  scriptCombo_->setFocusPolicy(Qt::StrongFocus);
  auto *scriptLabel = new QLabel(tr("Scr&ipt"), mainFrame());
  scriptLabel->setObjectName(QStringLiteral("encoding label"));
  scriptLabel->setBuddy(scriptCombo_);
  scriptLabel->setIndent(2);
  grid->addWidget(scriptLabel, 5, 0);
  grid->setRowMinimumHeight(6, 2);
  grid->addWidget(scriptCombo_, 7, 0);
  grid->setRowMinimumHeight(8, 12);

  connect(familyList_, &QListWidget::currentRowChanged, this, qOverload<int>(&FontDialog::familyHighlighted));
  connect(scriptCombo_, qOverload<int>(&QComboBox::activated), this, qOverload<int>(&FontDialog::scriptHighlighted));
  connect(styleList_, &QListWidget::currentTextChanged, this, &FontDialog::styleHighlighted);
  connect(sizeList_, &QListWidget::currentTextChanged, this, &FontDialog::sizeHighlighted);
  connect(sizeEdit_, &QLineEdit::textChanged, this, &FontDialog::sizeChanged);
  connect(strikeOut_, &QCheckBox::clicked, this, &FontDialog::updateSample);
  connect(underline_, &QCheckBox::clicked, this, &FontDialog::updateSample);
  updateFamilies();
  if (familyList_->count() > 0)
    familyList_->setCurrentRow(0);
  setButtons(1 | DefaultButton | (acceptOnOk ? Accepts : 0), 2 | EscapeButton | Rejects);
  if (QPushButton *ok = button(1)) {
    connect(ok, &QPushButton::clicked, this, &FontDialog::emitSelectedFont);
    ok->setFixedWidth(80);
  }
  if (QPushButton *cancel = button(2))
    cancel->setFixedWidth(80);
  updateScripts();
  for (QObject *o : std::initializer_list<QObject *>{familyEdit_, styleEdit_, sizeEdit_, familyList_, styleList_, sizeList_})
    o->installEventFilter(this);
  familyEdit_->setFocus();
}

FontDialog::~FontDialog() = default;

namespace {
struct FontName {
  QString family, foundry;
};
// "Family [Foundry]" as Qt writes a family with its foundry.
FontName splitFontName(const QString &name) {
  const QString n = name.trimmed();
  const int open = int(n.lastIndexOf(QLatin1Char('[')));
  if (open > 0 && n.endsWith(QLatin1Char(']')))
    return {n.left(open).trimmed(), n.mid(open + 1, n.size() - open - 2).trimmed()};
  return {n, QString()};
}
} // namespace


void FontDialog::updateFamilies() {
  for (const QString &f : QFontDatabase::families()) {
    if (fixedPitchOnly_ && !QFontInfo(QFont(f)).fixedPitch())
      continue;
    familyList_->addItem(f);
    familyNames_.append(f);
  }
}

void FontDialog::updateStyles() {
  styleList_->clear();
  styleList_->addItems(QFontDatabase::styles(family_));
}

void FontDialog::updateSizes() {
  sizeList_->clear();
  for (int s : QFontDatabase::pointSizes(family_, style_))
    sizeList_->addItem(QString::number(s));
}

void FontDialog::updateScripts() {
  scriptCombo_->clear();
  scriptNames_.clear();
  scriptNumbers_.clear();
  for (int i = 0; i <= 54; ++i) {
    const QString name = QFontDatabase::writingSystemName(QFontDatabase::WritingSystem(i));
    if (!name.isEmpty()) {
      scriptNames_.append(name);
      scriptNumbers_.append(i);
    }
  }
  scriptCombo_->addItems(scriptNames_);
}

void FontDialog::familyHighlighted(int row) {
  if (row >= 0 && row < familyNames_.size())
    familyHighlighted(familyNames_.at(row));
}

void FontDialog::familyHighlighted(const QString &family) {
  if (familyList_->currentItem())
    familyEdit_->setText(familyList_->currentItem()->text());
  if (style()->styleHint(QStyle::SH_FontDialog_SelectAssociatedText) && familyEdit_->hasFocus())
    familyEdit_->selectAll();
  family_ = family;
  if (scriptCombo_->count() > 0)
    scriptHighlighted(scriptCombo_->currentIndex());
}

void FontDialog::scriptHighlighted(int index) {
  if (index < 0 || index >= scriptNames_.size())
    return;
  scriptHighlighted(scriptNames_.at(index));
  sample_->setText(QFontDatabase::writingSystemSample(QFontDatabase::WritingSystem(scriptNumbers_.at(index))));
}

void FontDialog::scriptHighlighted(const QString &script) {
  script_ = script;
  const QString remembered = styleList_->currentItem() ? styleList_->currentItem()->text() : QString();
  updateStyles();
  if (styleList_->count() == 0)
    return;
  const QList<QListWidgetItem *> same = styleList_->findItems(remembered, Qt::MatchExactly);
  styleList_->setCurrentRow(same.isEmpty() || remembered.isEmpty() ? 0 : styleList_->row(same.first()));
}

void FontDialog::styleHighlighted(const QString &styleName) {
  if (styleName.isEmpty())
    return;
  styleEdit_->setText(styleName);
  style_ = styleName;
  const int remembered = size_.toInt();
  updateSizes();
  if (sizeList_->count() == 0)
    return;
  int row = sizeList_->count() - 1;
  for (int i = 0; i < sizeList_->count(); ++i)
    if (sizeList_->item(i)->text().toInt() >= remembered) {
      row = i;
      break;
    }
  sizeList_->setCurrentRow(row);
}

void FontDialog::sizeHighlighted(const QString &size) {
  if (size.isEmpty())
    return;
  sizeEdit_->setText(size);
  size_ = size;
  updateSample();
}

void FontDialog::sizeChanged(const QString &size) {
  bool ok = false;
  size.toInt(&ok);
  if (size != size_ && ok) {
    size_ = size;
    updateSample();
  }
}

QFont FontDialog::font() const {
  int points = size_.toInt();
  if (points == 0)
    points = 12;
  QFont f = QFontDatabase::font(family_, style_, points);
  f.setStrikeOut(strikeOut_->isChecked());
  f.setUnderline(underline_->isChecked());
  return f;
}

void FontDialog::setFont(const QFont &f) {
  // Qt names a family that more than one foundry provides with the
  // foundry in brackets ("Nimbus Mono PS [urw]"): an entry of the same
  // foundry and family is taken at once, else the first of the same family
  // (a setting may name it without its foundry), else the default family's.
  const FontName wanted = splitFontName(f.family());
  int best = -1, rank = 0;
  for (int i = 0; i < familyNames_.size(); ++i) {
    const FontName name = splitFontName(familyNames_.at(i));
    if (name.family.compare(wanted.family, Qt::CaseInsensitive) == 0 &&
        name.foundry.compare(wanted.foundry, Qt::CaseInsensitive) == 0) {
      best = i;
      rank = 4;
      break;
    }
    if (rank < 3 && name.family.compare(wanted.family, Qt::CaseInsensitive) == 0) {
      best = i;
      rank = 3;
    } else if (rank < 2 && familyNames_.at(i) == f.defaultFamily()) {
      best = i;
      rank = 2;
    } else if (rank < 1 && familyNames_.at(i) == QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()) {
      best = i;
      rank = 1;
    }
  }
  const int row = best >= 0 ? best : 0;
  if (familyList_->currentRow() == row)
    familyHighlighted(row); // the chain that fills styles and sizes runs also for the current family
  else
    familyList_->setCurrentRow(row);
  const QString styleName = QFontDatabase::styleString(f);
  if (!styleName.isEmpty()) {
    const QList<QListWidgetItem *> same = styleList_->findItems(styleName, Qt::MatchExactly);
    if (!same.isEmpty()) {
      styleList_->setCurrentItem(same.first());
    } else {
      // The font's style string is not among the family's names ("Normal"
      // for "Book"): take the family's style of the same slant and weight.
      for (int i = 0; i < styleList_->count(); ++i) {
        const QString s = styleList_->item(i)->text();
        const QFont candidate = QFontDatabase::font(family_, s, 10);
        if (candidate.style() == f.style() && candidate.weight() == f.weight()) {
          styleList_->setCurrentRow(i);
          break;
        }
      }
    }
  }
  if (sizeList_->count() > 0) {
    const int p = QFontInfo(f).pointSize();
    int row = sizeList_->count() - 1;
    for (int i = 0; i < sizeList_->count(); ++i)
      if (sizeList_->item(i)->text().toInt() >= p) {
        row = i;
        break;
      }
    sizeList_->setCurrentRow(row);
    sizeEdit_->setText(QString::number(p));
  }
  strikeOut_->setChecked(f.strikeOut());
  underline_->setChecked(f.underline());
  updateSample();
}

void FontDialog::updateSample() {
  const QFont f = font();
  sample_->setFont(f);
  emit fontHighlighted(f);
}

void FontDialog::emitSelectedFont() { emit fontSelected(font()); }

bool FontDialog::eventFilter(QObject *watched, QEvent *event) {
  QLineEdit *edits[3] = {familyEdit_, styleEdit_, sizeEdit_};
  TolmListBox *lists[3] = {familyList_, styleList_, sizeList_};
  for (int i = 0; i < 3; ++i) {
    if (event->type() == QEvent::KeyPress && watched == edits[i]) {
      auto *k = static_cast<QKeyEvent *>(event);
      if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down || k->key() == Qt::Key_PageUp ||
          k->key() == Qt::Key_PageDown) {
        QKeyEvent copy(QEvent::KeyPress, k->key(), k->modifiers(), k->text());
        QApplication::sendEvent(lists[i], &copy);
        if (style()->styleHint(QStyle::SH_FontDialog_SelectAssociatedText))
          edits[i]->selectAll();
        return true;
      }
    } else if (event->type() == QEvent::FocusIn && watched == edits[i]) {
      if (style()->styleHint(QStyle::SH_FontDialog_SelectAssociatedText))
        edits[i]->selectAll();
    } else if (event->type() == QEvent::MouseButtonPress && watched == lists[i]) {
      edits[i]->setFocus();
    }
  }
  return TolmDialog::eventFilter(watched, event);
}

QFont FontDialog::getFont(bool *ok, const QFont &initial, bool fixedPitchOnly, QWidget *parent) {
  QFont result = initial;
  FontDialog dialog(fixedPitchOnly, parent, QString(), true);
  dialog.setFont(initial);
  dialog.setCaption(tr("Select Font"));
  const bool accepted = dialog.exec() == QDialog::Accepted;
  if (accepted)
    result = dialog.font();
  if (ok)
    *ok = accepted;
  return result;
}

QFont FontDialog::getFont(bool *ok, bool fixedPitchOnly, QWidget *parent) {
  QFont result;
  FontDialog dialog(fixedPitchOnly, parent, QString(), true);
  dialog.setCaption(tr("Select Font"));
  const bool accepted = dialog.exec() == QDialog::Accepted;
  if (accepted)
    result = dialog.font();
  if (ok)
    *ok = accepted;
  return result;
}
