#pragma once

#include <QWidget>

class InstallApplication;
class QLabel;
class QVBoxLayout;

// One page of the installer's wizard: its title, its button texts and which
// buttons are disabled; derived pages fill pageLayout.
class InstallWizardDialog : public QWidget
{
  Q_OBJECT

public:
  enum Flags
  {
    BackDisabled = 2,
    NextDisabled = 4,
    CancelDisabled = 8
  };

  InstallWizardDialog(InstallApplication *application, const QString &title, const QString &subtitle, int flags = 0,
                      const QString &nextText = QStringLiteral("&Next>"),
                      const QString &backText = QStringLiteral("<&Back"),
                      const QString &helpText = QStringLiteral("&Help"),
                      const QString &cancelText = QStringLiteral("&Cancel"));

  const QString &title() const { return title_; }
  const QString &subtitle() const { return subtitle_; }
  const QString &helpText() const { return helpText_; }
  const QString &backText() const { return backText_; }
  const QString &nextText() const { return nextText_; }
  const QString &cancelText() const { return cancelText_; }
  int flags() const { return flags_; }
  InstallApplication *application() const { return application_; }

  void setTitle(const QString &title, const QString &subtitle);
  void setFlags(int flags);

signals:
  void stateChanged(InstallWizardDialog *page);

protected:
  QVBoxLayout *pageLayout;

private:
  QString title_;
  QString subtitle_;
  QString helpText_;
  QString backText_;
  QString nextText_;
  QString cancelText_;
  int flags_;
  InstallApplication *application_;
};

// A page that shows one rich text above a stretch.
class InstallTextDialog : public InstallWizardDialog
{
  Q_OBJECT

public:
  InstallTextDialog(InstallApplication *application, const QString &title, const QString &subtitle,
                    const QString &text, int flags = 0, const QString &nextText = QStringLiteral("&Next>"),
                    const QString &backText = QStringLiteral("<&Back"),
                    const QString &helpText = QStringLiteral("&Help"),
                    const QString &cancelText = QStringLiteral("&Cancel"));

  // The text as given: callers expand it first.
  void setText(const QString &text);
  QString text() const;
  QLabel *textLabel() const { return label_; }

private:
  QLabel *label_;
  QString text_;
};
