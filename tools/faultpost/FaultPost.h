#pragma once

#include "TolmDialog.h"

#include <QString>

class QPlainTextEdit;

// The dialog of the crash-report program: it apologises, takes the user's
// description and, on "Send Error Report", shows the user the report and
// where it goes, and mails it once the user agrees.  The dump is deleted
// only after the mail went out; a failed send is shown with its reason,
// keeps the report beside the dump and leaves the dialog open.
class FaultPost : public TolmDialog
{
  Q_OBJECT
public:
  explicit FaultPost(const QString &dumpPath, QWidget *parent = nullptr);
  ~FaultPost() override;

  QPlainTextEdit *descriptionBox() const { return description_; }
  // Where the report is mailed (the report settings unless set).
  void setMailServer(const QString &host, int port);
  QString mailHost() const { return host_; }
  // The report last built, for the confirmation and the mail.
  QString lastReport() const { return report_; }
  bool lastSendSucceeded() const { return sent_; }
  // Why the last send failed; where its report was kept (empty when it
  // could not be written).
  QString lastSendError() const { return lastError_; }
  QString keptReportPath() const { return keptReport_; }

  static QPixmap sorryIcon();

public slots:
  void restartClicked();
  void closeClicked();
  void sendReportClicked();

private:
  QString keptReportFile() const;
  QString keepReport() const;

  QString dumpPath_;
  QPlainTextEdit *description_;
  QString host_;
  int port_ = 25;
  QString report_;
  bool sent_ = false;
  QString lastError_;
  QString keptReport_;
};
