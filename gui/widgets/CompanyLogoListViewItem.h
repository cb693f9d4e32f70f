#pragma once
// A group row of vendor lists (the packages by vendor, the project
// templates by maker): the vendor's logo, with its name beside an image
// logo, above the vendor's rows.  Every row but the first one shown has a
// separator line and 30 pixels more above the logo.

#include "TolmListViewItem.h"

#include <QPixmap>

class CompanyLogoListViewItem : public TolmListViewItem
{
public:
  static constexpr int RowType = QTreeWidgetItem::UserType + 41;
  // Column 0's text is the vendor's name; the row is opened.
  CompanyLogoListViewItem(QTreeWidget *view, const QString &vendor);
  const QString &vendor() const { return vendor_; }
  // Changes the row's height and separator when the value changes.
  void setFirstVisible(bool first);
  bool isFirstVisible() const { return firstVisible_; }
  // The logo of a vendor: the embedded image, else its name on a gradient
  // in the font; made once per run.
  static QPixmap logo(const QString &vendor, const QFont &font);
  // Whether the vendor has an embedded image (the row then names the
  // vendor beside it).
  static bool hasImage(const QString &vendor);

  void updateHeight() override;
  void paintCell(QPainter *painter, const QPalette &palette, int column, int width, int alignment) override;

private:
  QPixmap rowLogo() const;

  QString vendor_;
  bool firstVisible_ = false;
};
