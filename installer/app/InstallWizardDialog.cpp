#include "InstallWizardDialog.h"

#include "InstallContext.h"

#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace
{
// A line break standing between two paragraphs meant one blank line; Qt's
// rich text makes it an empty block of two lines between the paragraphs'
// margins. It is shown as a break at the start of the next paragraph.
QString shownText(QString text)
{
  static const QRegularExpression between(QStringLiteral("</p>\\s*<br\\s*/?>\\s*<p>"),
                                          QRegularExpression::CaseInsensitiveOption);
  return text.replace(between, QStringLiteral("</p><p><br/>"));
}
} // namespace

InstallWizardDialog::InstallWizardDialog(InstallApplication *application, const QString &title,
                                         const QString &subtitle, int flags, const QString &nextText,
                                         const QString &backText, const QString &helpText,
                                         const QString &cancelText)
    : QWidget(nullptr), title_(title), subtitle_(subtitle), helpText_(helpText), backText_(backText),
      nextText_(nextText), cancelText_(cancelText), flags_(flags), application_(application)
{
  pageLayout = new QVBoxLayout(this);
  pageLayout->setContentsMargins(14, 14, 14, 14);
}

void InstallWizardDialog::setTitle(const QString &title, const QString &subtitle)
{
  title_ = title;
  subtitle_ = subtitle;
}

void InstallWizardDialog::setFlags(int flags)
{
  flags_ = flags;
  emit stateChanged(this);
}

InstallTextDialog::InstallTextDialog(InstallApplication *application, const QString &title,
                                     const QString &subtitle, const QString &text, int flags,
                                     const QString &nextText, const QString &backText, const QString &helpText,
                                     const QString &cancelText)
    : InstallWizardDialog(application, title, subtitle, flags, nextText, backText, helpText, cancelText)
{
  text_ = expandInstallMacros(text);
  label_ = new QLabel(shownText(text_), this);
  label_->setTextFormat(Qt::RichText);
  label_->setWordWrap(true);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  pageLayout->addWidget(label_);
  pageLayout->addStretch(1);
}

void InstallTextDialog::setText(const QString &text)
{
  text_ = text;
  label_->setText(shownText(text));
}

QString InstallTextDialog::text() const
{
  return text_;
}
