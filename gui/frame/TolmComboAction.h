#pragma once
// An action shown as a combo box in widget strips and tool bars.  Every
// combo box made for it shows the same items: a hidden template holds them,
// and each new combo box starts as a copy of it.

#include "TolmAction.h"

class TolmComboBox;

class TolmComboAction : public TolmAction
{
  Q_OBJECT
public:
  TolmComboAction(const QString &text, const QString &menuText, const QKeySequence &accel, QObject *parent,
                  const QString &name);
  TolmComboAction(const QString &text, const QIcon &icon, const QString &menuText, const QKeySequence &accel,
                  QObject *parent, const QString &name);
  TolmComboAction(const QIcon &icon, QObject *parent, const QString &name);
  TolmComboAction(QObject *parent, const QString &name);
  ~TolmComboAction() override;

  void setToolTip(const QString &tip);
  bool addTo(QWidget *container) override;
  virtual void clear();
  virtual void insertItem(const QString &text);
  virtual void setCurrentItem(int index);

  int count() const;
  void setDescription(const QString &text);
  void setVisible(bool visible);
  void setStretch(int stretch) { stretch_ = stretch; }
  void setMinimumWidth(int width) { minimumWidth_ = width; }
  TolmComboBox *createComboBox(QWidget *container, const QString &name);
  // Every combo box, the template first.
  const QList<TolmComboBox *> &comboBoxes() const { return combos_; }
  TolmComboBox *templateComboBox() const { return template_; }

signals:
  void activated(int index);

public slots:
  void comboDestroyed(QObject *combo);

private:
  void makeTemplate();

  QList<TolmComboBox *> combos_; // a destroyed box leaves through comboDestroyed
  TolmComboBox *template_ = nullptr;
  int stretch_ = 100;
  int minimumWidth_ = 220;
};
