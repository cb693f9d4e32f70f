#pragma once

#include <QMetaType>
#include <QString>
#include <QUrl>

// What every download reports in progress and finished.
struct DownloadInfo
{
  QUrl url;
  QString file;             // the final target file
  void *userData = nullptr; // the caller's, never interpreted
  int done = -1;            // bytes received including the resume offset
  int total = -1;           // expected size; -1 before it arrives and after completion
  bool finished = false;
  QString error;            // the failure's text; empty on success
  QString spare;
  // While a broken transfer waits for its next attempt: what broke it and
  // which retry follows ("retry 1 of 3 in 1 s: ..."); empty otherwise.
  QString retry;
};

Q_DECLARE_METATYPE(DownloadInfo)
