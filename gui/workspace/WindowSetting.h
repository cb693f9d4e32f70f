#pragma once

class EnvironmentPropertyValue;
class PropertyClass;
class QObject;

// The environment setting a window makes for itself (the news grouping, the
// delete confirmations): registered once with the process's settings and
// living as long as they do, so that the options pages never point at a
// closed window's value.  The definition is owned from here on; when the key
// is already registered the existing value is returned and the definition
// deleted.  Without a settings object the value belongs to the owner.
EnvironmentPropertyValue *windowSetting(PropertyClass *definition, QObject *owner);
