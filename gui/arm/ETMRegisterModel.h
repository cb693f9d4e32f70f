#pragma once
// What the ETM registers window shows of a core's trace and debug hardware:
// register groups, registers and bit fields, built from what the debug
// interface reports (its kind, the ETM and its configuration registers, the
// trace buffer, the CoreSight funnel, TPIU and ITM, and the few words read
// at build time: DWT_CTRL, FP_CTRL, DBGDIDR).

#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>

struct ETMField
{
  QString name;
  int low = 0;
  int width = 1;
  int extensionLow = 0;
  int extensionWidth = 0;
  QList<QPair<QString, int>> values;

  // The field's value in a register value.
  uint32_t valueIn(uint32_t word) const;
  // The value's name, empty when it has none.
  QString valueName(uint32_t value) const;
};

// Component kinds: where a register is read and written.
enum ETMComponent
{
  CoreDebugComponent = 0,
  ETMUnitComponent = 1,
  TraceBufferComponent = 2,
  ITMComponent = 3,
  FunnelComponent = 4,
  TPIUComponent = 5
};

struct ETMRegister
{
  int component = ETMUnitComponent;
  uint32_t index = 0; // a word index in the component, or an address (ARMv7-M core debug)
  QString name;
  int access = 0; // 0 Read/Write, 1 ReadOnly, 3 None (write-only registers are shown Read/Write)
  QList<ETMField> fields;
};

struct ETMGroup
{
  QString name;
  QList<ETMRegister> registers;
};

// The ETM's configuration as identification found it, with the accessors
// the window and the trace decoding use.
struct ETMConfiguration
{
  enum Version
  {
    V1_0 = 0, V1_1, V1_2, V1_3, V2_0, V2_1, V3_0, V3_1, V3_2, V3_3, V3_4, V3_5
  };
  int version = V1_0;
  uint32_t ccr = 0;  // ETMCCR
  uint32_t ccer = 0; // ETMCCER (0 without ETM ID)
  uint32_t scr = 0;  // ETMSCR
  uint32_t idr = 0;  // ETMIDR (0 without ETM ID)
  bool dataTracing = false;
  bool synchronisationFixed = false;

  // The ETMCCER and ETMIDR copies count only with ETMCCR bit 31 set.
  uint32_t ccerValue() const { return ccr >> 31 ? ccer : 0; }
  uint32_t idrValue() const { return ccr >> 31 ? idr : 0; }
  int addressComparatorPairs() const;
  int dataComparators() const;
  int memoryMapDecoders() const;
  int counters() const;
  bool hasSequencer() const;
  int externalInputs() const;
  int externalOutputs() const;
  bool hasFifoFull() const;
  int contextIdComparators() const;
  int instrumentationResources() const;
  int embeddedIceInputs() const;
  int extendedExternalInputSelectors() const;
  bool halfRateClockingSupported() const;
  bool hasEmbeddedIceBehaviourControl() const;
  bool hasVirtualizationExtensions() const;
  bool hasReducedFunctionCounter() const;
  bool timestampEncoding() const;
  bool timestampSize() const;
  bool alternativeBranchEncoding() const;
};

struct ETMTargetDescription
{
  enum DebugKind { NoDebug, EmbeddedICE, ARMv7M, ARMv7AR, ARMv6 };
  DebugKind debug = NoDebug;
  bool coreSight = false;
  bool hasETM = false;
  ETMConfiguration etm;
  bool hasTraceBuffer = false;
  bool extendedTraceBuffer = false;
  bool hasFunnel = false;
  bool hasTPIU = false;
  bool hasITM = false;
  bool extendedITM = false;
  uint32_t dwtCtrl = 0; // read at build time (ARMv7-M)
  uint32_t fpCtrl = 0;  // read at build time (ARMv7-M)
  uint32_t dbgdidr = 0; // read at build time (ARMv7-A/R, ARMv6)
};

class ETMRegisterModel
{
public:
  // The groups in display order; resources receives the ETM's event
  // resource list (name, code) when asked.
  static QList<ETMGroup> build(const ETMTargetDescription &target, QList<QPair<QString, int>> *resources = nullptr);
  // The text of a register access code.
  static QString accessText(int access);
};
