#include "FaultPost.h"

#include "FaultReport.h"
#include "FileUtilities.h"
#include "HException.h"
#include "HostPlatform.h"
#include "MessageBoxTitleLabel.h"
#include "ProductIdentity.h"
#include "SmtpMail.h"
#include "TolmLabel.h"
#include "TolmLinearGradient.h"
#include "TolmMessageBox.h"

#include <QFileInfo>
#include <QFrame>
#include <QSaveFile>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

FaultPost::FaultPost(const QString &dumpPath, QWidget *parent)
    : TolmDialog(parent, QString(), false), dumpPath_(dumpPath), host_(ReportSettings::load().host)
{
  setCaption(QStringLiteral("FaultPost"));
  setHeading(QStringLiteral("We're Sorry"), TolmLinearGradient(TolmLinearGradient::StatusBrightRed));
  if (headingLabel())
    headingLabel()->setPixmap(sorryIcon());

  QVBoxLayout *layout = new QVBoxLayout(mainFrame());
  layout->setContentsMargins(15, 15, 15, 15);
  layout->setSpacing(10);
  TolmLabel *text = new TolmLabel(mainFrame());
  text->setTextFormat(Qt::RichText);
  text->setWordWrap(true);
  text->setText(QStringLiteral("<p>") + QString::fromUtf8(tolmName()) +
                QStringLiteral(" has encountered a problem and needs to close.</p><p>Clicking <b>Send Error "
                               "Report</b> will send us details of the crash in order to help us fix the problem "
                               "in future releases.</p><p>If possible, please describe below the steps required to "
                               "reproduce the crash:</p>"));
  layout->addWidget(text, 100);
  description_ = new QPlainTextEdit(mainFrame());
  description_->setObjectName(QStringLiteral("description"));
  description_->setFixedSize(400, 100);
  layout->addWidget(description_, 0);
  QHBoxLayout *buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  buttons->addStretch(1);
  QPushButton *send = new QPushButton(QStringLiteral("&Send Error Report"), mainFrame());
  send->setObjectName(QStringLiteral("send"));
  QPushButton *dontSend = new QPushButton(QStringLiteral("&Don't Send"), mainFrame());
  dontSend->setObjectName(QStringLiteral("dontSend"));
  buttons->addWidget(send);
  buttons->addWidget(dontSend);
  layout->addLayout(buttons);
  connect(send, &QPushButton::clicked, this, &FaultPost::sendReportClicked);
  connect(dontSend, &QPushButton::clicked, this, &FaultPost::closeClicked);
}

FaultPost::~FaultPost() = default;

void FaultPost::setMailServer(const QString &host, int port)
{
  host_ = host;
  port_ = port;
}

QPixmap FaultPost::sorryIcon()
{
  QPixmap pixmap(QStringLiteral(":/icons/faultpost-sorry.png"));
  return pixmap;
}

void FaultPost::restartClicked()
{
  done(1);
}

void FaultPost::closeClicked()
{
  done(0);
}

void FaultPost::sendReportClicked()
{
  bool dumpMarked = false;
  report_ = buildCrashReport(dumpPath_, description_->toPlainText(),
                             installDirectory() + QStringLiteral("/bin/symbols.sym"), dumpMarked);
  // A crash report may hold what the user was working on: nothing leaves
  // the machine before the user has seen what goes where.
  const ReportSettings settings = ReportSettings::load();
  const QString question =
      QStringLiteral("<p>The report below will be mailed to <b>%1</b> through the mail server <b>%2</b>. It holds "
                     "your description, the program's version, your operating system, and the crashed program's "
                     "registers, call stack and loaded libraries. The mail is encrypted only when the server "
                     "offers it.</p><pre>%3</pre>")
          .arg(settings.recipient.toHtmlEscaped(), host_.toHtmlEscaped(), report_.toHtmlEscaped());
  const int answer = TolmMessageBox::run(TolmMessageBox::Question, this, QStringLiteral("FaultPost"),
                                         QStringLiteral("Send Error Report"), question, TolmDialog::Yes,
                                         TolmDialog::No);
  if (answer != TolmDialog::Yes)
    return;
  QString error;
  sent_ = sendCrashReportMail(report_, port_, host_, error);
  if (!sent_) {
    // The user's words and the analysis are not lost: the report stays on
    // disk beside the dump, and the dialog stays open for another try.
    keptReport_ = keepReport();
    QString text = QStringLiteral("<p>The error report could not be sent to the mail server <b>%1</b>: %2.</p>")
                       .arg(host_.toHtmlEscaped(), error.toHtmlEscaped());
    if (!keptReport_.isEmpty())
      text += QStringLiteral("<p>The report has been kept in <b>%1</b>.</p>").arg(keptReport_.toHtmlEscaped());
    text += QStringLiteral("<p>Click <b>Send Error Report</b> to try again.</p>");
    lastError_ = error;
    TolmMessageBox::run(TolmMessageBox::Warning, this, QStringLiteral("FaultPost"),
                        QStringLiteral("Sending Failed"), text, TolmDialog::Ok);
    return;
  }
  lastError_.clear();
  if (dumpMarked) {
    try {
      removeFile(dumpPath_);
      // A report kept by an earlier failed try has now gone out.
      if (QFileInfo::exists(keptReportFile()))
        removeFile(keptReportFile());
    } catch (const HException &) {
    }
  }
  done(0);
}

QString FaultPost::keptReportFile() const
{
  const QFileInfo dump(dumpPath_);
  return dump.absolutePath() + QLatin1Char('/') + dump.fileName() + QStringLiteral(".report.txt");
}

QString FaultPost::keepReport() const
{
  const QString path = keptReportFile();
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return QString();
  file.write(report_.toUtf8());
  return file.commit() ? path : QString();
}
