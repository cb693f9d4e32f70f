#include "OutlineWindow.h"

#include "CodeEdit.h"
#include "CodeEditDocument.h"
#include "DocGen.h"
#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "LanguageIcons.h"
#include "TolmListView.h"
#include "TolmListViewItem.h"

#include <QAction>
#include <QActionGroup>
#include <QHeaderView>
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

// A row: XML text and attribute rows are grey.
class OutlineItem : public TolmListViewItem
{
public:
  using TolmListViewItem::TolmListViewItem;
  bool grey = false;
  QColor textColor(int column) const override
  {
    return grey ? QColor(128, 128, 128) : TolmListViewItem::textColor(column);
  }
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
  list_->header()->setStretchLastSection(true);
  list_->setUniformRowHeights(true);
  help_ = new QTextBrowser(stack_);
  help_->setObjectName(QStringLiteral("OutlinePreview"));
  stack_->addWidget(list_);
  stack_->addWidget(help_);
  mainLayout()->addWidget(stack_, 1);

  connect(list_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) { doubleClicked(item); });
  connect(list_, &QTreeWidget::itemPressed, this, &OutlineWindow::itemPressed);
  // An XML element shows its details only while closed.
  connect(list_, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem *item) {
    const auto *row = static_cast<const OutlineModel::Row *>(item->data(0, RowRole).value<const void *>());
    if (row && row->family == OutlineModel::XmlRow)
      item->setText(0, row->label);
  });
  connect(list_, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem *item) {
    const auto *row = static_cast<const OutlineModel::Row *>(item->data(0, RowRole).value<const void *>());
    if (row && row->family == OutlineModel::XmlRow)
      item->setText(0, row->text());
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
  addRows(model_.rows(), nullptr);
  syncStructure();
}

void OutlineWindow::addRows(const std::vector<std::unique_ptr<OutlineModel::Row>> &rows, QTreeWidgetItem *parent)
{
  for (const auto &row : rows) {
    auto *item = parent ? new OutlineItem(parent) : new OutlineItem(list_);
    item->setData(0, RowRole, QVariant::fromValue(static_cast<const void *>(row.get())));
    item->setText(0, row->text());
    if (row->family == OutlineModel::XmlRow) {
      item->setPixmap(0, xmlIcon(*row).pixmap(16));
      item->grey = row->kind == OutlineModel::XmlText || row->kind == OutlineModel::XmlAttribute;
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
    if (auto *outline = dynamic_cast<OutlineItem *>(item))
      outline->setBold(false);
    if (row && item->data(0, RowRole).value<const void *>() == row)
      chosen = item;
  }
  caretItem_ = chosen;
  if (!chosen)
    return;
  if (auto *outline = dynamic_cast<OutlineItem *>(chosen))
    outline->setBold(true);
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
    stack_->setCurrentWidget(help_);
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
