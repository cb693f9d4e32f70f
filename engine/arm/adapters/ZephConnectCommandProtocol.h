// The ZephConnect command protocol: every engine operation the adapter
// performs itself is one request of an opcode byte and fixed little-endian
// fields, most with a fixed-size reply.  The table set-up installs the
// commands over the engine's defaults; the firmware version decides which
// commands may be used.  One set-up function per model creates the link.
#ifndef MORVALEN_ZEPHCONNECTCOMMANDPROTOCOL_H
#define MORVALEN_ZEPHCONNECTCOMMANDPROTOCOL_H

#include <QString>
#include <cstdint>

#include "ARMDState.h"

struct UsbDeviceInfo;

// Opcodes that the table does not name by operation.
enum ZephConnectOpcode : uint8_t {
  ZC_Open = 0x10, ZC_Close = 0x11, ZC_SetTDI = 0x13, ZC_SetTMS = 0x14, ZC_SetTCK = 0x15, ZC_ClockTCK = 0x16,
  ZC_CycleTCK = 0x17, ZC_GetTDO = 0x18, ZC_GetRTCK = 0x19, ZC_SetNSRST = 0x1A, ZC_ScanIR = 0x1C,
  ZC_OldScan = 0x40, ZC_Status = 'A', ZC_WritePort = 'B', ZC_ReadPort = 'C', ZC_MemWriteBytes = 'E',
  ZC_MemReadBytes = 'F', ZC_MemWriteHalfwords = 'G', ZC_MemReadHalfwords = 'H', ZC_MemWriteWords = 'I',
  ZC_MemReadWords = 'J', ZC_CMReadRegisters = 'K', ZC_CMWriteRegisters = 'L', ZC_ModeSupported = 'M',
  ZC_Configure = 'P', ZC_ShiftQ = 'Q', ZC_RunTestIdle = 'R', ZC_SessionBegin = 'S', ZC_SessionEnd = 'T',
  ZC_SetSpeed = 'U', ZC_ShiftX = 'X', ZC_Voltage = 'Y', ZC_SelectProtocol = 'Z', ZC_ResetDP = '[',
  ZC_SelectPort = '\\', ZC_MemVerifyWords = ']', ZC_SetNTRST = '^', ZC_CMReadRegister = '_',
  ZC_CMWriteRegister = '`', ZC_ReadPortBlock = 'a', ZC_WritePortBlock = 'b', ZC_Capabilities = 'i',
  ZC_GetNSRST = 'j', ZC_GetNTRST = 'k', ZC_SelectAP = 'l', ZC_MemReadWordsNoIncrement = 'm',
  // ARM7/ARM9
  ZC_SelectScanChain = 0x1D, ZC_ScanChain1 = 0x1F, ZC_WriteDataBus = ' ', ZC_ReadDataBus = '!',
  ZC_RestartCore = '"', ZC_WriteICE = '#', ZC_ReadICE = '$', ZC_WriteCoreRegister = '%',
  ZC_ReadCoreRegister = '&', ZC_WriteCoreRegisters = '\'', ZC_ReadCoreRegisters = '(', ZC_SaveContext = ')', ZC_RestoreContext = '*', ZC_WriteBytes = '+',
  ZC_ReadBytes = ',', ZC_WriteHalfwords = '-', ZC_ReadHalfwords = '.', ZC_WriteWords = '/', ZC_ReadWords = '0',
  ZC_WriteBlock = '1', ZC_ReadBlock = '2', ZC_VerifyBlock = '3', ZC_DCCWrite = '4', ZC_DCCWriteFast = '5',
  ZC_DCCRead = '6', ZC_WriteScanChainWords = 'N', ZC_ReadScanChainWords = 'O', ZC_WriteDataBusThumb = 'V',
  ZC_ReadDataBusThumb = 'W',
  // XScale
  ZC_ScanIRLong = '8', ZC_XScaleDCSR = '9', ZC_XScaleLoadICache = ':', ZC_XScaleInvalidateICache = ';',
  ZC_XScaleReadTX = '<', ZC_XScaleWriteRX = '=', ZC_XScaleWriteRXFast = '>',
  // SWO capture
  ZC_SWOStart = 'c', ZC_SWOStop = 'd', ZC_SWOCommandE = 'e', ZC_SWOCommandF = 'f', ZC_SWOAvailable = 'g',
  ZC_SWORead = 'h',
  // Cortex-A/R, then ARM11 (each memory group: write and read of bytes,
  // halfwords, words)
  ZC_ARReadRegister = 'n', ZC_ARWriteRegister = 'o', ZC_ARReadRegisters = 'p', ZC_ARWriteBytes = 'q',
  ZC_ARReadBytes = 'r', ZC_ARWriteHalfwords = 's', ZC_ARReadHalfwords = 't', ZC_ARWriteWords = 'u',
  ZC_ARReadWords = 'v', ZC_ARM11Execute = 'w', ZC_ARM11ReadRegister = 'x', ZC_ARM11WriteRegister = 'y',
  ZC_ARM11ReadRegisters = 'z', ZC_ARM11WriteBytes = '{', ZC_ARM11ReadBytes = '|', ZC_ARM11WriteHalfwords = '}',
  ZC_ARM11ReadHalfwords = '~', ZC_ARM11WriteWords = 0x7F, ZC_ARM11ReadWords = 0x80
};

// Capability bits of the 'i' answer.
enum : uint32_t {
  ZC_CapCortexAR = 0x10, ZC_CapARM11 = 0x20, ZC_CapPinReadBack = 0x20000000u, ZC_CapVoltage = 0x40000000u,
  ZC_CapSWO = 0x80000000u
};

// The link functions: short transfers throw the link-failure messages.
void ARMD_linkWrite(ARMDState *s, const void *bytes, int n);
void ARMD_linkRead(ARMDState *s, void *bytes, int n);

// Firmware above major.N under the version rule: major > 2, or major 2 and
// minor above N.  Versions compare as numbers, so 3.0 is above 2.15.
bool zephConnectFirmwareAbove(int major, int minor, int n);

// The table over the engine's defaults; clears the version and capability
// caches.
void ARMD_initCommandProtocolOperations(ARMDState *s);

// The models.  Each installs the table, its own speed rule and its link
// (taking ownership); on a failure while making the link, `link` is null
// and the HException passes on.
enum class ZephConnectModel { Classic, Lite, Current, Pro, Network };
void ARMD_initZephConnectOnLink(ARMDState *s, ZephConnectModel model, HDataLink *link);
void ARMD_initZephConnectClassic(ARMDState *s, const UsbDeviceInfo &device);
void ARMD_initZephConnectLite(ARMDState *s, const UsbDeviceInfo &device);
void ARMD_initZephConnectCurrent(ARMDState *s, const UsbDeviceInfo &device); // product ids 6 and 7
void ARMD_initZephConnectPro(ARMDState *s, const UsbDeviceInfo &device);
void ARMD_initNetworkZephConnect(ARMDState *s, const QString &host, int port);

// The JTAG clock divider of each speed rule for a frequency (1 to 255).
int zephConnectClassicDivider(uint32_t frequencyHz);
int zephConnectCurrentDivider(uint32_t frequencyHz);
int zephConnectProDivider(uint32_t frequencyHz);

// The cached firmware version (valid after ARMD_getVersion).
void zephConnectCachedVersion(int *major, int *minor, bool *valid);

#endif
