#pragma once
// A splitter that keeps its sizes per perspective in the environment
// settings ("Environment/<host>/Splitters/<splitter>/<perspective>"); the
// host is the nearest dialog or head-up window above it, else the top
// widget.  Without stored sizes it takes its default proportions.  When
// none of its widgets is visible it hides itself and says so.

#include <QList>
#include <QMap>
#include <QSplitter>

class EnvironmentPropertyValue;
class PropertyClass;

class TolmSplitter : public QSplitter
{
  Q_OBJECT
public:
  TolmSplitter(const QList<float> &defaultProportions, Qt::Orientation orientation, QWidget *parent,
               const QString &name);
  TolmSplitter(const QList<float> &defaultProportions, QWidget *parent, const QString &name);
  ~TolmSplitter() override;

  EnvironmentPropertyValue *sizesSetting(const QString &perspective);
  void saveSizes(const QString &perspective);
  void restoreSizes(const QString &perspective);
  const QList<float> &defaultProportions() const { return defaultProportions_; }
  // Proportions of their own for one perspective, whose windows want the
  // room shared differently (a perspective without them takes the others).
  void setDefaultProportions(const QString &perspective, const QList<float> &proportions);
  // The sizes of the perspective's default proportions at the splitter's
  // present extent.
  QList<int> defaultSizes(const QString &perspective = QString()) const;

signals:
  void allWidgetsHidden();

protected:
  bool event(QEvent *event) override;

private:
  QMap<QString, EnvironmentPropertyValue *> sizesSettings_;
  QList<PropertyClass *> classes_;
  QList<float> defaultProportions_;
  QMap<QString, QList<float>> perspectiveProportions_;
};
