// Following links: the dispatch by scheme and extension of every link the
// user follows inside the IDE, the help browser's back and forward history,
// and the external web browser with the product's web links and mail.
//
// Links that act (commands, package operations, solutions and files opened
// by their default operation) run unasked only from the system's own
// pages: the shipped help and the pages it generates.  A page that came
// from elsewhere (a package's documents, news, a file on disk) may hold any
// link, so the user is asked first.

#include "TolmWindow.h"

#include "Bookmark.h"
#include "ExternalBrowser.h"
#include "GUIBuilder.h"
#include "HelpBrowser.h"
#include "HelpContentsItem.h"
#include "HelpContentsWindow.h"
#include "HelpLinks.h"
#include "HelpView.h"
#include "HostPlatform.h"
#include "LocationOpener.h"
#include "PackageSystem.h"
#include "ProductIdentity.h"
#include "ProjectSystem.h"
#include "SystemMacros.h"
#include "TolmAction.h"
#include "TolmDockWindow.h"
#include "TolmMessageBox.h"
#include "HistoryManager.h"
#include "WorkspaceWindows.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

// Set while the IDE's own code (not a page) dispatches a link.
int internalDispatch = 0;

// The page a link was followed in when it is not the help browser's.
QString pageOfLink;

struct InternalDispatch
{
  InternalDispatch() { ++internalDispatch; }
  ~InternalDispatch() { --internalDispatch; }
};

QString expandGlobalMacros(const QString &text)
{
  SystemMacros *macros = SystemMacros::instance();
  return macros ? macros->expandMacros({}, text) : text;
}

// A relative path of a link is under the installation.
QString underInstallation(const QString &path)
{
  return QFileInfo(path).isRelative() ? installDirectory() + QLatin1Char('/') + path : path;
}

bool isUnder(const QString &path, const QString &directory)
{
  if (directory.isEmpty())
    return false;
  const QString dir = QFileInfo(directory).canonicalFilePath();
  const QString file = QFileInfo(path).canonicalFilePath();
  return !dir.isEmpty() && !file.isEmpty() && file.startsWith(dir + QLatin1Char('/'));
}

void showDock(const char *name)
{
  if (auto *dock = qobject_cast<TolmDockWindow *>(GUIBuilder::findObject(QString::fromLatin1(name))))
    dock->showWindow();
}

} // namespace

bool TolmWindow::isBuiltInPage(const QString &page) const
{
  if (page.isEmpty())
    return true;
  const QUrl url(page);
  const QString scheme = url.scheme();
  if (scheme == QLatin1String("dynamic")) {
    // The generated package pages; a package's own HTML sections lie
    // deeper ("dynamic://packages/docs/<name>/<section>").
    return url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts).size() <= 2;
  }
  if (scheme == QLatin1String("help") || scheme == QLatin1String("search"))
    return true;
  if (scheme.isEmpty() || scheme == QLatin1String("file")) {
    const QString path = (scheme.isEmpty() ? page : url.toLocalFile()).section(QLatin1Char('#'), 0, 0);
    return isUnder(path, helpDirectory()) || isUnder(path, installDirectory() + QStringLiteral("/html"));
  }
  return false;
}

void TolmWindow::focusURL(const QString &address)
{
  const QUrl url(address);
  const QString scheme = url.scheme();
  const QString fileName = QFileInfo(url.path()).fileName();
  const QString extension = fileName.contains(QLatin1Char('.')) ? fileName.section(QLatin1Char('.'), 1) : QString();
  // The page the link was followed in; none for the IDE's own dispatches.
  const QString origin = internalDispatch > 0 ? QString() : !pageOfLink.isEmpty() ? pageOfLink : helpBrowserUrl_;
  auto mayAct = [&]() {
    if (isBuiltInPage(origin))
      return true;
    return TolmMessageBox::run(
               TolmMessageBox::Question, this, QString::fromUtf8(tolmName()), QStringLiteral("Follow this link?"),
               QStringLiteral("<p>The page <b>%1</b> did not come with %2. Its link</p><p><tt>%3</tt></p>"
                              "<p>runs a command or opens a file. Follow it only when you trust the page.</p>"
                              "<p>Follow the link?</p>")
                   .arg(origin.toHtmlEscaped(), QString::fromUtf8(tolmName()).toHtmlEscaped(),
                        address.toHtmlEscaped()),
               TolmDialog::Yes, TolmDialog::No | TolmDialog::DefaultButton | TolmDialog::EscapeButton) ==
           TolmDialog::Yes;
  };

  if (scheme == QLatin1String("sw")) {
    // Package commands act only from the system's own package pages, never
    // from the HTML a package brings.
    const QUrl source(origin);
    if (!origin.isEmpty() && (!PackageSystem::isCommandLinkAllowed(source, url) || !isBuiltInPage(origin))) {
      showWarning(QStringLiteral("The link '%1' may only be followed from the package pages.").arg(address));
    } else {
      const QString command = url.host();
      const QString name = url.path().mid(1);
      if (command == QLatin1String("install-package")) {
        if (!name.isEmpty())
          installPackages(QStringList{name});
      } else if (command == QLatin1String("manage-packages")) {
        managePackages();
      } else if (command == QLatin1String("update-packages")) {
        updatePackages();
      } else if (command == QLatin1String("update-package")) {
        if (!name.isEmpty())
          updatePackage(name);
      } else {
        openLinkedFile(address.mid(5));
      }
    }
  } else if (scheme == QLatin1String("action")) {
    QString name = address.mid(9);
    name.remove(QLatin1Char('/')).remove(QLatin1Char('\\'));
    auto *action = qobject_cast<TolmAction *>(GUIBuilder::findObject(name));
    if (action && action->isEnabled() && mayAct())
      emit action->activated();
  } else if (scheme == QLatin1String("project")) {
    const QString path = underInstallation(expandGlobalMacros(address.mid(10)));
    if (mayAct()) {
      openSolution(path);
      showDock("$ide_project_explorer");
      showDock("$ide_properties_window");
    }
  } else if (scheme == QLatin1String("external-redirect")) {
    QString topic = address.mid(20);
    if (topic.endsWith(QLatin1Char('/')))
      topic.chop(1);
    externalBrowserShowRedirect(topic);
  } else if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
    externalBrowserShowURL(address);
  } else if (scheme == QLatin1String("external-file")) {
    const QString rest = address.mid(9);
    QStringList packages;
    for (const QString &parameter : QUrl(rest).query(QUrl::FullyDecoded).split(QLatin1Char('&')))
      if (parameter.startsWith(QLatin1String("package_dependencies=")))
        packages << parameter.mid(21).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (packages.isEmpty() || installMissingPackages(packages))
      externalBrowserShowURL(rest);
  } else if (scheme == QLatin1String("dynamic") || scheme == QLatin1String("help") ||
             scheme == QLatin1String("search") || extension == QLatin1String("htm") ||
             extension == QLatin1String("html")) {
    const bool local = scheme.isEmpty() || scheme == QLatin1String("file") || scheme == QLatin1String("dynamic") ||
                       scheme == QLatin1String("help") || scheme == QLatin1String("search");
    if (!local) {
      externalBrowserShowURL(address);
    } else {
      if (!helpBrowser_)
        createHelpWindows();
      HelpView *view = helpBrowser_->helpView();
      if (scheme == QLatin1String("dynamic")) {
        QString body, title;
        if (url.host() == QLatin1String("packages"))
          packageSystem()->packagePage(url, body, title);
        view->showPage(body, title, address);
        helpBrowserUrl_ = address;
      } else {
        const QString page = address.section(QLatin1Char('#'), 0, 0);
        const QString anchor =
            address.contains(QLatin1Char('#')) ? QLatin1Char('#') + address.section(QLatin1Char('#'), 1) : QString();
        const HelpContentsItem *entry = helpContents_ ? helpContents_->itemForUrl(page) : nullptr;
        if (entry && !entry->pageEntry()->title().isEmpty()) {
          helpBrowserUrl_ = entry->link(true) + anchor;
          view->setSource(helpBrowserUrl_, entry->pageEntry()->title());
          // A help page shown is a visit of the browser history (not while
          // a solution loads).
          if (isDisplayEnabled())
            if (WorkspaceHistories *histories = WorkspaceHistories::of(this))
              if (HistoryManager *browser = histories->browser())
                browser->addBookmark(Bookmark(entry->link(true), -1, -1, entry->pageEntry()->title()));
        } else {
          helpBrowserUrl_ = address;
          view->setSource(address, QString());
        }
      }
      helpBrowser_->showWindow();
    }
    // The browser history; a new page clears the status message, a page
    // shown again (refreshed after an install) keeps it.
    const bool newPage = currentUrl_ != address;
    if ((scheme.isEmpty() || scheme == QLatin1String("file") || scheme == QLatin1String("dynamic")) &&
        !currentUrl_.isEmpty() && newPage) {
      forwardList_.clear();
      backList_.prepend(currentUrl_);
    }
    currentUrl_ = address;
    if (newPage)
      emit message(QString());
  } else if (extension == QLatin1String("kqp")) {
    // A package's solution is linked by its "file" URL.
    const QString path =
        url.isLocalFile() ? url.toLocalFile() : underInstallation(expandGlobalMacros(address));
    if (mayAct()) {
      openSolution(path);
      showDock("$ide_project_explorer");
      showDock("$ide_properties_window");
      if (isSolutionLoaded())
        showMessage(QStringLiteral("Solution \"%1\" opened").arg(QFileInfo(path).fileName()));
    }
  } else if (!address.isEmpty()) {
    const QString path = expandGlobalMacros(url.isLocalFile() ? url.toLocalFile() : url.path());
    if (mayAct())
      openLinkedFile(path);
  }
  updateBrowseActions();
}

void TolmWindow::openLinkedFile(const QString &path)
{
  if (path.isEmpty())
    return;
  if (LocationOpener *opener = locationOpener()) {
    if (!opener->openLocation(Bookmark(path, 0)))
      showError(QStringLiteral("Cannot open \"%1\"").arg(path));
    return;
  }
  showMessage(path);
}

void TolmWindow::followLinkFromPage(const QString &url, const QString &page)
{
  const QString before = pageOfLink;
  // A page of no address is still a page from elsewhere.
  pageOfLink = page.isEmpty() ? QStringLiteral("about:blank") : page;
  linkClicked(url);
  pageOfLink = before;
}

void TolmWindow::followInternalLink(const QString &url)
{
  InternalDispatch own;
  linkClicked(url);
}

void TolmWindow::linkClicked(const QString &url)
{
  focusURL(url);
  updateBrowseActions();
}

void TolmWindow::linkClicked(const QString &url, const QStringList &words)
{
  linkClicked(url);
  if (!words.isEmpty() && helpBrowser_)
    helpBrowser_->helpView()->findWords(words);
}

void TolmWindow::viewPackages()
{
  currentUrl_.clear();
  InternalDispatch own;
  linkClicked(QStringLiteral("dynamic://packages"));
}

void TolmWindow::browseBack()
{
  if (!backList_.isEmpty()) {
    forwardList_.append(currentUrl_);
    currentUrl_ = backList_.takeFirst();
  }
  {
    // Going back shows the page; it is not a new visit.
    const QStringList back = backList_, forward = forwardList_;
    const QString current = currentUrl_;
    currentUrl_.clear();
    InternalDispatch own;
    focusURL(current);
    backList_ = back;
    forwardList_ = forward;
    currentUrl_ = current;
  }
  updateBrowseActions();
}

void TolmWindow::browseForward()
{
  if (!forwardList_.isEmpty()) {
    backList_.prepend(currentUrl_);
    currentUrl_ = forwardList_.takeLast();
    const QStringList back = backList_, forward = forwardList_;
    const QString current = currentUrl_;
    currentUrl_.clear();
    InternalDispatch own;
    focusURL(current);
    backList_ = back;
    forwardList_ = forward;
    currentUrl_ = current;
  }
  updateBrowseActions();
}

void TolmWindow::browseRefresh()
{
  InternalDispatch own;
  const QString current = currentUrl_;
  focusURL(current);
}

void TolmWindow::externalBrowserShowURL(const QString &url) { ::externalBrowserShowURL(url); }

void TolmWindow::externalBrowserShowRedirect(const QString &topic)
{
  externalBrowserShowURL(QString::fromUtf8(webLinkTopic(topic.toUtf8().constData())));
}

QString TolmWindow::mailtoLink(const QString &address, const QString &subject, const QString &body)
{
  // Each part percent-encoded: a "&", "?" or "#" of the subject or body
  // stays text, and line breaks survive.
  return QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(address, "@")) +
         QStringLiteral("?subject=") + QString::fromLatin1(QUrl::toPercentEncoding(subject)) +
         QStringLiteral("&body=") + QString::fromLatin1(QUrl::toPercentEncoding(body));
}

void TolmWindow::sendMail(const QString &address, const QString &subject, const QString &body)
{
  externalBrowserShowURL(mailtoLink(address, subject, body));
}

void TolmWindow::helpFAQClicked() { externalBrowserShowRedirect(QStringLiteral("faq")); }
void TolmWindow::helpSuggestionClicked() { externalBrowserShowRedirect(QStringLiteral("suggestion")); }
void TolmWindow::helpSupportClicked() { externalBrowserShowRedirect(QStringLiteral("support")); }
void TolmWindow::downloadPackages() { externalBrowserShowRedirect(QStringLiteral("packages")); }
void TolmWindow::helpHomePageClicked() { externalBrowserShowURL(QString::fromUtf8(homePageAddress())); }

void TolmWindow::browseOpenExternal()
{
  if (currentUrl_.isEmpty())
    return;
  const QUrl url(currentUrl_);
  if (url.scheme().isEmpty() || url.isLocalFile()) {
    // A local page: that file, made absolute against the current page's
    // directory.
    QString path = url.isLocalFile() ? url.toLocalFile() : currentUrl_;
    if (QFileInfo(path).isRelative())
      path = QFileInfo(QFileInfo(helpBrowserUrl_).absolutePath() + QLatin1Char('/') + path).absoluteFilePath();
    externalBrowserShowURL(QUrl::fromLocalFile(path).toString());
    return;
  }
  externalBrowserShowURL(currentUrl_);
}
