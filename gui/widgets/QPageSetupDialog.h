#pragma once
// The page set-up dialog: paper size, paper source, orientation and the
// four margins, with a preview of the page's shape and printable area.

#include "TolmDialog.h"

#include <QRect>
#include <QWidget>

class QRadioButton;
class QSpinBox;
class TolmComboBox;

class QPagePreviewWidget : public QWidget {
  Q_OBJECT
public:
  explicit QPagePreviewWidget(QWidget *parent = nullptr);
  // The page and the dotted printable area (null when the margins leave
  // no room) for the widget's size.
  QRect pageRect() const;
  QRect marginRect() const;
  int pageSize() const { return pageSize_; }
  bool landscape() const { return landscape_; }

public slots:
  void setLeftMargin(int mm);
  void setRightMargin(int mm);
  void setTopMargin(int mm);
  void setBottomMargin(int mm);
  void setLandscape(bool on);
  void setPageSize(int index);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  int left_ = 15, right_ = 15, top_ = 15, bottom_ = 15;
  bool landscape_ = false;
  int pageSize_ = 0;
};

class QPageSetupDialog : public TolmDialog {
  Q_OBJECT
public:
  explicit QPageSetupDialog(QWidget *parent = nullptr, const QString &printerName = QString());
  bool landscape() const;
  int leftMargin() const;
  int rightMargin() const;
  int topMargin() const;
  int bottomMargin() const;
  int pageSize() const { return pageSize_; }
  TolmComboBox *sizeCombo() const { return sizeCombo_; }
  TolmComboBox *sourceCombo() const { return sourceCombo_; }
  QPagePreviewWidget *preview() const { return preview_; }

  static QString paperSourceName(int index);

public slots:
  void setLandscape(bool on);
  void setLeftMargin(int mm);
  void setRightMargin(int mm);
  void setTopMargin(int mm);
  void setBottomMargin(int mm);
  void setPageSize(int index);
  void paperSizeChanged(int index);
  void updatePreview();

private:
  int pageSize_ = 0;
  TolmComboBox *sizeCombo_;
  TolmComboBox *sourceCombo_;
  QRadioButton *portrait_, *landscapeButton_;
  QSpinBox *left_, *top_, *right_, *bottom_;
  QPagePreviewWidget *preview_;
};
