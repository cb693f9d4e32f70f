#pragma once
// The row of every list and tree window: an item style (title, heading,
// group rows), a sort group ordered before any column, bold, italic and
// fixed-pitch text, word wrap of the first column, a check box, a
// highlighted match range, per-column gradient fills and text badges, a
// decoration pixmap and badge pixmaps; the row paints its own cells.

#include <QColor>
#include <QMap>
#include <QPixmap>
#include <QTreeWidgetItem>

class QPainter;
class TolmListView;

class TolmListViewItem : public QTreeWidgetItem {
public:
  enum ItemStyle { Plain = 0, Title = 1, Described = 2, Heading = 3, Group = 4, Subgroup = 5, ByDepth = 6,
                   FirstColumnSelect = 7 };
  static constexpr int Type = QTreeWidgetItem::UserType + 0x7a0;

  explicit TolmListViewItem(QTreeWidget *parent, const QStringList &texts = QStringList(), int type = Type);
  explicit TolmListViewItem(QTreeWidgetItem *parent, const QStringList &texts = QStringList(), int type = Type);
  TolmListViewItem(QTreeWidget *parent, QTreeWidgetItem *after, const QStringList &texts = QStringList(),
                   int type = Type);
  TolmListViewItem(QTreeWidgetItem *parent, QTreeWidgetItem *after, const QStringList &texts = QStringList(),
                   int type = Type);
  ~TolmListViewItem() override;

  // The list view the row is in, when it is a TolmListView.
  TolmListView *listView() const;

  virtual void setItemStyle(int style);
  int itemStyle() const { return style_; }
  virtual void setBold(bool on);
  virtual void setItalic(bool on);
  virtual void setMonospace(bool on);
  void setWordWrap(bool on);
  bool isBold() const { return bold_; }
  bool isItalic() const { return italic_; }
  bool isMonospace() const { return fixedPitch_; }
  bool wordWrap() const { return wordWrap_; }

  void setCheckable(bool on);
  void setChecked(bool on);
  bool isCheckable() const { return checkable_; }
  bool isChecked() const { return checked_; }

  void setSortGroup(int group);
  int sortGroup() const { return sortGroup_; }
  // A row of another class in the same list takes part in the sort groups
  // with its group in this role of column 0.
  static constexpr int SortGroupRole = 0x0100 + 0x70;
  // The sort group of any row (0 for one without a group).
  static int sortGroupOf(const QTreeWidgetItem *row);
  // Negative, zero or positive as this row orders before, with or after
  // the other in the column, ascending.  Rows of different sort groups
  // order by group in every column.
  virtual int compare(const QTreeWidgetItem *other, int column) const;
  bool operator<(const QTreeWidgetItem &other) const override;

  void setMatch(int start, int length, const QColor &colour);
  void clearMatch();
  int matchStart() const { return matchStart_; }
  int matchLength() const { return matchLength_; }

  void setColumnFill(int column, int fill);
  virtual int columnFill(int column) const;
  void setTextFill(int column, int fill);
  int textFill(int column) const;
  // The highlight behind a column's text (a gradient fill, 0 for none); a
  // negative column sets every column.  An unchanged value repaints nothing.
  void setColumnStyle(int column, int fill);
  int columnStyle(int column) const { return textFill(column); }

  void setPixmap(int column, const QPixmap &pixmap);
  QPixmap pixmap(int column) const;
  virtual void setDecorationPixmap(const QPixmap &pixmap);
  virtual const QPixmap *decorationPixmap() const { return decoration_; }
  // A status badge drawn after the text (index 0..2); none in this class.
  virtual QPixmap badgePixmap(int column, int index) const;
  virtual QColor textColor(int column) const;

  // The font of a cell: bold, italic and fixed pitch apply to column 0, and
  // to every column of a fixed-pitch row.
  QFont cellFont(int column) const;
  bool isHovered() const;
  QColor rowColor();
  void updateRowColor();

  // The row height (the list's default row height unless the style or the
  // fonts need another) and the width a column needs.
  int height();
  virtual void updateHeight();
  void invalidateHeight() { heightDirty_ = true; }
  virtual int width(const QFontMetrics &metrics, int column) const;

  // The cell at (0, 0)-(width - 1, height - 1) of the painter.
  virtual void paintCell(QPainter *painter, const QPalette &palette, int column, int width, int alignment);

  // The tree's branch area left of a title, heading or group row, painted
  // as the row's own band (they draw their own disclosure mark); false for
  // the other styles, whose branches the list's style draws.
  bool paintBranchBackground(QPainter *painter, const QPalette &palette, const QRect &rect);

  void appendTextLines(int indent, QStringList &lines) const;

  // For the owner's painting code: whether the row is the list's current row.
  bool isCurrent() const;

protected:
  void repaint() { emitDataChanged(); }
  // For a subclass's updateHeight: the height the row reports.
  void setRowHeight(int h) { height_ = h; }
  int rowHeight() const { return height_; }
  // Whether the row's list draws a line under each row, across the row's
  // last pixel row (the text is placed above it).
  bool hasRowLine() const;

private:
  void init();
  int baseHeight() const;
  void paintTitle(QPainter *p, const QPalette &pal, int column, int w, int h);
  void paintHeading(QPainter *p, const QPalette &pal, int column, int w, int h);
  void paintGroup(QPainter *p, const QPalette &pal, int column, int w, int h);
  void paintRow(QPainter *p, const QPalette &pal, int column, int w, int h, int alignment);
  void paintCellMethod(QPainter *p, const QPalette &pal, int column, int w, int h, int alignment);
  void paintCheckBox(QPainter *p, const QPalette &pal, int boxX, int tickX, int h, int s);

  TolmListView *list_ = nullptr;
  int style_ = 0;
  bool bold_ = false, italic_ = false, fixedPitch_ = false;
  int sortGroup_ = 0;
  bool checked_ = false, checkable_ = false;
  bool heightDirty_ = true;
  int height_ = 0;
  int matchStart_ = -1, matchLength_ = 0;
  bool wordWrap_ = false;
  QPixmap *decoration_ = nullptr;
  QMap<int, int> *cellFills_ = nullptr;
  QMap<int, int> *textFills_ = nullptr;
  QColor matchColour_;
  QColor rowColour_;
};

// The shared painting of selected and current rows and status badges.
class TolmLinearGradient;
void paintItemSelection(const QTreeWidgetItem *item, QPainter *painter, const QPalette &palette, const QRect &rect);
void paintCurrentGroupBackground(QPainter *painter, const QRect &rect);
TolmLinearGradient badgeGradient(bool listHasFocus, bool selected, bool hovered);
