#include "OutlineWindow.h"

#include "CodeEdit.h"
#include "CodeEditDocument.h"
#include "DatasheetPane.h"
#include "DocGen.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "LanguageIcons.h"
#include "TolmListView.h"
#include "TolmListViewItem.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
constexpr int RowRole = Qt::UserRole + 1;

QIcon codeIcon(int kind)
{
  switch (kind) {
  case 0:
    return LanguageIcons::icon(LanguageIcons::AccessSection);
  case 1:
    return LanguageIcons::icon(LanguageIcons::Class);
  case 2:
    return LanguageIcons::icon(LanguageIcons::Function);
  case 3:
    return LanguageIcons::icon(LanguageIcons::Variable);
  case 4:
    return LanguageIcons::icon(LanguageIcons::Typedef);
  case 5:
    return LanguageIcons::icon(LanguageIcons::Structure);
  case 8:
    return LanguageIcons::icon(LanguageIcons::Directive);
  case 9:
    return LanguageIcons::icon(LanguageIcons::Define);
  case 10:
    return LanguageIcons::icon(LanguageIcons::Include);
  case 11:
    return LanguageIcons::icon(LanguageIcons::CommentTag);
  default:
    return QIcon();
  }
}

QIcon docGenIcon(int kind)
{
  switch (kind) {
  case DocGen::OutlineTask:
    return LanguageIcons::icon(LanguageIcons::Task);
  case DocGen::OutlinePhantom:
    return LanguageIcons::icon(LanguageIcons::Phantom);
  case DocGen::OutlinePage:
    return LanguageIcons::icon(LanguageIcons::Page);
  default:
    return LanguageIcons::icon(LanguageIcons::AccessSection);
  }
}

// A row of the outline, bold while the caret is in its lines.
class OutlineListViewItem : public TolmListViewItem
{
public:
  using TolmListViewItem::TolmListViewItem;
};

// A row of an XML document's outline: its text and attribute rows are grey.
class XMLOutlineListViewItem : public OutlineListViewItem
{
public:
  template <typename Parent>
  XMLOutlineListViewItem(Parent *parent, const OutlineModel::Row &row) : OutlineListViewItem(parent), row(row)
  {
  }
  QColor textColor(int column) const override
  {
    const bool grey = row.kind == OutlineModel::XmlText || row.kind == OutlineModel::XmlAttribute;
    return grey ? QColor(128, 128, 128) : OutlineListViewItem::textColor(column);
  }

  const OutlineModel::Row &row;
};

QIcon xmlIcon(const OutlineModel::Row &row)
{
  if (row.kind == OutlineModel::XmlText)
    return LanguageIcons::icon(LanguageIcons::Reference);
  if (row.kind == OutlineModel::XmlComment)
    return LanguageIcons::icon(LanguageIcons::AccessSection);
  return LanguageIcons::icon(row.kind == OutlineModel::XmlAttribute ? LanguageIcons::Equate : LanguageIcons::Directive);
}
} // namespace

namespace
{
// The width of the datasheet's content.
constexpr int kDatasheetWidth = 1000;

// The settings that change how the outline groups its rows.
const char *const kGroupingSettings[] = {"Windows/Outline/Group Ifs", "Windows/Outline/Group Includes",
                                         "Windows/Outline/Group Defines", "Windows/Outline/Group Top Level Items",
                                         "Windows/Outline/Group Visibility", "Windows/Outline/Hide Region Prefix"};

EnvironmentPropertyValue *setting(const QString &name)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  return settings ? settings->findPropertyValue(name) : nullptr;
}

bool booleanSetting(const QString &name)
{
  EnvironmentPropertyValue *value = setting(name);
  return value && value->toBool();
}

QStringList commentTags()
{
  EnvironmentPropertyValue *value = setting(QStringLiteral("Text Editor/FIXME Tags"));
  QStringList tags = value ? value->stringListValue() : QStringList();
  if (tags.isEmpty())
    tags << QString();
  return tags;
}
} // namespace

OutlineWindow::OutlineWindow(QWidget *parent)
  : TolmDockWindow(QStringLiteral("Code O&utline"), QStringLiteral("OutlineWindow"), parent,
                   QStringLiteral("$ide_outline_window"), LanguageIcons::icon(LanguageIcons::Directive).pixmap(16)),
    model_([](const QString &name) { return booleanSetting(name); })
{
  structure_ = new QAction(LanguageIcons::icon(LanguageIcons::Class), QStringLiteral("Structure"), this);
  structure_->setObjectName(QStringLiteral("OutlineWindowStructureView"));
  previewToggle_ = new QAction(LanguageIcons::icon(LanguageIcons::Page), QStringLiteral("Preview"), this);
  previewToggle_->setObjectName(QStringLiteral("OutlineWindowPreviewView"));
  refresh_ = new QAction(QStringLiteral("Refresh"), this);
  refresh_->setObjectName(QStringLiteral("OutlineWindowRefreshPreview"));
  auto *views = new QActionGroup(this);
  for (QAction *a : {structure_, previewToggle_}) {
    a->setCheckable(true);
    views->addAction(a);
  }
  auto *bar = new QHBoxLayout;
  bar->setContentsMargins(2, 2, 2, 2);
  bar->setSpacing(2);
  for (QAction *a : {structure_, previewToggle_, refresh_}) {
    auto *button = new QToolButton;
    button->setDefaultAction(a);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addWidget(button);
  }
  bar->addStretch(1);
  mainLayout()->addLayout(bar);

  stack_ = new QStackedWidget(this);
  list_ = new TolmListView(stack_, QStringLiteral("OutlineListView"));
  list_->setColumnCount(1);
  list_->setHeaderLabels({QStringLiteral("Objects")});
  list_->setHeaderHidden(true);
  list_->setAllColumnsShowFocus(true);
  list_->setRootIsDecorated(true);
  list_->setSortingEnabled(false);
  // Stretched to the list's width by hand (fitColumn): a stretched section
  // never grows past the viewport, so long rows would be cut.
  list_->header()->setStretchLastSection(false);
  list_->setUniformRowHeights(true);
  help_ = new QTextBrowser(stack_);
  help_->setObjectName(QStringLiteral("OutlinePreview"));
  stack_->addWidget(list_);
  stack_->addWidget(help_);
  datasheet_ = new DatasheetPane(stack_);
  datasheet_->setObjectName(QStringLiteral("OutlineDatasheet"));
  stack_->addWidget(datasheet_);
  previewPage_ = help_;
  // The datasheet is 1000 pixels wide: a narrower pane scrolls sideways.
  datasheet_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  datasheet_->viewport()->installEventFilter(this);
  list_->viewport()->installEventFilter(this);
  connect(datasheet_->horizontalScrollBar(), &QScrollBar::valueChanged, datasheet_->viewport(),
          qOverload<>(&QWidget::update));
  mainLayout()->addWidget(stack_, 1);

  connect(list_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) { doubleClicked(item); });
  connect(list_, &QTreeWidget::itemPressed, this, &OutlineWindow::itemPressed);
  // An XML element shows its details only while closed.
  connect(list_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
    const auto *row = static_cast<const OutlineModel::Row *>(item->data(0, RowRole).value<const void *>());
    if (row && row->family == OutlineModel::XmlRow)
      item->setText(0, row->label);
    fitColumn();
  });
  connect(list_, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *item) {
    const auto *row = static_cast<const OutlineModel::Row *>(item->data(0, RowRole).value<const void *>());
    if (row && row->family == OutlineModel::XmlRow)
      item->setText(0, row->text());
    fitColumn();
  });
  connect(structure_, &QAction::toggled, this, &OutlineWindow::viewStructureToggled);
  connect(previewToggle_, &QAction::toggled, this, &OutlineWindow::viewPreviewToggled);
  connect(refresh_, &QAction::triggered, this, &OutlineWindow::refresh);
  structure_->setChecked(true);
  // A change of grouping rebuilds the outline.
  if (EnvironmentSettings *settings = EnvironmentSettings::instance()) {
    settings_ = settings;
    settingsConnection_ = settings->connectSettingChanged([this](const QString &key) {
      for (const char *name : kGroupingSettings)
        if (key == QLatin1String(name)) {
          refresh();
          return;
        }
    });
  }
}

void OutlineWindow::editorSaved(CodeEdit *editor)
{
  // The refresh mode's second value: on save.
  EnvironmentPropertyValue *mode = setting(QStringLiteral("Windows/Outline/Preview Refresh Mode"));
  if (editor && editor == editor_ && mode && mode->intValue() == 1)
    refresh();
}

CodeEdit *OutlineWindow::editor() const
{
  return editor_;
}

OutlineWindow::~OutlineWindow()
{
  if (settings_ && settings_ == EnvironmentSettings::instance())
    settings_->disconnectSettingChanged(settingsConnection_);
  list_->disconnect(this);
  if (editor_)
    detachEditor();
}

void OutlineWindow::detachEditor()
{
  editor_->disconnect(this);
  disconnect(savedConnection_);
}

void OutlineWindow::setEditor(CodeEdit *editor)
{
  if (!editor || !isVisible()) {
    if (editor_)
      detachEditor();
    editor_ = nullptr;
    model_.clear();
    list_->clear();
    caretItem_ = nullptr;
    return;
  }
  if (editor == editor_)
    return;
  if (editor_)
    detachEditor();
  editor_ = editor;
  connect(editor_, &CodeEdit::finished, this, &OutlineWindow::editingFinished);
  savedConnection_ = connect(editor_->document(), &CodeEditDocument::saved, this, [this] { editorSaved(editor_); });
  rebuild();
}

void OutlineWindow::rebuild()
{
  list_->clear();
  caretItem_ = nullptr;
  help_->clear();
  registers_.clear();
  datasheet_->setContent(0, {});
  datasheet_->horizontalScrollBar()->setRange(0, 0);
  previewPage_ = help_;
  if (!editor_)
    return;
  const QString fileName = editor_->document()->path().toString();
  builtText_ = editor_->text();
  OutlineModel::Content content = OutlineModel::contentFor(fileName);
  if (content == OutlineModel::DocGen) {
    // The document's preview, and its outline from the same rendering.
    model_.clear();
    DocGen generator;
    const QStringList lines = editor_->lines();
    help_->setHtml(generator.preview(0, fileName, &model_, editor_->document()->caret().line, &lines));
  } else {
    content = model_.build(fileName, builtText_, commentTags());
  }
  if (content == OutlineModel::CCode) {
    // The documentation comments of the source, rendered.
    DocGen generator;
    const QStringList lines = editor_->lines();
    help_->setHtml(generator.preview(0, fileName, nullptr, editor_->document()->caret().line, &lines));
  }
  if (content == OutlineModel::Xml && (fileName.toLower().endsWith(QLatin1String(".htm")) ||
                                       fileName.toLower().endsWith(QLatin1String(".html"))))
    help_->setHtml(builtText_);
  if (content == OutlineModel::Xml && model_.isMemoryMap()) {
    showDatasheet();
    previewPage_ = datasheet_;
  }
  if (stack_->currentWidget() != list_)
    stack_->setCurrentWidget(previewPage_);
  addRows(model_.rows(), nullptr);
  fitColumn();
  syncStructure();
}

void OutlineWindow::fitColumn()
{
  // The column is as wide as the widest row shown and at least as wide as
  // the list: a long row scrolls sideways rather than being
  // cut at the window's edge. Measured in bold, the caret's row stays whole
  // wherever the caret goes.
  QFont bold = list_->font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  int widest = 0;
  for (QTreeWidgetItem *item : list_->allItems()) {
    int depth = list_->rootIsDecorated() ? 1 : 0;
    bool shown = !item->isHidden();
    for (QTreeWidgetItem *above = item->parent(); above && shown; above = above->parent()) {
      shown = above->isExpanded() && !above->isHidden();
      ++depth;
    }
    if (!shown)
      continue;
    const auto *row = dynamic_cast<const TolmListViewItem *>(item);
    const int width = row ? row->width(metrics, 0) : metrics.horizontalAdvance(item->text(0)) + 15;
    widest = qMax(widest, depth * list_->indentation() + width);
  }
  widestRow_ = widest;
  list_->setColumnWidth(0, qMax(widestRow_, list_->viewport()->width()));
}

bool OutlineWindow::eventFilter(QObject *watched, QEvent *event)
{
  if (watched == list_->viewport() && event->type() == QEvent::Resize)
    list_->setColumnWidth(0, qMax(widestRow_, list_->viewport()->width()));
  if (watched == datasheet_->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
    QScrollBar *bar = datasheet_->horizontalScrollBar();
    const int page = datasheet_->viewport()->width();
    bar->setPageStep(page);
    bar->setSingleStep(20);
    bar->setRange(0, registers_.empty() ? 0 : qMax(0, kDatasheetWidth - page));
  }
  return TolmDockWindow::eventFilter(watched, event);
}

void OutlineWindow::showDatasheet()
{
  // Laid out from the first row and the rows after it, so that the first
  // register's block starts 10 pixels down.
  const QFontMetrics text(datasheet_->fieldFont);
  const QFontMetrics heading(datasheet_->nameFont);
  int y = -2 * (heading.ascent() + 5);
  model_.layoutRegisterDatasheet(model_.rows(), 0, y, [&text](const QString &label) {
    return text.horizontalAdvance(label);
  }, heading.ascent(), registers_);
  // Each block has its heading above it: the first one's band is added at
  // the top.
  datasheetShift_ = 2 * heading.ascent() + 20;
  datasheet_->setContent(y + 40 + datasheetShift_, [this](QPainter &p, const QRect &area) { paintDatasheet(p, area); });
  QScrollBar *bar = datasheet_->horizontalScrollBar();
  bar->setRange(0, qMax(0, kDatasheetWidth - datasheet_->viewport()->width()));
}

void OutlineWindow::paintDatasheet(QPainter &p, const QRect &area)
{
  const QFont heading = datasheet_->nameFont;
  const QFont text = datasheet_->fieldFont;
  const QFont small = datasheet_->bitFont;
  const QFontMetrics headingMetrics(heading);
  const QColor line = palette().color(QPalette::Mid);
  const QColor ink = palette().color(QPalette::Text);
  const QColor unnamed = palette().color(QPalette::AlternateBase);
  const int left = 20;
  const int scrolled = datasheet_->horizontalScrollBar()->value();
  p.translate(-scrolled, 0);
  for (const OutlineModel::RegisterLayout &r : registers_) {
    const int top = r.y + datasheetShift_;
    const int headingTop = top - 2 * headingMetrics.ascent() - 12;
    if (top + r.rowHeight < area.top() || headingTop > area.bottom())
      continue;
    // The register's name and access above its bits, the bit numbers just
    // above the cells.
    p.setFont(heading);
    p.setPen(ink);
    QFont bold = heading;
    bold.setBold(true);
    p.setFont(bold);
    p.drawText(left, headingTop + headingMetrics.ascent(), r.name);
    const int nameWidth = QFontMetrics(bold).horizontalAdvance(r.name);
    p.setFont(heading);
    p.setPen(palette().color(QPalette::PlaceholderText));
    p.drawText(left + nameWidth + 12, headingTop + headingMetrics.ascent(), r.access);
    p.setFont(small);
    const QFontMetrics smallMetrics(small);
    for (int b = r.bits - 1, x = left; b >= 0;) {
      const int span = qMax(1, r.spans[b]);
      const int width = r.columnWidth * span;
      const QRect cell(x, top, width, r.rowHeight);
      const QString label = r.labels[b];
      p.fillRect(cell.adjusted(1, 1, 0, 0), label.isEmpty() ? unnamed : palette().color(QPalette::Base));
      p.setPen(line);
      p.drawRect(cell);
      // The highest and lowest bit of the cell.
      p.setPen(palette().color(QPalette::PlaceholderText));
      p.setFont(small);
      const int low = b - span + 1;
      p.drawText(QRect(x + 2, top - smallMetrics.height() - 1, width - 4, smallMetrics.height()),
                 Qt::AlignLeft | Qt::AlignBottom, QString::number(b));
      if (span > 1)
        p.drawText(QRect(x + 2, top - smallMetrics.height() - 1, width - 4, smallMetrics.height()),
                   Qt::AlignRight | Qt::AlignBottom, QString::number(low));
      if (!label.isEmpty()) {
        p.setPen(ink);
        p.setFont(text);
        if (r.textWidths[b] + 9 >= width) {
          // Too wide for the cell: drawn upright.
          p.save();
          p.translate(cell.center().x() + QFontMetrics(text).ascent() / 2 - 1, cell.bottom() - 4);
          p.rotate(-90);
          p.drawText(0, 0, label);
          p.restore();
        } else {
          p.drawText(cell, Qt::AlignCenter, label);
        }
      }
      x += width;
      b = low - 1;
    }
  }
}

void OutlineWindow::addRows(const std::vector<std::unique_ptr<OutlineModel::Row>> &rows, QTreeWidgetItem *parent)
{
  for (const auto &row : rows) {
    OutlineListViewItem *item;
    if (row->family == OutlineModel::XmlRow)
      item = parent ? new XMLOutlineListViewItem(parent, *row) : new XMLOutlineListViewItem(list_, *row);
    else
      item = parent ? new OutlineListViewItem(parent) : new OutlineListViewItem(list_);
    item->setData(0, RowRole, QVariant::fromValue(static_cast<const void *>(row.get())));
    item->setText(0, row->text());
    if (row->family == OutlineModel::XmlRow) {
      item->setPixmap(0, xmlIcon(*row).pixmap(16));
      if (row->kind == OutlineModel::XmlElement)
        item->setToolTip(0, row->detail);
    } else if (row->family == OutlineModel::DocGenRow) {
      item->setPixmap(0, docGenIcon(row->kind).pixmap(16));
    } else {
      item->setPixmap(0, codeIcon(row->kind).pixmap(16));
    }
    addRows(row->children, item);
    // An XML element shows its details while closed.
    item->setExpanded(row->family == OutlineModel::XmlRow ? !row->children.empty() && row->kind == 2 && !parent
                                                          : row->open);
  }
  if (!parent) {
    // Closed XML elements show their details.
    for (QTreeWidgetItem *item : list_->allItems()) {
      const auto *row = static_cast<const OutlineModel::Row *>(item->data(0, RowRole).value<const void *>());
      if (row && row->family == OutlineModel::XmlRow && row->kind == OutlineModel::XmlElement)
        item->setText(0, item->isExpanded() ? row->label : row->label + QLatin1Char(' ') + row->detail);
    }
  }
}

void OutlineWindow::refresh()
{
  CodeEdit *editor = editor_;
  if (editor_)
    detachEditor();
  editor_ = nullptr;
  setEditor(editor);
}

void OutlineWindow::editingFinished()
{
  // The outline follows the text as it is typed.
  if (editor_ && editor_->text() != builtText_)
    rebuild();
  else
    syncStructure();
}

void OutlineWindow::syncStructure()
{
  if (!editor_)
    return;
  const OutlineModel::Row *row = model_.rowForCaret(editor_->document()->caret().line);
  QTreeWidgetItem *chosen = nullptr;
  for (QTreeWidgetItem *item : list_->allItems()) {
    if (auto *outline = dynamic_cast<OutlineListViewItem *>(item))
      outline->setBold(false);
    if (row && item->data(0, RowRole).value<const void *>() == row)
      chosen = item;
  }
  caretItem_ = chosen;
  if (!chosen)
    return;
  if (auto *outline = dynamic_cast<OutlineListViewItem *>(chosen))
    outline->setBold(true);
  // The datasheet follows to the register of the row.
  for (const OutlineModel::Row *r = row; r; r = r->parent)
    if (r->family == OutlineModel::XmlRow && r->label == QLatin1String("Register")) {
      if (r->datasheetOffset >= 0)
        datasheet_->verticalScrollBar()->setValue(r->datasheetOffset - 10);
      break;
    }
  const bool blocked = list_->blockSignals(true);
  list_->setCurrentItem(chosen);
  list_->blockSignals(blocked);
  list_->scrollToItem(chosen);
}

void OutlineWindow::viewStructureToggled(bool on)
{
  if (on)
    stack_->setCurrentWidget(list_);
}

void OutlineWindow::viewPreviewToggled(bool on)
{
  if (on)
    stack_->setCurrentWidget(previewPage_);
}

void OutlineWindow::doubleClicked(QTreeWidgetItem *item)
{
  if (!item || !editor_)
    return;
  const auto *row = static_cast<const OutlineModel::Row *>(item->data(0, RowRole).value<const void *>());
  if (!row)
    return;
  editor_->gotoLineAndSelect(row->line + 1, row->name);
  emit navigated(row->line + 1, row->name);
}

void OutlineWindow::itemPressed(QTreeWidgetItem *item, int column)
{
  if (column == 0)
    doubleClicked(item);
}
