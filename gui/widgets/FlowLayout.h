#pragma once
// Places its items left to right in rows, starting a new row when the next
// item would pass the right edge; its height depends on its width.

#include <QLayout>
#include <QList>

class FlowLayout : public QLayout {
  Q_OBJECT
public:
  FlowLayout(QWidget *parent, int margin, int spacing, const QString &name = QString());
  FlowLayout(QLayout *parentLayout, int spacing, const QString &name = QString());
  explicit FlowLayout(int spacing = -1, const QString &name = QString());
  ~FlowLayout() override;

  void addItem(QLayoutItem *item) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  QSize minimumSize() const override;
  QSize sizeHint() const override { return minimumSize(); }
  void setGeometry(const QRect &rect) override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  int count() const override { return int(items_.size()); }
  QLayoutItem *itemAt(int index) const override { return items_.value(index); }
  QLayoutItem *takeAt(int index) override;
  // How many trial placements heightForWidth has made (the cache saves the rest).
  int trialPlacements() const { return trials_; }

private:
  int place(const QRect &rect, bool trial) const;

  QList<QLayoutItem *> items_;
  mutable int cachedWidth_ = 0;
  mutable int cachedHeight_ = 0;
  mutable int trials_ = 0;
};
