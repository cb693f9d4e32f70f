#include "InstallCheckMessageBox.h"

#include "InstallContext.h"
#include "InstallWidgets.h"

#include "Path.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {

const struct
{
  int code;
  const char *text;
} buttonTexts[] = {
    {CheckYes, "&Yes"},       {CheckYesToAll, "Yes to &All"}, {CheckOK, "&OK"},
    {CheckRetry, "&Retry"},   {CheckNo, "&No"},               {CheckNoToAll, "No to A&ll"},
    {CheckIgnore, "&Ignore"}, {CheckIgnoreAll, "I&gnore All"}, {CheckCancel, "&Cancel"},
};

void centre(QWidget *widget)
{
  widget->adjustSize();
  if (QScreen *screen = QGuiApplication::primaryScreen())
    widget->move(screen->availableGeometry().center() - widget->rect().center());
}

} // namespace

InstallCheckMessageBox::InstallCheckMessageBox(const QString &message, const QString &detail, int buttons,
                                               int defaultButton, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
  setObjectName(QStringLiteral("install-check-message-box"));
  setModal(true);
  setWindowTitle(expandInstallMacros(QStringLiteral("$(Product) $(Version) Setup")));
  setMinimumWidth(600);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(7, 7, 7, 7);
  layout->setSpacing(4);

  auto *top = new QHBoxLayout;
  auto *picture = new QLabel(this);
  picture->setPixmap(installerDialogPixmap());
  top->addWidget(picture);
  top->addSpacing(10);
  auto *title = new QLabel(expandInstallMacros(message), this);
  title->setObjectName(QStringLiteral("message"));
  QFont bold = title->font();
  bold.setWeight(QFont::Bold);
  title->setFont(bold);
  title->setWordWrap(true);
  top->addWidget(title, 1);
  layout->addLayout(top);
  layout->addSpacing(10);

  auto *text = new QLabel(expandInstallMacros(detail), this);
  text->setObjectName(QStringLiteral("detail"));
  text->setTextFormat(Qt::RichText);
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignCenter);
  layout->addWidget(text);
  layout->addSpacing(20);
  layout->addStretch(1);

  auto *row = new QHBoxLayout;
  row->addStretch(1);
  for (const auto &entry : buttonTexts) {
    if (!(buttons & entry.code))
      continue;
    auto *button = new InstallPushButton(QString::fromLatin1(entry.text), this,
                                         QStringLiteral("button%1").arg(entry.code));
    button->setAutoDefault(false);
    const int code = entry.code;
    connect(button, &QPushButton::clicked, this, [this, code] { buttonClicked(code); });
    if (code == defaultButton) {
      button->setDefault(true);
      button->setFocus();
    }
    row->addWidget(button);
  }
  row->addStretch(1);
  layout->addLayout(row);
  centre(this);
}

void InstallCheckMessageBox::buttonClicked(int code)
{
  done(code);
}

namespace {
std::function<int(const QString &, const QString &, int, int)> &answerer()
{
  static std::function<int(const QString &, const QString &, int, int)> function;
  return function;
}
} // namespace

void setAskUserAnswerer(std::function<int(const QString &, const QString &, int, int)> function)
{
  answerer() = std::move(function);
}

int askUser(const QString &message, const QString &detail, int buttons, int defaultButton)
{
  if (answerer())
    return answerer()(expandInstallMacros(message), expandInstallMacros(detail), buttons, defaultButton);
  if (!qEnvironmentVariableIsEmpty("MORVALEN_ANSWER_MESSAGE_BOXES")) {
    const QString line = expandInstallMacros(message) + QStringLiteral(": ") + expandInstallMacros(detail);
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    bool ok = false;
    const int code = qEnvironmentVariableIntValue("MORVALEN_ANSWER_MESSAGE_BOXES", &ok);
    return ok && (buttons & code) ? code : defaultButton;
  }
  QWidget *parent = QApplication::activeWindow();
  if (!parent)
    parent = QApplication::activeModalWidget();
  if (parent)
    parent = parent->window();
  InstallCheckMessageBox box(message, detail, buttons, defaultButton, parent);
  return box.exec();
}

int askUserAll(const QString &message, const QString &detail, int defaultButton)
{
  return askUser(message, detail, CheckYes | CheckYesToAll | CheckNo | CheckNoToAll | CheckCancel, defaultButton);
}

void installInstallerQuestions()
{
  setInstallQuestionHandler(askUser);
  setInstallLocateHandler([](QString &path) {
    if (answerer() || !qEnvironmentVariableIsEmpty("MORVALEN_ANSWER_MESSAGE_BOXES")) {
      std::fprintf(stderr, "Cannot find %s\n", expandInstallMacros(path).toLocal8Bit().constData());
      return false;
    }
    InstallFindFileDialog dialog(QApplication::activeWindow(), path);
    if (dialog.exec() != QDialog::Accepted)
      return false;
    path = dialog.path();
    return true;
  });
}

InstallFindFileDialog::InstallFindFileDialog(QWidget *parent, const QString &path)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), path_(path)
{
  setObjectName(QStringLiteral("install-get-source-directory-dialog"));
  setModal(true);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  auto *picture = new QLabel(this);
  picture->setPixmap(installerDialogPixmap());
  layout->addWidget(picture);
  const QString expanded = normalisePath(expandInstallMacros(path));
  auto *missing = new QLabel(this);
  missing->setTextFormat(Qt::RichText);
  missing->setText((QFileInfo(expanded).isDir() ? QStringLiteral("<p>Cannot find the directory named:<p>")
                                                : QStringLiteral("<p>Cannot find the file named:<p>")) +
                   expanded);
  layout->addWidget(missing);
  layout->addSpacing(10);

  QString explanation;
  QString start;
  if (path.contains(QLatin1String("$(SrcDir)"))) {
    kind_ = InstallationFolder;
    explanation = expandInstallMacros(QStringLiteral("Please locate the '$(Product) $(Version)' installation folder")) +
                  QStringLiteral("<br>and then click OK to continue. Click Cancel to terminate installation.");
    start = expandInstallMacros(QStringLiteral("$(SrcDir)"));
    setWindowTitle(QStringLiteral("Locate Installation Folder"));
  } else if (path.contains(QLatin1String("$(DestDir)"))) {
    kind_ = ProductFolder;
    explanation = expandInstallMacros(QStringLiteral("Please locate the '$(Product) $(Version)' folder")) +
                  QStringLiteral("<br>and then click OK to continue. Click Cancel to terminate installation.");
    start = expandInstallMacros(QStringLiteral("$(DestDir)"));
    setWindowTitle(expandInstallMacros(QStringLiteral("Locate $(Product) Folder")));
  } else {
    kind_ = File;
    explanation = expandInstallMacros(QStringLiteral("<p>Please locate the ") +
                                      QFileInfo(expandInstallMacros(path)).fileName() +
                                      QStringLiteral(" file and then click OK to continue. Click Cancel to "
                                                     "terminate installation."));
    start = expandInstallMacros(path);
    setWindowTitle(QStringLiteral("Locate File"));
  }
  auto *explain = new QLabel(explanation, this);
  explain->setTextFormat(Qt::RichText);
  explain->setWordWrap(true);
  layout->addWidget(explain);
  layout->addSpacing(10);
  auto *row = new QHBoxLayout;
  row->setSpacing(4);
  edit_ = new QLineEdit(start, this);
  row->addWidget(edit_, 1);
  auto *browse = new QToolButton(this);
  browse->setText(QStringLiteral("..."));
  row->addWidget(browse);
  layout->addLayout(row);
  layout->addSpacing(10);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto *ok = new InstallPushButton(QStringLiteral("&OK"), this, QStringLiteral("ok"));
  ok->setDefault(true);
  auto *cancel = new InstallPushButton(QStringLiteral("&Cancel"), this, QStringLiteral("cancel"));
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(browse, &QToolButton::clicked, this, &InstallFindFileDialog::onBrowse);
  connect(ok, &QPushButton::clicked, this, &InstallFindFileDialog::onOk);
  connect(cancel, &QPushButton::clicked, this, &InstallFindFileDialog::onCancel);
  connect(edit_, &QLineEdit::textChanged, this, &InstallFindFileDialog::textChanged);
  setMinimumWidth(460);
  centre(this);
}

void InstallFindFileDialog::textChanged(const QString &text)
{
  switch (kind_) {
  case File:
    path_ = text;
    break;
  case InstallationFolder:
    setInstallMacroText(QStringLiteral("SrcDir"), text);
    break;
  case ProductFolder:
    setInstallMacroText(QStringLiteral("DestDir"), text);
    break;
  }
}

void InstallFindFileDialog::onBrowse()
{
  QString answer;
  if (kind_ == File) {
    answer = QFileDialog::getOpenFileName(this, expandInstallMacros(QStringLiteral("Please locate $(Product) folder.")),
                                          edit_->text());
  } else {
    const QString caption = kind_ == InstallationFolder
                                ? QStringLiteral("Please locate installation folder.")
                                : expandInstallMacros(QStringLiteral("Please locate $(Product) folder."));
    answer = QFileDialog::getExistingDirectory(this, caption, edit_->text(), QFileDialog::ShowDirsOnly);
  }
  if (!answer.isEmpty())
    edit_->setText(answer);
}

void InstallFindFileDialog::onOk()
{
  accept();
}

void InstallFindFileDialog::onCancel()
{
  reject();
}
