/*
 * Shows the symbols of one object file as a tree that can be searched, grouped and given optional
 * columns. update() fetches the object files, executableSelected() has the model rebuild its rows
 * for one of them, and addRow() turns those rows into tree items. The items keep pointers into the
 * model's rows, so each rebuild goes together with clearing the list. Grouping and column choices
 * are mirrored in the environment settings, and two flags, writingSettings_ and settingColumns_,
 * stop the window from reacting to its own changes. The commands work on the current row and
 * mostly just emit signals for others to carry out.
 */
#include "SymbolsWindow.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "LanguageIcons.h"
#include "ObjectFileInterface.h"
#include "PropertyClass.h"
#include "PropertyValueList.h"
#include "SimplePropertiesDialog.h"
#include "SimplePropertyValue.h"
#include "SearchBox.h"
#include "TolmLineEdit.h"
#include "TolmListView.h"
#include "TolmListViewItem.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{
// Indexed by field number. setUpColumns() takes titles by index while addRow() picks texts by the
// field constants, so this order must agree with those constants.
const char *const kFieldTitles[] = {"Value", "Range", "Size", "Section", "Type"};

constexpr int RowRole = Qt::UserRole + 1;

// The settings of the window: its grouping, and whether each field shows.
const QString kGroupingSetting = QStringLiteral("Environment/Symbol Browser/Grouping");
// The position is the grouping number: setGrouping() writes the text at that index and the
// settings are read back as a number. Reordering these would change what a stored grouping
// selects.
const char *const kGroupings[] = {"Group By Section", "Group By Source File", "Group By Type", "Sort Alphabetically"};
// The fields by their setting names ("Data Type" for the Type column).
const char *const kFieldSettingNames[] = {"Value", "Range", "Size", "Section", "Data Type"};
// Range and Size show by default; the other three fields are hidden.
const bool kFieldDefaults[] = {false, true, true, false, false};

// Field 4 gives "Environment/Symbol Browser/Display Data Type". settingChanged() recognises these
// keys by their common beginning, so the two must change together.
QString fieldSetting(int field)
{
  return QStringLiteral("Environment/Symbol Browser/Display %1").arg(QLatin1String(kFieldSettingNames[field]));
}

// The settings, defined when the environment lacks them.
void defineSymbolBrowserSettings(EnvironmentSettings *settings)
{
  // A setting that already exists is left as it is, so a stored choice is not replaced by the
  // default.
  if (!settings->findPropertyValue(kGroupingSetting)) {
    QStringList choices;
    for (const char *g : kGroupings)
      choices << QString::fromLatin1(g);
    auto *c = new PropertyClass(kGroupingSetting, PropertyClass::Enumeration, choices, QStringLiteral("Windows"),
                                QStringLiteral("Symbol Browser Options"), QStringLiteral("Sort Criteria"),
                                QStringLiteral("Selects how to sort or group the symbols displayed."),
                                QStringLiteral("Group By Section"));
    settings->addPropertyValue(QStringLiteral("Windows"), settings->defineOption(c, EnvironmentPropertyValue::VersionScope));
  }
  for (int f = 0; f < 5; ++f) {
    const QString key = fieldSetting(f);
    if (settings->findPropertyValue(key))
      continue;
    const QString field = QString::fromLatin1(kFieldSettingNames[f]);
    // The order Hide, Show matters: the window reads a field as shown when the setting's number is
    // 1.
    auto *c = new PropertyClass(key, PropertyClass::Enumeration, {QStringLiteral("Hide"), QStringLiteral("Show")},
                                QStringLiteral("Windows"), QStringLiteral("Symbol Browser Options"),
                                field + QStringLiteral(" Field"),
                                QStringLiteral("Selects whether the ") + field + QStringLiteral(" field is displayed."),
                                kFieldDefaults[f] ? QStringLiteral("Show") : QStringLiteral("Hide"));
    settings->addPropertyValue(QStringLiteral("Windows"), settings->defineOption(c, EnvironmentPropertyValue::VersionScope));
  }
}
// Both roles are set on column 0 of rows that match the search. Where they are absent the number
// reads as 0, and a length of 0 makes the delegate paint the row normally.
constexpr int MatchStartRole = Qt::UserRole + 2;
constexpr int MatchLengthRole = Qt::UserRole + 3;

// Paints the part of a name that matches the search text on a light
// yellow ground.
class MatchDelegate : public QStyledItemDelegate
{
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
  {
    const int start = index.data(MatchStartRole).toInt();
    const int length = index.data(MatchLengthRole).toInt();
    if (index.column() != 0 || length <= 0 || start < 0) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // The style draws the item with its text removed, which keeps the icon, the selection and the
    // background. The yellow ground then goes on top of that and the text last, so the ground
    // cannot cover the letters.
    opt.text.clear();
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    // The ground and the text both use this narrowed rectangle, so they stay lined up with each
    // other.
    QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).adjusted(2, 0, -2, 0);
    const QFontMetrics fm(opt.font);
    // For "main_loop" with start 5 and length 4, the ground begins after the width of "main_" and
    // is as wide as "loop".
    const int x = r.left() + fm.horizontalAdvance(text.left(start));
    const int w = fm.horizontalAdvance(text.mid(start, length));
    painter->fillRect(QRect(x, r.top() + 1, w, r.height() - 2), QColor(255, 236, 130));
    painter->setFont(opt.font);
    // A selected row needs the highlight's text colour, since the style no longer draws the text
    // itself.
    painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, text);
  }
};

LanguageIcons::Glyph glyphOf(int symbolClass)
{
  switch (symbolClass) {
  case SymbolBrowserModel::SourceFile:
    return LanguageIcons::SourceFile;
  case SymbolBrowserModel::Variable:
    return LanguageIcons::Variable;
  case SymbolBrowserModel::SectionClass:
    return LanguageIcons::Section;
  case SymbolBrowserModel::Equate:
    return LanguageIcons::Equate;
  case SymbolBrowserModel::FunctionClass:
    return LanguageIcons::Function;
  // Labels and any class not listed above share the label glyph.
  default:
    return LanguageIcons::Label;
  }
}

// Rows sort by name without regard to case, and by address or size as
// numbers in those columns.
class SymbolItem : public TolmListViewItem
{
public:
  using TolmListViewItem::TolmListViewItem;
  // Belongs to the model and lasts until its next rebuild. It stays null for group headings, which
  // is how currentRow() tells them from symbols.
  const SymbolBrowserModel::Row *row = nullptr;
  bool operator<(const QTreeWidgetItem &other) const override
  {
    const auto *o = dynamic_cast<const SymbolItem *>(&other);
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    // Group headings have no row behind them, so they are compared by the text shown.
    if (!o || !row || !o->row)
      return text(column).compare(other.text(column), Qt::CaseInsensitive) < 0;
    // Hiding a field moves the columns after it, so the column is recognised by its title and not
    // by its number.
    const QString title = treeWidget()->headerItem()->text(column);
    if (title == QLatin1String("Value") || title == QLatin1String("Range"))
      return row->address < o->row->address;
    // Compared as numbers, 200 comes before 1000; as text it would come after.
    if (title == QLatin1String("Size"))
      return row->size < o->row->size;
    if (column == 0)
      return row->name.compare(o->row->name, Qt::CaseInsensitive) < 0;
    return text(column) < other.text(column);
  }
};
} // namespace

SymbolsWindow::SymbolsWindow(QWidget *parent)
  : TolmDockWindow(QStringLiteral("S&ymbol Browser"), QStringLiteral("SymbolBrowserWindow"), parent,
                   QStringLiteral("$ide_symbols_window"), LanguageIcons::icon(LanguageIcons::Function).pixmap(16))
{
  auto *bar = new QHBoxLayout;
  bar->setContentsMargins(2, 2, 2, 2);
  bar->setSpacing(2);
  // Made without a parent; the layout hands it to the window when it is added there. It stays
  // hidden until update() finds at least two object files.
  executables_ = new QComboBox;
  executables_->setObjectName(QStringLiteral("executables-combo-box:flat"));
  executables_->hide();
  search_ = new SearchBox(nullptr, QStringLiteral("symbol-browser-filter:flat"));
  search_->setPlaceholderText(QStringLiteral("Search Symbols"));
  groupButton_ = new QToolButton;
  groupButton_->setAutoRaise(true);
  groupButton_->setPopupMode(QToolButton::MenuButtonPopup);
  groupButton_->setToolTip(QStringLiteral("Cycle through the ways the symbols can be grouped"));
  fieldsButton_ = new QToolButton;
  fieldsButton_->setAutoRaise(true);
  fieldsButton_->setText(QStringLiteral("Fields"));
  fieldsButton_->setToolTip(QStringLiteral("Select which fields are displayed"));
  fieldsButton_->setPopupMode(QToolButton::InstantPopup);
  bar->addWidget(executables_);
  bar->addWidget(search_, 1);
  bar->addWidget(groupButton_);
  bar->addWidget(fieldsButton_);
  mainLayout()->addLayout(bar);

  list_ = new TolmListView(this, QStringLiteral("SymbolsListView"));
  list_->setEmptyText(QStringLiteral("No symbols"));
  // The view does not own its delegate, so the list is made the parent to have it deleted along
  // with the list.
  list_->setItemDelegate(new MatchDelegate(list_));
  list_->setUniformRowHeights(true);
  list_->setAllColumnsShowFocus(true);
  list_->setRootIsDecorated(true);
  mainLayout()->addWidget(list_, 1);

  // The actions are children of the window, and that is where action() searches for them by object
  // name.
  const auto make = [this](const char *text, const char *name, const char *tip) {
    auto *a = new QAction(QString::fromUtf8(text), this);
    if (name)
      a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(QString::fromUtf8(tip));
    a->setStatusTip(a->toolTip());
    return a;
  };
  goToDefinition_ = make("Go To &Definition", "SymbolBrowserGoToDefinition", "Displays a symbol definition");
  findInProject_ = make("Find in &Project", "SymbolBrowserFindInProject",
                        "Search the project for references to the selected item");
  findInSolution_ = make("Find in &Solution", "SymbolBrowserFindInSolution",
                         "Search the solution for references to the selected item");
  // An action group is exclusive by default, so checking one grouping unchecks the previous one.
  groupingActions_ = new QActionGroup(this);
  groupActions_[SymbolBrowserModel::BySection] = make("Group By &Section", "SymbolBrowserGroupBySection",
                                                      "Displays symbols grouped by the section they are defined in");
  groupActions_[SymbolBrowserModel::BySourceFile] = make("Group By Source &File", "SymbolBrowserGroupByFile",
                                                         "Displays symbols grouped by the file they are defined in");
  groupActions_[SymbolBrowserModel::ByType] = make("Group By &Type", "SymbolBrowserGroupByType",
                                                   "Displays symbols grouped by their type");
  groupActions_[SymbolBrowserModel::Alphabetical] = make("Sort &Alphabetically", "SymbolBrowserSortAlphabetically",
                                                         "Displays symbols sorted on their name");
  groupActions_[SymbolBrowserModel::BySection]->setIcon(LanguageIcons::icon(LanguageIcons::Section));
  groupActions_[SymbolBrowserModel::BySourceFile]->setIcon(LanguageIcons::icon(LanguageIcons::SourceFile));
  groupActions_[SymbolBrowserModel::ByType]->setIcon(LanguageIcons::icon(LanguageIcons::Folder));
  groupActions_[SymbolBrowserModel::Alphabetical]->setIcon(LanguageIcons::icon(LanguageIcons::Label));
  auto *groupMenu = new QMenu(this);
  for (QAction *a : groupActions_) {
    a->setCheckable(true);
    groupingActions_->addAction(a);
    groupMenu->addAction(a);
  }
  groupButton_->setMenu(groupMenu);
  // The actions are matched to the slots by position, in the order of kGroupings. The signal is
  // triggered and not toggled, so the setChecked() in setUpGrouping() does not start another
  // change of grouping.
  connect(groupActions_[0], &QAction::triggered, this, &SymbolsWindow::groupBySection);
  connect(groupActions_[1], &QAction::triggered, this, &SymbolsWindow::groupBySourceFile);
  connect(groupActions_[2], &QAction::triggered, this, &SymbolsWindow::groupByType);
  connect(groupActions_[3], &QAction::triggered, this, &SymbolsWindow::groupByNone);
  connect(groupButton_, &QToolButton::clicked, this, &SymbolsWindow::cycleGroupByType);

  fieldsMenu_ = new QMenu(this);
  fieldActions_[RangeField] = make("&Range", "SymbolBrowserRangeColumn",
                                   "Displays the range of values of the data item addressed by the symbol");
  fieldActions_[ValueField] = make("&Value", "SymbolBrowserValueColumn", "Displays the symbol value field.");
  fieldActions_[SizeField] = make("Si&ze", "SymbolBrowserSizeColumn", "Displays the symbol size field.");
  fieldActions_[SectionField] = make("&Section", "SymbolBrowserSectionColumn", "Displays the symbol section field.");
  fieldActions_[TypeField] = make("&Type", "SymbolBrowserDataTypeColumn", "Displays the symbol data type field.");
  // This is the order of the menu only; the columns follow the field numbers.
  for (int f : {RangeField, ValueField, SizeField, SectionField, TypeField}) {
    fieldActions_[f]->setCheckable(true);
    // Checked before the connection below is made, so the starting state does not set off
    // columnDisplayChanged().
    fieldActions_[f]->setChecked(fields_[f]);
    fieldsMenu_->addAction(fieldActions_[f]);
    // toggled is also emitted when code calls setChecked(), which is why changes to several fields
    // are made with settingColumns_ set.
    connect(fieldActions_[f], &QAction::toggled, this, &SymbolsWindow::columnDisplayChanged);
  }
  fieldsMenu_->addSeparator();
  QAction *all = make("&All", "SymbolBrowserAllFields", "Displays all symbol fields.");
  QAction *none = make("&None", "SymbolBrowserNoFields", "Displays no symbol fields.");
  fieldsMenu_->addAction(all);
  fieldsMenu_->addAction(none);
  connect(all, &QAction::triggered, this, &SymbolsWindow::allColumns);
  connect(none, &QAction::triggered, this, &SymbolsWindow::noColumns);
  fieldsButton_->setMenu(fieldsMenu_);

  // Each edit of the search text rebuilds the rows of the chosen object file, as the filtering is
  // done in the model.
  connect(search_->lineEdit(), &QLineEdit::textChanged, this, [this] { executableSelected(executables_->currentIndex()); });
  // activated comes from the user alone; setCurrentIndex() does not emit it, so update() calls
  // executableSelected() itself.
  connect(executables_, qOverload<int>(&QComboBox::activated), this, &SymbolsWindow::executableSelected);
  connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) { selectionChanged(item); });
  connect(list_, &QTreeWidget::itemDoubleClicked, this, &SymbolsWindow::goToDefinition);
  connect(goToDefinition_, &QAction::triggered, this, &SymbolsWindow::goToDefinition);
  connect(findInProject_, &QAction::triggered, this, &SymbolsWindow::findInProject);
  connect(findInSolution_, &QAction::triggered, this, &SymbolsWindow::findInSolution);
  addToWatch_ = make("Add To &Watch", "SymbolBrowserAddToWatch", "Adds the symbol to the watch window");
  breakpoint_ = make("Set &Breakpoint On Expression", "SymbolBrowserSetExpressionBreakpoint",
                     "Sets a breakpoint on the symbol's name");
  disassembly_ = make("Go To Disassembly", "DebugLocateDisassembly", "Shows the disassembly at the symbol's address");
  memory_ = make("Locate &Memory", "SymbolBrowserLocateMemory", "Shows the memory the symbol addresses");
  connect(addToWatch_, &QAction::triggered, this, &SymbolsWindow::addToWatch);
  connect(breakpoint_, &QAction::triggered, this, &SymbolsWindow::setExpressionBreakpoint);
  connect(disassembly_, &QAction::triggered, this, &SymbolsWindow::locateDisassembly);
  connect(memory_, &QAction::triggered, this, &SymbolsWindow::locateMemory);
  export_ = make("Export as Text", "SymbolBrowserExportAsText",
                 "Exports the contents of the Symbol Browser to a new text editor");
  connect(export_, &QAction::triggered, this, &SymbolsWindow::exportAsText);
  // The context menu is made from the list's own actions, in the order they are added below.
  list_->setContextMenuPolicy(Qt::ActionsContextMenu);
  list_->addAction(goToDefinition_);
  list_->addAction(findInProject_);
  list_->addAction(findInSolution_);
  auto *separator = new QAction(this);
  separator->setSeparator(true);
  list_->addAction(separator);
  list_->addAction(addToWatch_);
  list_->addAction(breakpoint_);
  list_->addAction(disassembly_);
  list_->addAction(memory_);
  auto *exportSeparator = new QAction(this);
  exportSeparator->setSeparator(true);
  list_->addAction(exportSeparator);
  list_->addAction(export_);
  properties_ = make("Pr&operties", "SymbolBrowserProperties", "Shows the properties of the symbol");
  connect(properties_, &QAction::triggered, this, &SymbolsWindow::properties);
  auto *propertiesSeparator = new QAction(this);
  propertiesSeparator->setSeparator(true);
  list_->addAction(propertiesSeparator);
  list_->addAction(properties_);

  // The grouping and the fields as the settings keep them.
  if (EnvironmentSettings *settings = EnvironmentSettings::instance()) {
    defineSymbolBrowserSettings(settings);
    settings_ = settings;
    if (EnvironmentPropertyValue *g = settings->findPropertyValue(kGroupingSetting))
      grouping_ = qBound(0, g->intValue(), 3);
    // Without this flag the first setChecked() that changes a box would run
    // columnDisplayChanged(), which would store all five fields while the later ones have not been
    // read yet.
    settingColumns_ = true;
    for (int f = 0; f < 5; ++f)
      if (EnvironmentPropertyValue *v = settings->findPropertyValue(fieldSetting(f))) {
        fields_[f] = v->intValue() == 1;
        fieldActions_[f]->setChecked(fields_[f]);
      }
    settingColumns_ = false;
    // The connection is kept so that the destructor can end it; the callback holds a pointer to
    // this window.
    settingsConnection_ = settings->connectSettingChanged([this](const QString &key) { settingChanged(key); });
  }
  // These come after the settings are read, because they build the icon, the columns and the rows
  // from grouping_ and fields_.
  setUpGrouping();
  setUpColumns();
  // With no symbol chosen yet, this disables the commands that need one.
  selectionChanged(nullptr);
}

void SymbolsWindow::settingChanged(const QString &key)
{
  // The window's own writes come back through this callback and are ignored, as the new state has
  // already been taken over.
  if (writingSettings_ || !settings_)
    return;
  if (key == kGroupingSetting) {
    if (EnvironmentPropertyValue *g = settings_->findPropertyValue(kGroupingSetting))
      if (qBound(0, g->intValue(), 3) != grouping_)
        setGrouping(qBound(0, g->intValue(), 3));
  } else if (key.startsWith(QLatin1String("Environment/Symbol Browser/Display"))) {
    // All five boxes are set first with their handler held off, then copied to fields_, so the
    // columns are rebuilt once and not once per field.
    settingColumns_ = true;
    for (int f = 0; f < 5; ++f)
      if (EnvironmentPropertyValue *v = settings_->findPropertyValue(fieldSetting(f)))
        fieldActions_[f]->setChecked(v->intValue() == 1);
    settingColumns_ = false;
    for (int f = 0; f < 5; ++f)
      fields_[f] = fieldActions_[f]->isChecked();
    setUpColumns();
  }
}

SymbolsWindow::~SymbolsWindow()
{
  // The settings object may have been replaced since the window was made, so the connection is
  // ended only if the stored pointer is still the current instance.
  if (settings_ && settings_ == EnvironmentSettings::instance())
    settings_->disconnectSettingChanged(settingsConnection_);
  // The children outlive this part of the window: none may call back.
  search_->lineEdit()->disconnect(this);
  executables_->disconnect(this);
  list_->disconnect(this);
}

QString SymbolsWindow::defaultDockSite(const QString &perspective) const
{
  return perspective == QLatin1String("Browse") ? QStringLiteral("*DockRightMiddle") : QStringLiteral("DockRightMiddle");
}

// Finds an action by its object name, such as "SymbolBrowserGoToDefinition", and not by the text
// in the menu. An unknown name gives null.
QAction *SymbolsWindow::action(const QString &objectName) const
{
  for (QAction *a : findChildren<QAction *>())
    if (a->objectName() == objectName)
      return a;
  return nullptr;
}

QStringList SymbolsWindow::columnTitles() const
{
  QStringList titles;
  for (int c = 0; c < list_->columnCount(); ++c)
    titles << list_->headerItem()->text(c);
  return titles;
}

void SymbolsWindow::showEvent(QShowEvent *event)
{
  // The object files are read when the window appears, if they were marked stale while it was
  // hidden.
  TolmDockWindow::showEvent(event);
  if (!upToDate_)
    update();
}

// A visible window reloads at once. A hidden one only notes that it is stale and leaves the work
// to showEvent().
void SymbolsWindow::invalidate()
{
  upToDate_ = false;
  if (isVisible())
    update();
}

// Drops the object file pointers together with the rows and items made from them. The window is
// left marked stale, so the next showing or invalidate() asks the providers again.
void SymbolsWindow::forgetObjectFiles()
{
  upToDate_ = false;
  objects_.clear();
  executables_->clear();
  executables_->hide();
  model_.rebuild(nullptr, grouping_, QString());
  list_->clear();
  selectionChanged(nullptr);
}

// Reads the object files afresh and selects the last one, whatever was chosen before.
void SymbolsWindow::update()
{
  upToDate_ = true;
  executables_->clear();
  // The debugger's object files come first; the other provider is asked only when the debugger has
  // none to offer.
  objects_ = debuggerProvider_ ? debuggerProvider_() : ObjectFiles();
  if (objects_.isEmpty())
    objects_ = provider_ ? provider_() : ObjectFiles();
  for (const auto &entry : objects_)
    executables_->addItem(LanguageIcons::icon(LanguageIcons::SourceFile), entry.first);
  if (objects_.isEmpty()) {
    model_.rebuild(nullptr, grouping_, QString());
    list_->clear();
    selectionChanged(nullptr);
    executables_->hide();
    return;
  }
  // A single file leaves nothing to choose, so the box appears from two files on.
  executables_->setVisible(objects_.size() >= 2);
  // With three object files this selects index 2. The call below is still needed, because setting
  // the index in code does not emit activated.
  executables_->setCurrentIndex(objects_.size() - 1);
  executableSelected(objects_.size() - 1);
}

void SymbolsWindow::executableSelected(int index)
{
  // An index outside the list, such as the -1 of an empty combo box, gives a null object, and the
  // model is then rebuilt without one.
  ObjectFileInterface *object = index >= 0 && index < objects_.size() ? objects_[index].second : nullptr;
  // The old items point at rows the rebuild is about to replace, so they go first.
  list_->clear();
  // An item enters the tree before addRow() has given it its row and texts, and comparing it then
  // would go by incomplete data. Sorting is therefore held back until the rows are filled in.
  list_->suspendSorting();
  model_.rebuild(object, grouping_, search_->text());
  for (const auto &row : model_.rows())
    addRow(*row, nullptr);
  list_->setSorting(0, true);
  list_->resumeSorting();
  // The items were replaced, so the commands are enabled or disabled afresh for whatever is
  // current now.
  selectionChanged(list_->currentItem());
}

// Adds an item for the row and then, by recursion, for its children. The item keeps the row's
// address, so the reference must be to the model's own row and not to a copy.
void SymbolsWindow::addRow(const SymbolBrowserModel::Row &row, QTreeWidgetItem *parent)
{
  auto *item = parent ? new SymbolItem(parent) : new SymbolItem(list_);
  item->setText(0, row.name);
  // A group heading gets a name and an icon only. Its other columns stay empty and its row pointer
  // stays null.
  if (row.group) {
    item->setIcon(0, LanguageIcons::icon(row.folder ? LanguageIcons::Folder
                                         : grouping_ == SymbolBrowserModel::BySourceFile ? LanguageIcons::SourceFile
                                                                                         : LanguageIcons::Section));
  } else {
    item->row = &row;
    item->setData(0, RowRole, true);
    item->setIcon(0, LanguageIcons::icon(glyphOf(row.symbolClass), row.local));
    // A negative start means there is nothing to mark. The marked length is that of the search
    // text: "loop" in "main_loop" gives start 5 and length 4.
    if (row.matchStart >= 0) {
      item->setData(0, MatchStartRole, row.matchStart);
      item->setData(0, MatchLengthRole, model_.filterText().size());
    }
    // Column 0 is the name, and the shown fields fill the columns after it without gaps. With only
    // Range and Size shown, Range is column 1 and Size is column 2, the same numbering
    // setUpColumns() gives the titles.
    int column = 1;
    for (int f = 0; f < 5; ++f) {
      if (!fields_[f])
        continue;
      switch (f) {
      case ValueField:
        item->setText(column, row.value);
        break;
      case RangeField:
        item->setText(column, row.range);
        break;
      case SizeField:
        // The added space sets the right-aligned figure off from the edge; exportAsText() trims it
        // away again.
        item->setText(column, row.sizeText.isEmpty() ? QString() : row.sizeText + QLatin1Char(' '));
        item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        break;
      case SectionField:
        item->setText(column, row.section);
        break;
      case TypeField:
        item->setText(column, row.type);
        break;
      }
      ++column;
    }
  }
  for (const auto &child : row.children)
    addRow(*child, item);
  // A row the model marks as open is expanded only if it has children to show.
  item->setExpanded(row.open && !row.children.empty());
}

// Gives null both when nothing is current and when a group heading is, so callers have a single
// test for "no symbol". The pointer is valid until the model's next rebuild.
const SymbolBrowserModel::Row *SymbolsWindow::currentRow() const
{
  auto *item = dynamic_cast<SymbolItem *>(list_->currentItem());
  return item ? item->row : nullptr;
}

// The item passed in is ignored and the state is taken from currentRow(), so callers can pass null
// just to refresh the commands.
void SymbolsWindow::selectionChanged(QTreeWidgetItem *)
{
  const SymbolBrowserModel::Row *row = currentRow();
  findInProject_->setEnabled(row != nullptr);
  findInSolution_->setEnabled(row != nullptr);
  // Going to the definition also needs a known source file, which not every symbol has.
  goToDefinition_->setEnabled(row && !row->file.isEmpty());
  addToWatch_->setEnabled(row != nullptr);
  breakpoint_->setEnabled(row != nullptr);
  properties_->setEnabled(row != nullptr);
  // Source files and equates have no place in the target's memory.
  const bool placed = row && row->symbolClass != SymbolBrowserModel::SourceFile &&
                      row->symbolClass != SymbolBrowserModel::Equate;
  disassembly_->setEnabled(placed);
  memory_->setEnabled(placed);
  // The memory command names the symbol.
  memory_->setText(row ? QStringLiteral("Locate Memory \"%1\"").arg(row->name) : QStringLiteral("Locate &Memory"));
}

namespace
{
// Where a symbol's code or data starts: a Thumb function's value carries the
// instruction set in its lowest bit.
quint32 startAddress(const SymbolBrowserModel::Row &row)
{
  // A function value of 0x08000121 starts at 0x08000120. Other symbols keep their address
  // unchanged, since data may really lie at an odd one.
  return row.symbolClass == SymbolBrowserModel::FunctionClass ? row.address & ~quint32(1) : row.address;
}
} // namespace

void SymbolsWindow::locateMemory()
{
  const SymbolBrowserModel::Row *row = currentRow();
  // The action's enabled state carries the test made in selectionChanged(), so a source file or an
  // equate sends no request.
  if (row && memory_->isEnabled())
    emit locateMemoryRequested(startAddress(*row), row->size);
}

void SymbolsWindow::locateDisassembly()
{
  const SymbolBrowserModel::Row *row = currentRow();
  if (row && disassembly_->isEnabled())
    emit locateDisassemblyRequested(startAddress(*row));
}

void SymbolsWindow::addToWatch()
{
  // The file and line go along with the name, so the receiver also learns where the symbol is
  // defined.
  if (const SymbolBrowserModel::Row *row = currentRow())
    emit addToWatchRequested(row->name, row->file, row->line);
}

void SymbolsWindow::setExpressionBreakpoint()
{
  if (const SymbolBrowserModel::Row *row = currentRow())
    emit expressionBreakpointRequested(row->name);
}

void SymbolsWindow::exportAsText()
{
  // The column titles, then every row shown, a group's rows indented under
  // it; columns apart by tabs.
  QString text = columnTitles().join(QLatin1Char('\t')) + QLatin1Char('\n');
  // A std::function, because the lambda has to call itself for the children.
  std::function<void(QTreeWidgetItem *, int)> add = [&](QTreeWidgetItem *item, int depth) {
    // Skipping a hidden item skips its children too.
    if (item->isHidden())
      return;
    QStringList columns;
    for (int c = 0; c < list_->columnCount(); ++c)
      columns << item->text(c).trimmed();
    // Empty columns at the end are dropped, so a group heading is its name alone with no trailing
    // tabs. Empty columns in the middle stay, which keeps later values under their titles.
    while (!columns.isEmpty() && columns.last().isEmpty())
      columns.removeLast();
    // Each level adds two spaces: a symbol inside a group at the top level is indented by two.
    text += QString(depth * 2, QLatin1Char(' ')) + columns.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (int i = 0; i < item->childCount(); ++i)
      add(item->child(i), depth + 1);
  };
  for (int i = 0; i < list_->topLevelItemCount(); ++i)
    add(list_->topLevelItem(i), 0);
  emit exportText(text);
}

void SymbolsWindow::findInProject()
{
  // A group heading has no row, so choosing one sends no search. findInSolution() differs only in
  // the scope it passes.
  if (const SymbolBrowserModel::Row *row = currentRow())
    emit findInFilesRequested(row->name, ProjectScope);
}

void SymbolsWindow::findInSolution()
{
  if (const SymbolBrowserModel::Row *row = currentRow())
    emit findInFilesRequested(row->name, SolutionScope);
}

void SymbolsWindow::goToDefinition()
{
  const SymbolBrowserModel::Row *row = currentRow();
  // A double click also arrives here, even while the menu action is disabled, so the file is
  // tested again.
  if (row && !row->file.isEmpty())
    emit openSource(row->file, row->line);
}

void SymbolsWindow::find()
{
  search_->lineEdit()->setFocus();
}

// Takes a grouping number from 0 to 3, stores it in the settings and rebuilds the list.
void SymbolsWindow::setGrouping(int grouping)
{
  grouping_ = grouping;
  if (settings_ && settings_ == EnvironmentSettings::instance())
    if (EnvironmentPropertyValue *g = settings_->findPropertyValue(kGroupingSetting)) {
      // The write may call settingChanged() back; the flag makes it return at once.
      writingSettings_ = true;
      g->setPropertyValue(QString::fromLatin1(kGroupings[grouping]));
      writingSettings_ = false;
    }
  setUpGrouping();
  invalidate();
  // invalidate() rebuilds nothing while the window is hidden. The rows are regrouped here from the
  // object files already held, so the model agrees with the new grouping, and the next showing
  // still reads the files again.
  if (!isVisible())
    executableSelected(executables_->currentIndex());
}

void SymbolsWindow::groupBySection() { setGrouping(SymbolBrowserModel::BySection); }
void SymbolsWindow::groupBySourceFile() { setGrouping(SymbolBrowserModel::BySourceFile); }
void SymbolsWindow::groupByType() { setGrouping(SymbolBrowserModel::ByType); }
void SymbolsWindow::groupByNone() { setGrouping(SymbolBrowserModel::Alphabetical); }
// The toolbar button steps from the current grouping to the one the model names as next.
void SymbolsWindow::cycleGroupByType() { setGrouping(SymbolBrowserModel::nextGrouping(grouping_)); }

void SymbolsWindow::setUpGrouping()
{
  QAction *chosen = groupActions_[grouping_];
  // Checking this action unchecks the other three through the action group.
  chosen->setChecked(true);
  groupButton_->setIcon(chosen->icon());
  // The alphabetical list has no groups, so it needs no room for expand marks at the top level.
  list_->setRootIsDecorated(grouping_ != SymbolBrowserModel::Alphabetical);
}

void SymbolsWindow::setFieldShown(int field, bool on)
{
  // Goes through the menu action, whose toggled signal stores the choice and rebuilds the columns.
  // If the field is already in that state no signal is sent and nothing is rebuilt.
  fieldActions_[field]->setChecked(on);
}

void SymbolsWindow::columnDisplayChanged()
{
  // Set while several boxes are changed together; whoever set it applies the result afterwards.
  if (settingColumns_)
    return;
  // All five boxes are read again, so it does not matter which one changed or whether several did.
  for (int f = 0; f < 5; ++f)
    fields_[f] = fieldActions_[f]->isChecked();
  if (settings_ && settings_ == EnvironmentSettings::instance()) {
    // Each write can call settingChanged() back, which would set the boxes from settings that are
    // only partly written.
    writingSettings_ = true;
    for (int f = 0; f < 5; ++f)
      if (EnvironmentPropertyValue *v = settings_->findPropertyValue(fieldSetting(f)))
        v->setPropertyValue(fields_[f] ? QStringLiteral("Show") : QStringLiteral("Hide"));
    writingSettings_ = false;
  }
  setUpColumns();
}

void SymbolsWindow::allColumns()
{
  // The boxes change without running their handler, and one call at the end stores and applies
  // them. Otherwise every box that changed would rebuild the whole list.
  settingColumns_ = true;
  for (QAction *a : fieldActions_)
    a->setChecked(true);
  settingColumns_ = false;
  columnDisplayChanged();
}

void SymbolsWindow::noColumns()
{
  // Held off for the same reason as in allColumns(). The Name column remains, as it is not one of
  // the fields.
  settingColumns_ = true;
  for (QAction *a : fieldActions_)
    a->setChecked(false);
  settingColumns_ = false;
  columnDisplayChanged();
}

void SymbolsWindow::setUpColumns()
{
  // With Range and Size shown the titles are Name, Range, Size. addRow() walks the fields in the
  // same ascending order, and the two loops must stay alike or texts would land under the wrong
  // titles.
  QStringList titles{QStringLiteral("Name")};
  for (int f = 0; f < 5; ++f)
    if (fields_[f])
      titles << QString::fromLatin1(kFieldTitles[f]);
  list_->setColumnCount(titles.size());
  list_->setHeaderLabels(titles);
  // The Size title is aligned to the right like the figures below it. All columns are set, since a
  // column that held Size before may now hold another field.
  for (int c = 0; c < titles.size(); ++c)
    list_->headerItem()->setTextAlignment(c, titles[c] == QLatin1String("Size") ? Qt::AlignRight | Qt::AlignVCenter
                                                                                : Qt::AlignLeft | Qt::AlignVCenter);
  list_->header()->setStretchLastSection(true);
  for (int c = 0; c < titles.size(); ++c)
    list_->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  // The items hold their texts by column number, so they are wrong once the columns change and
  // must be made again.
  invalidate();
  // A hidden window is not reloaded by invalidate(), so its rows are remade here from the object
  // files already held.
  if (!isVisible())
    executableSelected(executables_->currentIndex());
}

namespace
{
// The property classes of the dialog, defined once, by their labels.
const PropertyClass *symbolPropertyClass(const QString &label)
{
  struct Definition
  {
    const char *name, *label, *description;
  };
  // Looked up by label, so a label used in propertyRows() must be spelled exactly the same here or
  // its row is left out of the dialog.
  static const Definition definitions[] = {
      {"name", "(Name)", "The name of the symbol."},
      {"class", "Class", "The class of the symbol."},
      {"value", "Value", "The value of the symbol."},
      {"startAddress", "Start Address", "The address of the first byte in the data item or function code of the symbol."},
      {"codeAddress", "Code Address", "The code address of the symbol."},
      {"codeRange", "Code Range", "The range of the addresses covered by the function symbol."},
      {"dataAddress", "Data Address", "The data address of the symbol."},
      {"dataRange", "Data Range", "The range of the addresses covered by the data symbol."},
      {"dataSize", "Data Size", "The size in bytes of the data item."},
      {"codeSize", "Code Size", "The size in bytes of the function code."},
      {"endAddress", "End Address", "The address of the last byte in the data item or function code."},
      {"access", "Access", "The symbol's access."},
      {"fileName", "File Name", "The file name of the source file the symbol is defined in."},
      {"type", "Type", "The source-level data type of this symbol."},
      {"section", "Section", "The section that the symbol is defined in."}};
  // Built on the first call and kept until the program ends, so the pointers handed out stay valid
  // for the property values that use them.
  static const std::vector<std::unique_ptr<PropertyClass>> classes = [] {
    std::vector<std::unique_ptr<PropertyClass>> c;
    for (const Definition &d : definitions)
      c.push_back(std::make_unique<PropertyClass>(QLatin1String(d.name), PropertyClass::String,
                                                  QStringLiteral("Symbol Properties"), QStringLiteral("Symbol Properties"),
                                                  QLatin1String(d.label), QLatin1String(d.description)));
    return c;
  }();
  // A label without a class gives null, and properties() then skips that row.
  for (const auto &c : classes)
    if (c->shortDescription() == label)
      return c.get();
  return nullptr;
}
} // namespace

// Makes the label and value pairs for the current symbol, and an empty list when there is none. A
// function of known size gives, in order, (Name), Section, Code Range, File Name, Code Size and
// Type.
QList<QPair<QString, QString>> SymbolsWindow::propertyRows() const
{
  QList<QPair<QString, QString>> rows;
  const SymbolBrowserModel::Row *row = currentRow();
  if (!row)
    return rows;
  const bool function = row->symbolClass == SymbolBrowserModel::FunctionClass;
  rows.append({QStringLiteral("(Name)"), row->name});
  // An equate is a plain value, so it gets no section, address or range.
  if (row->symbolClass == SymbolBrowserModel::Equate) {
    rows.append({QStringLiteral("Value"), row->value});
  } else {
    rows.append({QStringLiteral("Section"), row->section});
    // Without a size there is no end to give, so a single address takes the place of the range.
    if (!row->size)
      rows.append({function ? QStringLiteral("Code Address") : QStringLiteral("Data Address"),
                   SymbolBrowserModel::addressText(row->address)});
    else
      rows.append({function ? QStringLiteral("Code Range") : QStringLiteral("Data Range"), row->range});
  }
  // A section is not tied to one source file, so the row is left out for it.
  if (row->symbolClass != SymbolBrowserModel::SectionClass)
    rows.append({QStringLiteral("File Name"), row->file});
  // A label marks a place and has no extent, so it gets no size row.
  if (function)
    rows.append({QStringLiteral("Code Size"), row->sizeText});
  else if (row->symbolClass != SymbolBrowserModel::Label)
    rows.append({QStringLiteral("Data Size"), row->sizeText});
  rows.append({QStringLiteral("Type"), row->type});
  return rows;
}

void SymbolsWindow::properties()
{
  const SymbolBrowserModel::Row *row = currentRow();
  if (!row)
    return;
  // Declared before the dialog, which is given its address, so the list is destroyed after the
  // dialog.
  PropertyValueList values;
  for (const auto &r : propertyRows())
    if (const PropertyClass *c = symbolPropertyClass(r.first))
      values.appendUnique(new SimplePropertyValue(c, r.second));
  SimplePropertiesDialog dialog(QStringLiteral("Set symbol properties"), this, &values);
  // The row is read before exec() and not after it: the dialog's event loop may let the model
  // rebuild, which would leave the pointer dangling.
  dialog.setWindowTitle(QStringLiteral("Symbol Properties [") + row->name + QLatin1Char(']'));
  dialog.exec();
}
