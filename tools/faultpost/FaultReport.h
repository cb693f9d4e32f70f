#pragma once

#include <QString>

// The report header: product, version, variant, operating system, date
// and time, six lines.
QString reportHeader();

// The whole plain-text report of a crash: the header, then "Description",
// "Crash Info", "Errors" and "Log", each only when it has text.  The dump
// is analysed with the symbol archive at symbolArchivePath; dumpMarked
// tells whether the dump existed and may be deleted once the report went
// out.
QString buildCrashReport(const QString &dumpPath, const QString &description, const QString &symbolArchivePath,
                         bool &dumpMarked);
