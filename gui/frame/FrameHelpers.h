#pragma once
// Small pieces of the frame: the keyboard-macro recorder's state, short
// captions for window buttons and inserting texts into combo boxes.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QComboBox;
class QPixmap;
class QWidget;

class MacroRecorder
{
public:
  enum State { Idle = 0, Recording = 1, Paused = 2 };
  typedef QList<QPair<int, QString>> Macro;

  static State state();
  // The recorded editor commands (identifier and text); shared.
  static Macro macro();
  static void record(int command, const QString &text);
  static void start();
  static void pause();
  static void resume();
  static void stop();
  static void cancel();
};

// The caption; one over 30 characters is cut to 27 and "...".
QString shortCaption(const QWidget *widget);
QString shortCaption(const QString &caption);
// Inserts the texts with the pixmap from the index on; a negative index
// appends them.
void insertComboItems(QComboBox *combo, const QPixmap &pixmap, const QStringList &texts, int index);
