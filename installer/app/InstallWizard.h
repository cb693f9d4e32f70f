#pragma once

#include <QMap>
#include <QPixmap>
#include <QWidget>

class InstallPushButton;
class InstallWizardDialog;
class QLabel;
class QStackedWidget;

// The installer's window: a stack of pages under a header, with Back, Next
// and Cancel below.  It shows the page it is told to and reports every
// button press with the page shown; the application decides what follows.
class InstallWizard : public QWidget
{
  Q_OBJECT

public:
  explicit InstallWizard(QWidget *parent = nullptr);

  // Returns the id given, or -1 when there is no stack.
  virtual int addDialog(InstallWizardDialog *page, int id);
  virtual int dialogId(InstallWizardDialog *page) const;
  virtual InstallWizardDialog *currentDialog() const;
  virtual InstallWizardDialog *dialog(int id) const;

  // Back stays disabled whatever the page says while this is false (the
  // application clears it when there is no page to go back to).
  void setBackAllowed(bool allowed);
  bool backAllowed() const { return backAllowed_; }

public slots:
  // Throws InstallException for a null page.
  virtual void showDialog(InstallWizardDialog *page);
  void showDialog(int id);
  virtual void updateDialog() = 0;

  void onCancelClicked();
  void onBackClicked();
  void onNextClicked();
  void onHelpClicked();
  void onAboutToShow(QWidget *widget);

signals:
  void cancelClicked(InstallWizardDialog *page);
  void backClicked(InstallWizardDialog *page);
  void nextClicked(InstallWizardDialog *page);
  void helpClicked(InstallWizardDialog *page);
  void aboutToShow(InstallWizardDialog *page);

protected:
  void closeEvent(QCloseEvent *event) override;

  QStackedWidget *stack_ = nullptr;
  bool backAllowed_ = true;

private:
  QMap<int, InstallWizardDialog *> pages_;
};

// The wizard in use: a white header band with the page's title and a
// picture, the pages, a separator and the button row.
class ClassicInstallWizard : public InstallWizard
{
  Q_OBJECT

public:
  ClassicInstallWizard(QWidget *parent, const QPixmap &banner);

  QLabel *headerLabel() const { return header_; }
  InstallPushButton *backButton() const { return back_; }
  InstallPushButton *nextButton() const { return next_; }
  InstallPushButton *cancelButton() const { return cancel_; }
  using InstallWizard::showDialog;

public slots:
  void showDialog(InstallWizardDialog *page) override;
  void updateDialog() override;

protected:
  // Enter presses the default button, Escape Cancel, as in a dialog.
  void keyPressEvent(QKeyEvent *event) override;

private:
  QLabel *header_;
  InstallPushButton *back_;
  InstallPushButton *next_;
  InstallPushButton *cancel_;
};
