// The peer of the IDE's start-up: an empty main window, shown, then the
// program ends.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char **argv)
{
  QApplication application(argc, argv);
  QMainWindow window;
  window.resize(1280, 800);
  window.show();
  QTimer::singleShot(0, &application, &QApplication::quit);
  return application.exec();
}
