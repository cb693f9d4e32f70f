#pragma once

#include "TolmDockWindow.h"

class HelpView;

// The help browser dock window ("Browser"): the IDE's help page view.
class HelpBrowser : public TolmDockWindow
{
  Q_OBJECT

public:
  explicit HelpBrowser(QWidget *parent);
  HelpView *helpView() const { return view_; }
  QString defaultDockSite(const QString &perspective) const override;

private:
  HelpView *view_;
};
