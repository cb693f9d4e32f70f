#pragma once
// A titled section whose contents the user reveals or conceals by clicking
// its header; the title label of the header; a widget painting a gradient.

#include "TolmFrame.h"
#include "TolmLinearGradient.h"

#include <QIcon>
#include <QLabel>
#include <QPointer>

class QShortcut;
class QToolButton;
class QVBoxLayout;

class TitleLabel : public QLabel {
  Q_OBJECT
public:
  TitleLabel(const QString &text, QWidget *parent = nullptr, double fontScale = 1.0);
  TitleLabel(const QPixmap &icon, const QString &text, QWidget *parent = nullptr, double fontScale = 1.0);
  void setText(const QString &text);
  QString text() const { return title_; }
  void setPixmap(const QPixmap &icon);
  void setColor(const QColor &colour);
  void setIconPosition(int position);
  void setIconSpacing(int spacing);
  void setSecondText(const QString &text);
  QString secondText() const { return second_; }
  void setShowSecondText(bool on);
  bool showsSecondText() const { return showSecond_; }
  virtual void setLineColor(const QColor &colour);
  void setGradient(const TolmLinearGradient &gradient);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void init(double fontScale);
  QPixmap icon_;
  QString title_;
  QString second_;
  QColor colour_;
  int iconPosition_ = 1;
  int iconSpacing_ = 0;
  bool showSecond_ = true;
  TolmLinearGradient gradient_;
  QColor line_;
};

class DisclosureWidget : public QWidget {
  Q_OBJECT
public:
  DisclosureWidget(bool buttonAtRight, const QString &text, QWidget *parent, double fontScale = 1.0,
                   const QString &name = QString());
  DisclosureWidget(bool buttonAtRight, QWidget *parent, const QString &name = QString(), double fontScale = 1.0);
  DisclosureWidget(const QString &text, QWidget *parent, const QString &name = QString(), double fontScale = 1.0);

  TitleLabel *label() const { return label_; }
  QToolButton *button() const { return button_; }
  void addFollower(QWidget *widget);
  void setButtonAlwaysVisible(bool on);
  void setIconSets(const QIcon &revealed, const QIcon &concealed);
  bool isConcealed() const { return concealed_; }

public slots:
  virtual void setConcealed(bool on);
  virtual void reveal();
  virtual void conceal();
  virtual void setText(const QString &text);
  virtual void setConcealTooltip(const QString &tip);
  virtual void setRevealTooltip(const QString &tip);
  void toggle();

signals:
  void revealed();
  void concealed();

protected:
  void mousePressEvent(QMouseEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  void build(bool buttonAtRight, double fontScale);
  void refreshTip();
  void applyButtonVisibility(bool mouseInside);

  TitleLabel *label_ = nullptr;
  QToolButton *button_ = nullptr;
  QList<QPointer<QWidget>> followers_;
  QString concealTip_;
  QString revealTip_;
  QShortcut *shortcut_ = nullptr;
  bool concealed_ = true;
  bool alwaysVisible_ = false;
  bool buttonAtRight_ = true;
  QIcon revealedIcon_;
  QIcon concealedIcon_;
};

class GradientWidget : public QWidget {
  Q_OBJECT
public:
  explicit GradientWidget(QWidget *parent = nullptr) : QWidget(parent) {}
  void setGradient(const TolmLinearGradient &gradient);
  const TolmLinearGradient &gradient() const { return gradient_; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  TolmLinearGradient gradient_;
};

class DisclosurePanel : public TolmFrame {
  Q_OBJECT
public:
  DisclosurePanel(const QString &title, QWidget *parent = nullptr, const QString &name = QString(),
                  double fontScale = 1.0);
  DisclosurePanel(bool buttonAtRight, const QString &title, QWidget *parent, double fontScale = 1.0,
                  const QString &name = QString());
  DisclosureWidget *disclosureWidget() const { return header_; }
  QFrame *contentFrame() const { return content_; }
  QVBoxLayout *contentLayout() const { return contentLayout_; }
  void setGradient(const TolmLinearGradient &gradient);
  GradientWidget *sideStrip() const { return strip_; }

public slots:
  void reveal();
  void conceal();

private:
  void build(bool buttonAtRight, const QString &title, double fontScale);
  DisclosureWidget *header_ = nullptr;
  QFrame *content_ = nullptr;
  QVBoxLayout *contentLayout_ = nullptr;
  GradientWidget *strip_ = nullptr;
};
