#pragma once
// An editable combo of font families, each entry drawn as its name and a
// sample in that family, with the recently chosen families on top above a
// double line.

#include <QComboBox>
#include <QFont>
#include <QStringList>
#include <QStyledItemDelegate>

// The look of one entry: 20 pixels high, the name, then "ABCDEFGHI" in the
// family 13 pixels after it; the last recent entry draws a double line.
class FontListItem : public QStyledItemDelegate {
  Q_OBJECT
public:
  enum Role { RecentRole = Qt::UserRole + 1, SeparatorRole };
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  static constexpr int Height = 20;
  // Where the sample starts for a name in the list's font.
  static int sampleX(const QFontMetrics &metrics, const QString &family);
};

class FontCombo : public QComboBox {
  Q_OBJECT
  Q_PROPERTY(QStringList recentFonts READ recentFonts WRITE setRecentFonts)
  Q_PROPERTY(QStringList symbolFonts READ symbolFonts WRITE setSymbolFonts)
  Q_PROPERTY(bool preview READ preview WRITE setPreview)
public:
  // The installed fixed-pitch families.
  explicit FontCombo(QWidget *parent = nullptr, const QString &name = QString());
  FontCombo(const QStringList &families, QWidget *parent = nullptr, const QString &name = QString());

  QFont selectedFont() const { return selectedFont_; }
  QStringList symbolFonts() const { return symbolFonts_; }
  const QStringList &recentFonts() const { return recentFonts_; }
  bool preview() const { return preview_; }
  static constexpr int MaximumRecent = 6;
  bool isRecent(int index) const;
  bool isSeparator(int index) const;

  using FontChooser = QFont (*)(bool *ok, const QFont &initial, QWidget *parent);
  static void setFontChooser(FontChooser chooser);
  virtual void chooseFont();

public slots:
  virtual void setFonts(const QStringList &families);
  virtual void setRecentFonts(const QStringList &families);
  virtual void setSymbolFonts(const QStringList &families) { symbolFonts_ = families; }
  virtual void setPreview(bool on) { preview_ = on; }
  virtual void setSelectedFont(const QFont &font) { selectedFont_ = font; }
  void fontActivated(int index);
  void fontHighlighted(int index);

signals:
  void fontSelected(const QFont &font);
  void familySelected(const QString &family);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void setUp();
  void updateRecentFonts();
  void addRecentFont(const QString &family);

  QStringList symbolFonts_;
  bool keyHighlight_ = false;
  bool preview_ = true;
  QFont selectedFont_;
  QStringList recentFonts_;
};
