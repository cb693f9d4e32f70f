// Every control of the library in each style, written as a picture per style
// into build/test/screens/ to be looked at.

#include "DisclosurePanel.h"
#include "FlowLayout.h"
#include "GlassBars.h"
#include "PaintHelpers.h"
#include "StyleChoice.h"
#include "TestApplication.h"
#include "TolmFrame.h"
#include "TolmIconFactory.h"
#include "TolmLinearGradient.h"
#include "TolmLabel.h"
#include "TolmLineEdit.h"
#include "TolmPopupMenu.h"
#include "TolmToolButton.h"
#include "WidgetStrip.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSizeGrip>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

QIcon drawnIcon(QRgb colour) {
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(colour).darker(160));
  p.setBrush(QColor(colour));
  p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 2, 2);
  p.end();
  return QIcon(QPixmap::fromImage(image));
}

// A swatch strip of fills painted in its paint event.
class FillStrip : public QWidget {
public:
  FillStrip(int first, int last, QWidget *parent) : QWidget(parent), first_(first), last_(last) {
    setFixedSize((last - first + 1) * 18, 16);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    for (int fill = first_; fill <= last_; ++fill)
      p.drawPixmap((fill - first_) * 18, 0, roundedGradientPixmap(TolmLinearGradient(fill | 0xF00), 16, 16));
  }

private:
  int first_, last_;
};

class BadgeRow : public QWidget {
public:
  explicit BadgeRow(QWidget *parent) : QWidget(parent) { setFixedSize(330, 20); }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    int x = 0;
    const struct {
      int fill;
      const char *text;
    } badges[] = {{23, "NEW"}, {16, "ERROR"}, {20, "OK"}, {13, "READ ONLY"}, {2, "BETA"}};
    for (const auto &b : badges) {
      const QPixmap pm = letterBadgePixmap(TolmLinearGradient(b.fill), b.text);
      p.drawPixmap(x, 3, pm);
      x += pm.width() + 6;
    }
    QFont small = font();
    small.setPointSizeF(font().pointSizeF() * 0.9);
    const QPixmap text = gradientTextPixmap(TolmLinearGradient(33 | 0xF00), "Ctrl+B", small, 5, 0);
    p.drawPixmap(x, 10 - text.height() / 2, text);
    x += text.width() + 6;
    drawGradientBox(p, QRect(x, 1, 60, 18), TolmLinearGradient(44), QColor(0x1F3A66), Qt::white, "Heading");
  }
};

class GlassBars : public QWidget {
public:
  explicit GlassBars(QWidget *parent) : QWidget(parent) { setFixedSize(330, 14); }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    const int fills[] = {52, 53, 54, 55, 50};
    for (int i = 0; i < 5; ++i)
      TolmLinearGradient(fills[i]).draw(p, QRect(i * 66, 0, 60, 14));
  }
};

QToolButton *stateButton(QWidget *parent, const QString &text, int state, QRgb colour) {
  auto *b = new TolmToolButton(parent);
  b->setAutoRaise(true);
  b->setIcon(drawnIcon(colour));
  b->setText(text);
  b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  if (state == 2 || state == 3) {
    b->setCheckable(true);
    b->setChecked(true);
  }
  if (state == 4)
    b->setDown(true);
  if (state == 1 || state == 3 || state == 4)
    b->setAttribute(Qt::WA_UnderMouse, true);
  return b;
}

QImage buildGallery(const QString &title) {
  QWidget window;
  window.setWindowTitle(title);
  auto *grid = new QGridLayout(&window);
  grid->setSizeConstraint(QLayout::SetFixedSize);

  auto *title_ = new QLabel(title, &window);
  QFont bold = title_->font();
  bold.setWeight(QFont::Bold);
  title_->setFont(bold);
  grid->addWidget(title_, 0, 0, 1, 2);

  auto *tools = new QGroupBox("Tool buttons", &window);
  auto *tl = new QHBoxLayout(tools);
  const char *names[] = {"Idle", "Hover", "On", "Hover on", "Pressed"};
  for (int s = 0; s < 5; ++s)
    tl->addWidget(stateButton(tools, names[s], s, 0x6593CF));
  auto *menuButton = new TolmToolButton(tools);
  menuButton->setIcon(drawnIcon(0x44A639));
  menuButton->setAutoRaise(true);
  menuButton->setPopupMode(QToolButton::MenuButtonPopup);
  menuButton->setMenu(new QMenu(menuButton));
  menuButton->setAttribute(Qt::WA_UnderMouse, true);
  tl->addWidget(menuButton);
  auto *strip = new WidgetStrip(tools);
  strip->setMargin(2);
  for (int s = 0; s < 5; ++s) {
    QToolButton *b = stateButton(strip, QString(), s, 0xE56A6F);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    strip->addWidget(b);
    if (s == 1)
      strip->addSeparator();
  }
  strip->addSpacing(6);
  auto *slider = new TolmSlider(strip);
  slider->slider()->setRange(0, 10);
  slider->slider()->setValue(4);
  slider->setFixedWidth(120);
  strip->addWidget(slider);
  auto *check = new CheckSlider("Auto-step", strip);
  check->setState(1);
  strip->addWidget(check);
  tl->addWidget(strip);
  grid->addWidget(tools, 1, 0, 1, 2);

  auto *texts = new QGroupBox("Text buttons and badges", &window);
  auto *xl = new QVBoxLayout(texts);
  auto *row = new QHBoxLayout;
  row->addWidget(new TolmToolButton(TolmLinearGradient(13 | 0xF00), TolmLinearGradient(2 | 0xF00), "Debug", texts));
  auto *hot = new TolmToolButton(TolmLinearGradient(13 | 0xF00), TolmLinearGradient(2 | 0xF00), "Release", texts);
  hot->setAttribute(Qt::WA_UnderMouse, true);
  row->addWidget(hot);
  row->addWidget(new TolmToolButton(TolmLinearGradient(8 | 0xF00), TolmLinearGradient(23 | 0xF00), "Flash", texts));
  row->addStretch();
  xl->addLayout(row);
  xl->addWidget(new BadgeRow(texts));
  auto *links = new QHBoxLayout;
  auto *heading = new TolmLabel(" Registers", texts);
  heading->setGradient(TolmLinearGradient(28));
  heading->setFixedWidth(90);
  links->addWidget(heading);
  auto *pairs = new TextIconLabel(texts);
  pairs->setPixmap(0, drawnIcon(0x44A639).pixmap(16, 16));
  pairs->setText(0, "Connected");
  pairs->setText(1, "J-Link");
  pairs->setBold(1, true);
  pairs->setIconSpacing(3);
  links->addWidget(pairs);
  auto *plainLink = new PlainLinkButton(texts, "Open Solution", "");
  plainLink->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  links->addWidget(plainLink);
  auto *hotLink = new LinkButton(texts, "Datasheet", "", 1.0, drawnIcon(0xE56A6F).pixmap(16, 16));
  hotLink->setAttribute(Qt::WA_UnderMouse, true);
  hotLink->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  hotLink->setMinimumWidth(100);
  links->addWidget(hotLink);
  links->addStretch();
  xl->addLayout(links);
  grid->addWidget(texts, 2, 0, 1, 2);

  auto *buttons = new QGroupBox("Push buttons and inputs", &window);
  auto *bl = new QGridLayout(buttons);
  auto *ok = new QPushButton("OK", buttons);
  ok->setDefault(true);
  bl->addWidget(ok, 0, 0);
  bl->addWidget(new QPushButton("Cancel", buttons), 0, 1);
  auto *disabled = new QPushButton("Disabled", buttons);
  disabled->setEnabled(false);
  bl->addWidget(disabled, 0, 2);
  auto *verify = new QCheckBox("Verify after download", buttons);
  verify->setChecked(true);
  bl->addWidget(verify, 1, 0, 1, 2);
  auto *radio = new QRadioButton("Simulator", buttons);
  radio->setChecked(true);
  bl->addWidget(radio, 1, 2);
  auto *edit = new TolmLineEdit(buttons);
  edit->setPlaceholderText("Find");
  edit->setBadge("12", TolmLinearGradient(33 | 0xF00));
  bl->addWidget(edit, 2, 0, 1, 2);
  auto *spin = new QSpinBox(buttons);
  spin->setValue(42);
  bl->addWidget(spin, 2, 2);
  auto *combo = new QComboBox(buttons);
  combo->addItems({"Cortex-M3", "Cortex-M4"});
  combo->setObjectName("<target");
  bl->addWidget(combo, 3, 0, 1, 2);
  auto *plainCombo = new TolmComboBox(buttons, "configuration:gradient");
  plainCombo->addItems({"Debug", "Release"});
  bl->addWidget(plainCombo, 3, 2);
  grid->addWidget(buttons, 3, 0);

  auto *disclosure = new DisclosurePanel(false, "Fin&d options:", &window);
  disclosure->disclosureWidget()->label()->setSecondText("(match case)");
  disclosure->setGradient(TolmLinearGradient(47));
  disclosure->contentLayout()->addWidget(new QCheckBox("Match case", disclosure->contentFrame()));
  disclosure->contentLayout()->addWidget(new QCheckBox("Whole words", disclosure->contentFrame()));
  disclosure->reveal();
  disclosure->disclosureWidget()->setButtonAlwaysVisible(true);
  auto *closed = new DisclosurePanel(false, "Advanced", &window);
  closed->disclosureWidget()->label()->setSecondText("(2 options)");
  closed->disclosureWidget()->setButtonAlwaysVisible(true);
  auto *panels = new QVBoxLayout;
  panels->addWidget(disclosure);
  panels->addWidget(closed);
  grid->addLayout(panels, 6, 0, 1, 2);

  auto *toolBar = new QToolBar(&window);
  toolBar->addAction(drawnIcon(0xE56A6F), "Stop");
  toolBar->addAction(drawnIcon(0x86D27E), "Go");
  toolBar->addSeparator();
  auto *barCombo = new QComboBox(toolBar);
  barCombo->addItems({"THUMB Debug", "THUMB Release"});
  toolBar->addWidget(barCombo);
  grid->addWidget(toolBar, 4, 0, 1, 2);

  auto *lists = new QGroupBox("Header and scroll bars", &window);
  auto *ll = new QVBoxLayout(lists);
  auto *table = new QTableWidget(3, 3, lists);
  table->setHorizontalHeaderLabels({"<Name", "=Value", ">Address"});
  const char *cells[3][3] = {{"r0", "0x00000000", "-"}, {"sp", "0x20001FF0", "-"}, {"pc", "0x08000124", "-"}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      table->setItem(r, c, new QTableWidgetItem(cells[r][c]));
  table->verticalHeader()->hide();
  table->verticalHeader()->setDefaultSectionSize(20);
  table->setColumnWidth(0, 70);
  table->setColumnWidth(1, 110);
  table->horizontalHeader()->setStretchLastSection(true);
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table->setFixedSize(300, table->horizontalHeader()->sizeHint().height() + 3 * 20 + 2 * table->frameWidth() + 2);
  table->horizontalHeader()->setSortIndicatorShown(true);
  ll->addWidget(table);
  auto *scroll = new QScrollBar(Qt::Horizontal, lists);
  scroll->setRange(0, 100);
  scroll->setValue(30);
  scroll->setPageStep(20);
  ll->addWidget(scroll);
  grid->addWidget(lists, 3, 1);

  auto *fills = new QGroupBox("Fills", &window);
  auto *fl = new QVBoxLayout(fills);
  fl->addWidget(new FillStrip(1, 25, fills));
  fl->addWidget(new FillStrip(27, 51, fills));
  fl->addWidget(new GlassBars(fills));
  auto *progressRow = new QHBoxLayout;
  auto *bar = new TolmProgressBar(fills);
  bar->setProgress(35, 100);
  progressRow->addWidget(bar);
  auto *label = new ProgressLabel(fills);
  label->setMinimumSize(300, 16);
  label->setTotalSteps(4);
  label->setProgress(3);
  label->setText("Loading symbols of blinky.elf");
  progressRow->addWidget(label);
  fl->addLayout(progressRow);
  grid->addWidget(fills, 5, 0, 1, 2);

  auto *frames = new QGroupBox("Frames, disabled icons and separators", &window);
  auto *gl = new QHBoxLayout(frames);
  // Radio buttons and a check box on a base-coloured panel.
  auto *basePanel = new QWidget(frames);
  basePanel->setBackgroundRole(QPalette::Base);
  basePanel->setAutoFillBackground(true);
  auto *bpl = new QVBoxLayout(basePanel);
  bpl->setContentsMargins(6, 4, 6, 4);
  auto *flash = new QRadioButton("&Flash", basePanel);
  flash->setChecked(true);
  bpl->addWidget(flash);
  bpl->addWidget(new QRadioButton("RAM", basePanel));
  bpl->addWidget(new QCheckBox("Reset after load", basePanel));
  gl->addWidget(basePanel);
  gl->addWidget(new WidgetSeparator(frames, true));
  // A plain frame with its corner grip, holding a link label and a title.
  auto *frame = new TolmFrame(frames);
  frame->setFrameColor(QColor(0x7F9DB9));
  frame->setFixedSize(170, 64);
  auto *fvl = new QVBoxLayout(frame);
  fvl->setContentsMargins(4, 2, 4, 2);
  auto *outputTitle = new TitleLabel(drawnIcon(0x6593CF).pixmap(16, 16), "Output", frame);
  outputTitle->setIconSpacing(4);
  outputTitle->setLineColor(QColor(0x9AC6FF));
  fvl->addWidget(outputTitle);
  auto *pixmapLink = new PixmapLabel(frame);
  pixmapLink->setPixmap(drawnIcon(0x44A639).pixmap(16, 16));
  pixmapLink->setText("blinky.elf");
  fvl->addWidget(pixmapLink);
  frame->addSizeGrip();
  gl->addWidget(frame);
  gl->addWidget(new WidgetSeparator(frames, true));
  // Disabled buttons: icons made through the factory show flat silhouettes.
  auto *disabledColumn = new QVBoxLayout;
  for (const char *text : {"Download", "Erase"}) {
    auto *b = new TolmToolButton(frames);
    b->setAutoRaise(true);
    b->setIcon(TolmIconFactory::icon(drawnIcon(qstrcmp(text, "Erase") ? 0x44A639 : 0xE56A6F)));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setEnabled(false);
    disabledColumn->addWidget(b);
  }
  gl->addLayout(disabledColumn);
  gl->addWidget(new WidgetSeparator(frames, true));
  auto *clip = new ClipboardToolButton(frames);
  clip->setClipText("int main(void)\n{\n\n  init();\n  loop();\n}");
  clip->setFixedSize(150, 52);
  gl->addWidget(clip);
  // A flow of chips that wraps into rows.
  auto *flowHost = new QWidget(frames);
  flowHost->setFixedWidth(150);
  auto *flow = new FlowLayout(flowHost, 0, 4);
  for (const char *chip : {"ARM", "Thumb-2", "VFP", "DSP", "MPU", "SWD", "ETM"}) {
    auto *c = new TolmLabel(QString::fromLatin1(chip), flowHost);
    c->setGradient(TolmLinearGradient(27));
    c->setFrameStyle(QFrame::Box | QFrame::Plain);
    c->setMargin(2);
    flow->addWidget(c);
  }
  flowHost->setMinimumHeight(flow->heightForWidth(150));
  gl->addWidget(flowHost);
  gl->addStretch();
  grid->addWidget(frames, 7, 0, 1, 2);

  TolmIconFactory factory;
  TolmIconFactory::installDefaultFactory(&factory);
  window.show();
  QApplication::processEvents();
  QImage image = window.grab().toImage();
  TolmIconFactory::installDefaultFactory(nullptr);

  // The popup menu beside it, with its highlighted item.
  TolmPopupMenu menu;
  menu.setTitle("Solution");
  menu.addAction(drawnIcon(0x6593CF), "Open Solution...\tCtrl+Shift+O");
  QAction *active = menu.addAction("Target: Cortex-M3");
  menu.setItemToolTip(active, "The processor the project is built for");
  auto *checked = menu.addAction("Show Line Numbers");
  checked->setCheckable(true);
  checked->setChecked(true);
  menu.addSeparator();
  menu.setTitle("Build");
  menu.addAction(QString("Build Project") + QChar(0x21E5) + "F7");
  menu.addAction(QString("Changes") + QChar(0x21E5) + "+++");
  menu.addSeparator();
  auto *off = menu.addAction("Disabled Item");
  off->setEnabled(false);
  menu.addMenu("Recent Projects")->addAction("blinky");
  menu.popup(QPoint(0, 0));
  menu.setActiveAction(active);
  QApplication::processEvents();
  const QImage menuImage = menu.grab().toImage();
  menu.hide();

  QImage combined(image.width() + menuImage.width() + 12, qMax(image.height(), menuImage.height() + 12),
                  QImage::Format_RGB32);
  combined.fill(window.palette().color(QPalette::Window));
  QPainter p(&combined);
  p.drawImage(0, 0, image);
  p.drawImage(image.width() + 6, 6, menuImage);
  p.end();
  return combined;
}

}  // namespace

TEST(Gallery, EveryControlInEveryStyle) {
  testApplication();
  const QString before = QApplication::style()->name();
  const struct {
    int skin;
    const char *file;
  } styles[] = {{0, "office-xp"}, {1, "office-2007"}, {2, "mac"}};
  for (const auto &s : styles) {
    SCOPED_TRACE(s.file);
    ASSERT_TRUE(applySkin(s.skin, {"gallery"}));
    const QImage image = buildGallery(QString::fromLatin1(s.file));
    ASSERT_FALSE(image.isNull());
    const QString path = screensDirectory() + "/" + s.file + ".png";
    ASSERT_TRUE(image.save(path)) << path;
    EXPECT_TRUE(QFile::exists(path));
  }
  QApplication::setStyle(before);
}
