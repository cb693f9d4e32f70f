#pragma once
// The clipboard ring: the recent texts cut or copied in the editors, oldest
// first, with one current item.  The ring is kept in the settings
// ("Environment/Clipboard Ring/Contents") only while "Preserve Contents
// Between Runs" is on; with it off the texts stay in memory and the setting
// is kept empty, so that cut and copied texts never reach the settings file.

#include <QObject>
#include <QStringList>

class EnvironmentSettings;

class ClipboardRing : public QObject {
  Q_OBJECT
public:
  explicit ClipboardRing(EnvironmentSettings *settings = nullptr, QObject *parent = nullptr);

  // Reads the saved ring when saving is on, else empties the setting.
  void restore();
  const QStringList &items() const { return items_; }
  int count() const { return int(items_.size()); }
  int currentIndex() const { return current_; }
  QString currentItemText() const;
  // All texts joined without separator, oldest first.
  QString ringText() const { return items_.join(QString()); }
  void selectPreviousItem();
  void setCurrentIndex(int index);
  int maxEntries() const;
  bool saving() const;

public slots:
  void addClipboardItem(const QString &text);
  void removeItem(int index);
  void clearRing();

signals:
  void changed();

private:
  void store();
  EnvironmentSettings *settings_;
  QStringList items_;
  int current_ = -1;
};
