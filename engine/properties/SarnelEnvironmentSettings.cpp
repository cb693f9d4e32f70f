#include "SarnelEnvironmentSettings.h"

#include "EnvironmentPropertyValue.h"
#include "ProductIdentity.h"
#include "PropertyClass.h"

SarnelEnvironmentSettings::SarnelEnvironmentSettings(SaveScheduler *scheduler) : EnvironmentSettings(scheduler) {}

SarnelEnvironmentSettings::~SarnelEnvironmentSettings() = default;

void SarnelEnvironmentSettings::defineSettings()
{
  EnvironmentSettings::defineSettings();
  const int scope = EnvironmentPropertyValue::VersionScope;
  const QString internal = QStringLiteral("(Internal)");
  targets_ = defineOption(
    new PropertyClass(QStringLiteral("Target/Targets"), PropertyClass::String, internal, internal, internal, internal),
    scope);
  initialisedTargets_ =
    defineOption(new PropertyClass(QStringLiteral("Target/Initialised Targets"), PropertyClass::StringList, internal,
                                   internal, internal, internal),
                 scope);

  const QString page = QStringLiteral("Debugging");
  const QString group = QStringLiteral("Target Options");
  auto boolean = [&](const char *key, const char *shortText, const QString &longText, bool on) {
    EnvironmentPropertyValue *value = defineOption(
      new PropertyClass(QString::fromLatin1(key), page, group, QString::fromLatin1(shortText), longText, on), scope);
    addPropertyValue(page, value);
    return value;
  };
  autoConnect_ = boolean("Target/Auto Connect", "Automatically Connect When Starting Debug",
                         QStringLiteral("Enable automatic connection to last connected target when debug start pressed."),
                         true);
  autoDisconnect_ = boolean("Target/Auto Disconnect", "Automatically Disconnect When Stopping Debug",
                            QStringLiteral("Enable automatic disconnection on debug stop."), false);
  identify_ = boolean("Target/Identify", "Identify Target On Connect",
                      QStringLiteral("Note that turning this off may make a malfunctioning target connection appear "
                                     "as if it is working."),
                      true);
  loadVerification_ =
    boolean("Target/Enable Load Verification", "Verify Program After Download",
            QStringLiteral("Verify that a program has been successfully downloaded after download."), true);
  processorCheck_ = boolean("Target/Enable Processor Check", "Check Project And Target Processor Compatibility",
                            QStringLiteral("Verify that the project-defined processor is compatible with the "
                                           "connected target processor."),
                            true);
  differentialDownload_ =
    boolean("Target/Enable Differential Download", "Enable Differential Download",
            QStringLiteral("Verify the contents of memory prior to download and only download the code and data "
                           "that is different."),
            true);
  backgroundTargetScan_ = boolean(
    "Environment/Targets Window/Background Target Scan", "Background Scan for Debug Pod Presence",
    QStringLiteral("Scan USB devices to detect if debug pods are plugged in which may affect ") +
      QString::fromUtf8(tolmNameShort()) + QStringLiteral(" response."),
    false);
  // The locals window lists the selected frame's core registers after its
  // locals when this is set.
  addPropertyValue(page, defineOption(new PropertyClass(QStringLiteral("Environment/Debugger/Locals Display Registers"),
                                                        page, QStringLiteral("Display Options"),
                                                        QStringLiteral("Show Registers In Locals Window"),
                                                        QStringLiteral("Show the core registers of the selected call "
                                                                       "frame in the locals window."),
                                                        false),
                                      scope));
}
