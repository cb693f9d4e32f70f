#include "GCCSarnelWindow.h"

#include "GCCProjectSystem.h"
#include "GDBSarnelDebugger.h"
#include "HostPlatform.h"
#include "ProjectWindow.h"
#include "SystemMacros.h"

GCCSarnelWindow::GCCSarnelWindow(GUIBuilder *builder, const QString &templatesFile, QWidget *parent)
  : TolmWindow(builder, templatesFile, parent),
    // The program's project system: the host's GCC, its tools found on the
    // path.  The Project Explorer takes it over when it is made.
    projects_(new GCCProjectSystem(templatesFile, QString(), {QString()}, QString(), QStringLiteral("$(GCCDIR)"), true,
                                   false)),
    debugger_(std::make_unique<GDBSarnelDebugger>(this))
{
  defineTolmMacros(installDirectory());
}

GCCSarnelWindow::~GCCSarnelWindow() = default;

SymbolicDebuggerInterface *GCCSarnelWindow::currentDebugger() const { return debugger_.get(); }

ProjectWindow *GCCSarnelWindow::createProjectExplorer() { return new ProjectWindow(this); }
