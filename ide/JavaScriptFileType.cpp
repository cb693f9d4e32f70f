#include "JavaScriptFileType.h"

#include "HException.h"
#include "ProductIdentity.h"
#include "TolmMessageBox.h"
#include "TolmScriptSystem.h"
#include "TolmWindow.h"

#include <QFile>

JavaScriptFileType::JavaScriptFileType(TolmWindow *window)
  : FileType(QStringLiteral("JavaScript File"), 0, FileType::Edit | FileType::Run, FileType::Edit, 1, window),
    window_(window)
{
}

bool JavaScriptFileType::run(const Path &path, ProjectElement *) { return open(path.toString()); }

bool JavaScriptFileType::open(const QString &path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    TolmMessageBox::run(TolmMessageBox::Critical, window_, QString::fromUtf8(tolmName()),
                        QStringLiteral("Cannot open file"), QStringLiteral("Can't open '%1' for reading.").arg(path),
                        TolmMessageBox::Ok);
    return false;
  }
  const QString text = QString::fromUtf8(file.readAll());
  try {
    window_->scriptSystem()->evaluate(text, true, path);
  } catch (const HException &e) {
    // A script that ends itself with an error (Tolm.SetError) is reported
    // like any other script error.
    TolmMessageBox::run(TolmMessageBox::Critical, window_, QString::fromUtf8(tolmName()),
                        QStringLiteral("Script runtime error"), QString::fromUtf8(e.text()), TolmMessageBox::Ok);
  }
  return true;
}
