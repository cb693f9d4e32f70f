#pragma once

#include "RecordingBuilder.h"

#include <QProcess>

#include <gtest/gtest.h>

// Runs a recorded command in its working directory and expects the tool to
// succeed without rejecting any argument (nor, with noErrors, reporting an
// error).
inline void expectAccepted(const RecordingBuilder::Command &command, bool noErrors = false)
{
  QProcess p;
  p.setWorkingDirectory(command.workingDirectory);
  p.setProcessChannelMode(QProcess::MergedChannels);
  QStringList args = command.arguments;
  p.start(args.takeFirst(), args);
  ASSERT_TRUE(p.waitForFinished(120000));
  const QString output = QString::fromLocal8Bit(p.readAll());
  const std::string shown = command.arguments.join(' ').toStdString() + "\n" + output.toStdString();
  EXPECT_EQ(p.exitCode(), 0) << shown;
  EXPECT_FALSE(output.contains("unrecognized") || output.contains("unknown argument") ||
               output.contains("not a recognized feature") || (noErrors && output.contains("error")))
    << shown;
}
