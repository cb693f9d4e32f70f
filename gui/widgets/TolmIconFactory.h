#pragma once
// The application's icon factory: it makes the disabled look of every icon
// as a flat one-colour silhouette, whatever widget style is in force.
//
// Qt asks the factory through the icons that `TolmIconFactory::icon` makes;
// a request the factory does not answer goes to the icon itself.

#include <QIcon>
#include <QPixmap>
#include <QSize>

class TolmIconFactory {
public:
  TolmIconFactory();
  virtual ~TolmIconFactory();

  // The disabled, off pixmap of the icon in the given size: the icon's
  // normal, off pixmap with its opaque pixels that are neither white nor
  // silver in the application palette's dark colour, all others
  // transparent.  A null pixmap for every other mode or state, when the
  // icon has no normal pixmap, and while a pixmap is being built.
  virtual QPixmap createPixmap(const QIcon &icon, const QSize &size, QIcon::Mode mode, QIcon::State state);

  // The factory that icons made with `icon` consult; null: none (the
  // default).  The application installs one at start-up; not owned.
  static void installDefaultFactory(TolmIconFactory *factory);
  static TolmIconFactory *defaultFactory();

  // An icon with the pixmaps of the source whose pixmaps are asked of the
  // default factory first.
  static QIcon icon(const QIcon &source);
};
