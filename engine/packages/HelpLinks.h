#pragma once

#include <QString>

// Links and pages of the help: where the documentation lives, how contents
// links resolve, and the conditional mark-up of help pages.

// The help directory, the installation's "html" folder (settable for tests).
QString helpDirectory();
void setHelpDirectory(const QString &directory);
// The help home page, home.htm in the help directory.
QString helpHomePage();
// The binary contents file beside a registered contents file: its
// directory, "/", its name up to the first dot and ".bin".
QString helpBinaryPath(const QString &contentsFile);
// A relative local link made absolute under the help directory and cleaned
// ("." and ".." removed, separators merged); other links unchanged.
QString resolveHelpLink(const QString &link);
// Whether a link read from a contents file points outside the help: a web
// address or a PDF file.
bool isExternalHelpLink(const QString &link);

// Blanks the "#htmlif" blocks meant for another IDE or platform, keeping
// the text's length.
void processConditionalMarkup(QString &text);
