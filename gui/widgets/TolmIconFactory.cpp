#include "TolmIconFactory.h"

#include "TolmFrame.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>

namespace {
TolmIconFactory *installed = nullptr;
// Stops the factory from asking itself while it builds a pixmap (the icon
// it reads may be one of its own).
bool generating = false;

class FactoryIconEngine : public QIconEngine {
public:
  explicit FactoryIconEngine(const QIcon &source) : source_(source) {}

  QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
    if (TolmIconFactory *factory = TolmIconFactory::defaultFactory()) {
      const QPixmap made = factory->createPixmap(source_, size, mode, state);
      if (!made.isNull())
        return made;
    }
    return source_.pixmap(size, mode, state);
  }
  void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override {
    const QPixmap pm = pixmap(rect.size(), mode, state);
    painter->drawPixmap(rect.topLeft() + QPoint((rect.width() - pm.width()) / 2, (rect.height() - pm.height()) / 2),
                        pm);
  }
  QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
    return source_.actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return source_.availableSizes(mode, state);
  }
  bool isNull() override { return source_.isNull(); }
  QString key() const override { return QStringLiteral("TolmIconFactory"); }
  QIconEngine *clone() const override { return new FactoryIconEngine(source_); }

private:
  QIcon source_;
};
}  // namespace

TolmIconFactory::TolmIconFactory() = default;

TolmIconFactory::~TolmIconFactory() {
  if (installed == this)
    installed = nullptr;
}

QPixmap TolmIconFactory::createPixmap(const QIcon &icon, const QSize &size, QIcon::Mode mode, QIcon::State state) {
  if (mode != QIcon::Disabled || state != QIcon::Off || generating)
    return QPixmap();
  generating = true;
  const QPixmap normal = icon.pixmap(size, QIcon::Normal, QIcon::Off);
  generating = false;
  if (normal.isNull())
    return QPixmap();
  return disabledIconPixmap(normal, QApplication::palette().color(QPalette::Active, QPalette::Dark));
}

void TolmIconFactory::installDefaultFactory(TolmIconFactory *factory) { installed = factory; }

TolmIconFactory *TolmIconFactory::defaultFactory() { return installed; }

QIcon TolmIconFactory::icon(const QIcon &source) {
  if (source.isNull())
    return source;
  return QIcon(new FactoryIconEngine(source));
}
