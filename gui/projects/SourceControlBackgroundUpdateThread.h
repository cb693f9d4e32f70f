#pragma once
// The status query the Project Explorer hands to a thread when the
// provider can't answer at once: the thread asks the provider under the
// source-control lock and posts what it got back to the explorer as an
// event, where it is applied in the GUI thread.

#include "SourceCodeControlInterface.h"

#include <QByteArray>
#include <QEvent>
#include <QList>
#include <QString>
#include <QThread>

class SourceControlStatusUpdateEvent : public QEvent
{
public:
  static constexpr QEvent::Type EventType = QEvent::Type(9002);
  SourceControlStatusUpdateEvent(int serial, const QString &path, const QString &directory, int result,
                                 const QList<SourceCodeControlStatus> &records, const QString &output)
      : QEvent(EventType), serial(serial), path(path), directory(directory), result(result), records(records),
        output(output)
  {
  }
  int serial;        // which launch this answers
  QString path;      // the item's repository path
  QString directory; // the repository directory queried
  int result;        // queryStatus's result, 0 on success
  QList<SourceCodeControlStatus> records;
  QString output; // the provider's output text
};

class SourceControlBackgroundUpdateThread : public QThread
{
public:
  // Results are posted to the receiver, which must outlive the query
  // (wait() before deleting it).
  explicit SourceControlBackgroundUpdateThread(QObject *receiver);
  // Starts a query of the directory for the item at path; the thread
  // must not be running.
  void startQuery(SourceCodeControlSystemProviderInterface *provider, const QString &path, const QString &directory,
                  int serial);

protected:
  void run() override;

private:
  QObject *receiver_;
  SourceCodeControlSystemProviderInterface *provider_ = nullptr;
  QByteArray path_, directory_;
  int serial_ = 0;
};

// How the lines a provider wrote go to the "Version Control" log.
namespace SourceControlOutput
{
enum Kind { Warning, Error };
struct Line
{
  Kind kind;
  QString text;
};
// Each non-empty line of the output: "svn: " taken off; then "warning: "
// taken off and a warning, "E200009: " kept and a warning, anything else
// an error.  A line without "svn: " is an error.
QList<Line> classify(const QString &output);
} // namespace SourceControlOutput
