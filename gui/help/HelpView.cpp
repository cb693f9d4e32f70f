#include "HelpView.h"

#include "EnvironmentPropertyValue.h"
#include "EnvironmentSettings.h"
#include "HTMLView.h"
#include "HelpContentsItem.h"
#include "HelpHeader.h"
#include "HelpIndexList.h"
#include "HelpLinks.h"
#include "HelpSystem.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace
{
// The page style: margins and heading colours of the help.
const char *const pageStyle =
    "p { margin-left: 5px; }"
    "h1 { margin: 25px 5px 25px 5px; color: #3f529c; }"
    "h2, h3 { margin: 15px 5px 15px 5px; color: #3f529c; }"
    "h4 { margin-left: 5px; margin-right: 5px; color: #3f529c; }"
    "h5 { margin: 15px 5px 15px 5px; color: #3f529c; font-size: medium; }"
    "h6 { margin: 15px 5px 15px 5px; color: #3f529c; font-weight: bold; font-size: medium; }"
    "pre, table { margin-left: 5px; margin-right: 5px; }"
    "li { margin-top: 4px; margin-bottom: 4px; }"
    "ul { list-style-type: square; }"
    "dd { margin: 3px 10px 4px 60px; }"
    "dt { margin: 4px 5px 3px 40px; }";
}

HelpView::HelpView(QWidget *parent) : QWidget(parent)
{
  setWindowTitle(QStringLiteral("Browser"));
  header_ = new HelpHeader(this);
  header_->setObjectName(QStringLiteral("help-header"));
  view_ = new HTMLView(this);
  applyStyle();
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(header_);
  layout->addWidget(view_, 1);
  setFocusProxy(view_);
  header_->hide();
  setHelpTextSize(2);
  // The browser's options at construction, and whenever they change.
  if (EnvironmentSettings *settings = EnvironmentSettings::instance()) {
    settingsOwner_ = settings;
    settingsConnection_ = settings->connectSettingChanged([this](const QString &key) { settingChanged(key); });
    settingChanged(QStringLiteral("Environment/Browser/Underline Web Links"));
    settingChanged(QStringLiteral("Environment/Browser/Text Size"));
  }
  connect(view_, &HTMLView::linkClicked, this, &HelpView::linkClicked);
  connect(view_, &HTMLView::highlightedLink, this, &HelpView::highlighted);
  connect(view_, &HTMLView::contextMenuRequested, this, &HelpView::contextMenuRequested);
  connect(view_, &HTMLView::backRequested, this, &HelpView::backRequested);
  connect(view_, &HTMLView::forwardRequested, this, &HelpView::forwardRequested);
  connect(header_, &HelpHeader::linkClicked, this, &HelpView::linkClicked);
  connect(header_, &HelpHeader::linkHighlighted, this, &HelpView::highlighted);
}

HelpView::~HelpView()
{
  if (settingsOwner_ && settingsOwner_ == EnvironmentSettings::instance())
    settingsOwner_->disconnectSettingChanged(settingsConnection_);
}

void HelpView::settingChanged(const QString &key)
{
  EnvironmentSettings *settings = EnvironmentSettings::instance();
  if (!settings || settings != settingsOwner_)
    return;
  if (key == QLatin1String("Environment/Browser/Underline Web Links")) {
    if (EnvironmentPropertyValue *value = settings->option(key))
      setLinksUnderlined(value->toBool());
  } else if (key == QLatin1String("Environment/Browser/Text Size")) {
    if (EnvironmentPropertyValue *value = settings->option(key))
      setHelpTextSize(value->intValue());
  }
}

void HelpView::applyStyle()
{
  view_->document()->setDefaultStyleSheet(
      QString::fromLatin1(pageStyle) +
      (underlineLinks_ ? QStringLiteral("a { text-decoration: underline; }")
                       : QStringLiteral("a { text-decoration: none; }")));
}

void HelpView::setLinksUnderlined(bool on)
{
  if (on == underlineLinks_)
    return;
  underlineLinks_ = on;
  applyStyle();
  // The page shown is laid out again in the new style, where it was.
  if (!text_.isEmpty()) {
    const int at = view_->verticalScrollBar()->value();
    view_->setUpdatesEnabled(false);
    view_->setHtml(text_);
    view_->setUpdatesEnabled(true);
    view_->verticalScrollBar()->setValue(at);
  }
  view_->viewport()->update();
}

int HelpView::textSizePoints(int index)
{
  static const int sizes[] = {6, 7, 8, 10, 12};
  return sizes[qBound(0, index, 4)];
}

void HelpView::setHelpTextSize(int index)
{
  QFont f = view_->font();
  f.setPointSize(textSizePoints(index));
  view_->setFont(f);
  view_->document()->setDefaultFont(f);
}

void HelpView::showHeader(const QString &title, const HelpContentsItem *entry)
{
  if (title.isEmpty()) {
    header_->hide();
    return;
  }
  header_->setTitle(title);
  header_->setPath(entry ? entry->breadcrumb() : QStringList());
  header_->show();
}

void HelpView::setSource(const QString &url, const QString &title)
{
  source_ = url;
  HelpSystem *help = HelpSystem::instance();
  const HelpContentsItem *entry = help ? help->itemForUrl(url) : nullptr;
  const QUrl parsed(url);
  const bool local = parsed.scheme().isEmpty() || parsed.scheme() == QLatin1String("file") || parsed.scheme().size() == 1;
  QString path = parsed.scheme() == QLatin1String("file") ? parsed.toLocalFile() : url.section(QLatin1Char('#'), 0, 0);
  if (local && QDir::isRelativePath(path) && !pageDirectory_.isEmpty())
    path = pageDirectory_ + QLatin1Char('/') + path;
  if (local && !QDir::isRelativePath(path))
    pageDirectory_ = QFileInfo(path).absolutePath();

  text_.clear();
  if (!source_.isEmpty()) {
    QFile file(path);
    if (!local || file.size() > 64 * 1024 * 1024 || !file.open(QIODevice::ReadOnly))
      qWarning("QTextBrowser: no mimesource for %s", qPrintable(url));
    else {
      const QByteArray data = file.readAll();
      QStringDecoder decoder(QStringDecoder::Utf8);
      text_ = decoder.decode(data);
      if (decoder.hasError())
        text_ = QString::fromLatin1(data);
    }
  }
  processConditionalMarkup(text_);
  view_->setUpdatesEnabled(false);
  view_->document()->setBaseUrl(QUrl::fromLocalFile(path));
  view_->setSearchPaths({pageDirectory_});
  view_->setHtml(text_);
  view_->setUpdatesEnabled(true);
  hit_ = 0;
  const QString shown = title.isEmpty() ? view_->documentTitle() : title;
  if (entry && !shown.isEmpty())
    showHeader(shown, entry);
  else
    header_->hide();
  if (isVisible() && parsed.hasFragment())
    view_->scrollToAnchor(parsed.fragment());
  else
    view_->verticalScrollBar()->setValue(0);
}

void HelpView::showPage(const QString &html, const QString &title, const QString &key)
{
  source_.clear();
  text_ = html;
  view_->setUpdatesEnabled(false);
  view_->document()->setBaseUrl(QUrl());
  view_->setHtml(html);
  view_->setUpdatesEnabled(true);
  hit_ = 0;
  const QString shown = title.isEmpty() ? view_->documentTitle() : title;
  HelpSystem *help = HelpSystem::instance();
  const HelpContentsItem *entry = help && !key.isEmpty() ? help->itemForUrl(key) : nullptr;
  showHeader(shown, entry);
  view_->verticalScrollBar()->setValue(0);
}

void HelpView::findWords(const QStringList &words, bool caseSensitive)
{
  if (words.isEmpty()) {
    findNextWord();
    return;
  }
  view_->setUpdatesEnabled(false);
  view_->clearHighlights();
  QStringList wanted = words;
  if (!caseSensitive)
    for (QString &w : wanted)
      w = w.toLower();
  for (QTextBlock block = view_->document()->begin(); block.isValid(); block = block.next()) {
    const QByteArray latin = block.text().toLatin1();
    qsizetype start = -1;
    for (qsizetype i = 0; i <= latin.size(); ++i) {
      const bool word = i < latin.size() && isHelpWordCharacter(latin[i]);
      if (word && start < 0)
        start = i;
      else if (!word && start >= 0) {
        QString w = QString::fromLatin1(latin.mid(start, i - start));
        if (!caseSensitive)
          w = w.toLower();
        if (wanted.contains(w)) {
          QTextCursor c(block);
          c.setPosition(block.position() + int(start));
          c.setPosition(block.position() + int(i), QTextCursor::KeepAnchor);
          view_->addHighlight(c);
        }
        start = -1;
      }
    }
  }
  view_->setUpdatesEnabled(true);
  hit_ = 0;
  findNextWord();
}

void HelpView::findNextWord()
{
  const auto list = view_->extraSelections();
  if (list.isEmpty())
    return;
  hit_ = hit_ >= list.size() ? 1 : hit_ + 1;
  view_->setTextCursor(list[hit_ - 1].cursor);
  view_->ensureCursorVisible();
  view_->viewport()->update();
}

// ---- printing --------------------------------------------------------------

void HelpView::beginPrinting(PrintDescription &description) { printPainter_ = description.painter; }

void HelpView::setPageLayout(PrintDescription &description)
{
  printWidth_ = qMax(1, description.right - description.left + 1);
  printHeight_ = qMax(1, description.bottom - description.top + 1);
  // The page as the view shows it (its font, style and loaded images),
  // laid out for the printer's resolution at the page's width.
  printLayout_.reset(view_->document()->clone());
  if (description.metrics)
    printLayout_->documentLayout()->setPaintDevice(description.metrics);
  printLayout_->setDefaultFont(view_->font());
  // Links print black; they keep their underline.
  for (QTextBlock block = printLayout_->begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid() || !fragment.charFormat().isAnchor())
        continue;
      QTextCursor cursor(printLayout_.get());
      cursor.setPosition(fragment.position());
      cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
      QTextCharFormat black;
      black.setForeground(Qt::black);
      cursor.mergeCharFormat(black);
    }
  // The page height as the page break: a line never straddles two pages.
  printLayout_->setPageSize(QSizeF(printWidth_, printHeight_));
}

int HelpView::pageCount()
{
  if (!printLayout_)
    return 0;
  const qreal height = printLayout_->size().height();
  return qMax(1, int(std::ceil(height / printHeight_)));
}

void HelpView::printPage(int page)
{
  if (!printLayout_ || !printPainter_)
    return;
  QPainter &painter = *printPainter_;
  painter.save();
  const QRectF band(0, qreal(page) * printHeight_, printWidth_, printHeight_);
  painter.setClipRect(QRectF(0, 0, printWidth_, printHeight_));
  painter.translate(0, -band.top());
  QAbstractTextDocumentLayout::PaintContext context;
  context.clip = band;
  context.palette.setColor(QPalette::Text, Qt::black);
  printLayout_->documentLayout()->draw(&painter, context);
  painter.restore();
}

void HelpView::endPrinting()
{
  printLayout_.reset();
  printPainter_ = nullptr;
}
