// The base style's sort arrow in a list's header: it points up while the
// column is sorted ascending (A to Z) and down while sorted descending.
// The arrow is found in a grab of the header right of the column title;
// its apex is its narrowest row.
#include "TestApplication.h"
#include "TolmStyle.h"

#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The widths of the arrow's rows, top to bottom: in each row the extent of
// the pixels that are not the area's background (its commonest colour);
// rows without any are skipped.
QList<int> arrowWidthsByRow(const QImage &image, const QRect &area)
{
  QHash<QRgb, int> counts;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      ++counts[image.pixel(x, y)];
  QRgb background = 0;
  int most = -1;
  for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
    if (it.value() > most) {
      most = it.value();
      background = it.key();
    }
  QList<int> widths;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    int left = -1, right = -1;
    for (int x = area.left(); x <= area.right(); ++x)
      if (image.pixel(x, y) != background) {
        if (left < 0)
          left = x;
        right = x;
      }
    if (left >= 0)
      widths << right - left + 1;
  }
  return widths;
}

TEST(HeaderArrow, PointsUpForAscendingAndDownForDescending)
{
  testApplication();
  TolmStyle style;
  QTreeWidget list;
  list.setStyle(&style);
  list.header()->setStyle(&style);
  list.setColumnCount(1);
  list.setHeaderLabels({QStringLiteral("N")});
  for (const char *text : {"b", "a", "c"})
    new QTreeWidgetItem(&list, QStringList{QString::fromLatin1(text)});
  list.resize(240, 120);
  list.header()->setSortIndicatorShown(true);
  list.setSortingEnabled(true);
  list.show();
  const struct
  {
    Qt::SortOrder order;
    const char *first;
    bool up;
  } rows[] = {{Qt::AscendingOrder, "a", true}, {Qt::DescendingOrder, "c", false}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.up ? "ascending" : "descending");
    list.sortItems(0, row.order);
    ASSERT_EQ(list.topLevelItem(0)->text(0), QString::fromLatin1(row.first));
    QApplication::processEvents();
    const QImage image = list.header()->grab().toImage();
    // The arrow sits right of the title, away from the section's edges.
    const QRect area(list.header()->sectionSize(0) / 3, 2, list.header()->sectionSize(0) * 2 / 3 - 4,
                     image.height() - 4);
    const QList<int> widths = arrowWidthsByRow(image, area);
    ASSERT_GE(widths.size(), 3) << "no arrow found";
    if (row.up)
      EXPECT_LT(widths.first(), widths.last());
    else
      EXPECT_GT(widths.first(), widths.last());
  }
  list.header()->setStyle(nullptr);
  list.setStyle(nullptr);
}

} // namespace
