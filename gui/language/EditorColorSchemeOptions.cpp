#include "EditorColorSchemeOptions.h"

#include "ColorToolButton.h"
#include "PropertyValue.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *styleToggle(const QString &letter, int bit, QWidget *parent) {
  auto *b = new QToolButton(parent);
  b->setCheckable(true);
  b->setAutoRaise(true);
  b->setText(letter);
  QFont f = b->font();
  f.setBold(bit == 0);
  f.setItalic(bit == 1);
  f.setUnderline(bit == 2);
  b->setFont(f);
  b->setFixedSize(24, 22);
  static const char *tips[3] = {"Bold", "Italic", "Underline"};
  b->setToolTip(QObject::tr(tips[bit]));
  return b;
}

} // namespace

EditorColorSchemeOptions::EditorColorSchemeOptions(PropertyValue *value, QWidget *parent)
    : EditorColorSchemeOptions(value ? value->stringListValue() : QStringList(), parent) {
  value_ = value;
}

void EditorColorSchemeOptions::apply() {
  if (!value_) return;
  const QStringList stored = accept();
  if (value_->stringListValue() != stored) value_->setStringList(stored);
}

EditorColorSchemeOptions::EditorColorSchemeOptions(const QStringList &stored, QWidget *parent)
    : QWidget(parent), PropertyAcceptorInterface(nullptr), scheme_(EditorColorScheme::read(stored)) {
  auto *page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->addWidget(new QLabel(tr("Apply standard scheme:"), this));
  combo_ = new QComboBox(this);
  combo_->setObjectName(QStringLiteral("color-scheme-combo:flat"));
  const QList<EditorColorScheme> builtIns = EditorColorScheme::builtIn();
  for (const EditorColorScheme &s : builtIns) combo_->addItem(s.name);
  combo_->setCurrentIndex(qMax(0, combo_->findText(scheme_.name)));
  connect(combo_, &QComboBox::activated, this, &EditorColorSchemeOptions::selectColorScheme);
  page->addWidget(combo_);
  page->addSpacing(10);
  page->addWidget(new QLabel(tr("Customize scheme:"), this));
  auto *frame = new QFrame(this);
  frame->setObjectName(QStringLiteral("environment-options-button-frame"));
  frame->setAutoFillBackground(true);
  frame->setBackgroundRole(QPalette::Base);
  frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  auto *rows = new QVBoxLayout(frame);
  rows->setContentsMargins(8, 6, 8, 6);
  rows->setSpacing(10);
  page->addWidget(frame, 100);
  QList<int> order;
  for (int i = 17; i < EditorColorScheme::Entries; ++i) order << i;
  for (int i = 0; i < EditorColorScheme::TextStyles; ++i) order << i;
  for (int entry : order) {
    auto *line = new QHBoxLayout;
    line->setSpacing(4);
    line->addWidget(new QLabel(EditorColorScheme::label(entry), frame), 100);
    Row &r = rows_[entry];
    r.text = new ColorToolButton(scheme_.entries[entry].text, frame);
    r.text->setFixedWidth(60);
    r.text->setAutoRaise(true);
    r.text->setToolTip(tr("Text colour"));
    line->addWidget(r.text);
    connect(r.text, &ColorToolButton::colorChanged, this, &EditorColorSchemeOptions::updateScheme);
    if (entry < EditorColorScheme::TextStyles) {
      r.background = new ColorToolButton(scheme_.entries[entry].background, frame);
      r.background->setFixedWidth(60);
      r.background->setAutoRaise(true);
      r.background->setToolTip(tr("Background colour"));
      line->addWidget(r.background);
      connect(r.background, &ColorToolButton::colorChanged, this, &EditorColorSchemeOptions::updateScheme);
      line->addSpacing(5);
      const char *letters[3] = {"B", "I", "U"};
      for (int bit = 0; bit < 3; ++bit) {
        r.flags[bit] = styleToggle(QLatin1String(letters[bit]), bit, frame);
        r.flags[bit]->setChecked(scheme_.entries[entry].flags & (1 << bit));
        line->addWidget(r.flags[bit]);
        connect(r.flags[bit], &QToolButton::toggled, this, &EditorColorSchemeOptions::updateScheme);
      }
    } else {
      // Keep the colour column of every row aligned.
      line->addSpacing(60 + 4 + 5 + 3 * (24 + 4));
    }
    rows->addLayout(line);
  }
}

void EditorColorSchemeOptions::showScheme() {
  updating_ = true;
  for (int e = 0; e < EditorColorScheme::Entries; ++e) {
    const ColorSchemeEntry &entry = scheme_.entries[e];
    rows_[e].text->setColor(entry.text);
    if (rows_[e].background) rows_[e].background->setColor(entry.background);
    for (int bit = 0; bit < 3; ++bit)
      if (rows_[e].flags[bit]) rows_[e].flags[bit]->setChecked(entry.flags & (1 << bit));
  }
  updating_ = false;
}

void EditorColorSchemeOptions::selectColorScheme(int index) {
  const QList<EditorColorScheme> builtIns = EditorColorScheme::builtIn();
  if (index < 0 || index >= builtIns.size()) return;
  scheme_ = builtIns[index];
  showScheme();
}

void EditorColorSchemeOptions::updateScheme() {
  if (updating_) return;
  for (int e = 0; e < EditorColorScheme::Entries; ++e) {
    ColorSchemeEntry &entry = scheme_.entries[e];
    entry.text = rows_[e].text->color();
    if (!rows_[e].background) continue;
    entry.background = rows_[e].background->color();
    entry.flags = 0;
    for (int bit = 0; bit < 3; ++bit)
      if (rows_[e].flags[bit]->isChecked()) entry.flags |= 1 << bit;
  }
}
