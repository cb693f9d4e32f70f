#pragma once
// A dialog that steps through a sequence of pages: a title row with a back
// button and the page's title, a stack of pages, and Next, Finish and
// Cancel buttons whose visibility and enabling follow per-page flags.  A
// page that is not appropriate is skipped by Back and Next.

#include "TolmDialog.h"

#include <QList>

class QHBoxLayout;
class QLabel;
class QShortcut;
class QStackedWidget;
class QToolButton;

class TolmWizard : public TolmDialog {
  Q_OBJECT
public:
  TolmWizard(QWidget *parent = nullptr, const QString &name = QString(), bool modal = true,
             const QString &geometryKey = QString(), const QSize &defaultSize = QSize(-1, -1),
             Qt::WindowFlags flags = Qt::WindowFlags(), EnvironmentSettings *settings = nullptr);
  ~TolmWizard() override;

  virtual void addPage(QWidget *page, const QString &title);
  virtual void insertPage(QWidget *page, const QString &title, int index);
  virtual void removePage(QWidget *page);
  virtual void showPage(QWidget *page);
  virtual bool appropriate(QWidget *page) const;
  virtual void setAppropriate(QWidget *page, bool appropriate);

  QWidget *currentPage() const;
  QWidget *page(int index) const;
  int pageCount() const { return pages_.size(); }
  int indexOf(QWidget *page) const;
  QString title(QWidget *page) const;

  QLabel *titleLabel() const { return titleLabel_; }
  QToolButton *backButton() const { return backButton_; }
  QPushButton *nextButton() const { return nextButton_; }
  QPushButton *finishButton() const { return finishButton_; }
  QPushButton *cancelButton() const { return cancelButton_; }
  QHBoxLayout *titleRow() const { return titleRow_; }
  // Whether Alt+Left and Alt+Right are live.
  bool backKeyEnabled() const;
  bool nextKeyEnabled() const;

  void setVisible(bool visible) override;

public slots:
  virtual void setBackEnabled(QWidget *page, bool enabled);
  virtual void setNextEnabled(QWidget *page, bool enabled);
  virtual void setFinishEnabled(QWidget *page, bool enabled);
  virtual void setFinish(QWidget *page, bool finish);
  virtual void back();
  virtual void next();

signals:
  void selected(const QString &title);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  virtual void layOutButtonRow();
  virtual void updateButtons();

private:
  struct Page {
    QWidget *widget;
    QString title;
    bool backEnabled, nextEnabled, finishEnabled, appropriate;
  };
  Page *record(QWidget *widget) const;
  int recordIndex(const Page *page) const;
  bool earlierAppropriate(int index) const;
  void enableBack(bool on);
  void enableNext(bool on);
  void layOutTitleAndButtons();

  Page *current_ = nullptr;
  QStackedWidget *stack_ = nullptr;
  QList<Page *> pages_;
  QLabel *titleLabel_ = nullptr;
  QToolButton *backButton_ = nullptr;
  QPushButton *nextButton_ = nullptr;
  QPushButton *finishButton_ = nullptr;
  QPushButton *cancelButton_ = nullptr;
  QShortcut *backKey_ = nullptr;
  QShortcut *nextKey_ = nullptr;
  QHBoxLayout *titleRow_ = nullptr;
};
