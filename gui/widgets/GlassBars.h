#pragma once
// Glass progress and usage bars, drawn from the glass fills whatever the
// widget style; the framed progress bar of dialogs and the small bar with a
// text beside it.

#include <QColor>
#include <QFrame>
#include <QList>
#include <QWidget>

class QPainter;

struct BarSegment {
  unsigned start = 0;
  unsigned length = 0;
  QColor colour;
};

// Green, red or blue glass for exactly Qt::green, Qt::red, Qt::blue; grey otherwise.
void paintGlassSegment(QPainter &painter, const QRect &rect, const QColor &colour);
// The #A3A3A3 outline without its corner pixels.
void paintBarFrame(QPainter &painter, int x, int y, int w, int h);
void paintProgressBar(QPainter &painter, int x, int y, int w, int h, int total, int value);
void paintSegmentedBar(QPainter &painter, int x, int y, int w, int h, unsigned total,
                       const QList<BarSegment> &segments);

class TolmProgressBar : public QFrame {
  Q_OBJECT
public:
  explicit TolmProgressBar(QWidget *parent = nullptr, const QString &name = QString());
  int totalSteps() const { return totalSteps_; }
  int progress() const { return progress_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

public slots:
  virtual void setTotalSteps(int total);
  virtual void setProgress(int value);
  void setProgress(int value, int total);
  void reset();

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  int totalSteps_ = 100;
  int progress_ = -1;
};

class ProgressLabel : public QWidget {
  Q_OBJECT
public:
  explicit ProgressLabel(QWidget *parent = nullptr, const QString &name = QString());
  int progress() const { return progress_; }
  int totalSteps() const { return totalSteps_; }
  int filledWidth() const { return filledWidth_; }
  int remainingWidth() const { return remainingWidth_; }
  QString text() const { return text_; }
  void setMaxBarWidth(int width);
  int maxBarWidth() const { return maxBarWidth_; }
  // Saves the state before a nested operation; popState brings it back
  // (false when nothing was saved).
  void pushState();
  bool popState();

public slots:
  void setTotalSteps(int total);
  void setProgress(int value);
  void setText(const QString &text);
  void incrementProgress() { incrementProgress(1); }
  void incrementProgress(int step) { setProgress(progress_ + step); }

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  int barWidth() const;
  bool updateBarWidths();

  int progress_ = 0;
  int totalSteps_ = 1;
  int filledWidth_ = 0;
  int remainingWidth_ = 0;
  QString text_;
  struct State {
    int progress, totalSteps, filledWidth, remainingWidth;
    QString text;
  };
  QList<State> savedStates_;
  int maxBarWidth_ = 150;
};
