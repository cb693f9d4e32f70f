// The system registers of a Cortex-M core that a device's SVD file usually
// leaves out, added as register groups.
#include "SVDFile.h"

#include <initializer_list>

namespace {

// Zero-padded to eight upper-case digits, so that 0xE000E100u + 4 becomes "0xE000E104". The
// element builders take their numbers as text, so each computed address in this file passes
// through here.
QString hex8(uint32_t value)
{
  return QString::asprintf("0x%08X", value);
}

// One bit field of a generated register.
struct Field
{
  // The name and description go through QLatin1String, so they must be non-null Latin-1 text. They
  // are only borrowed, and string literals meet that without any copy.
  const char *name;
  // Number of the field's lowest bit, counted from bit 0 of its own register; with a size of 9, a
  // start of 12 covers bits 12 to 20.
  int start;
  int size;
  const char *description;
};

// Appends the fields in list order behind those the register already has. Callers rely on this to
// build one register in several calls, with fields that only some cores have placed between the
// common ones. The register must not be null, because addBitField would then attach the fields to
// the document element.
void addFields(SVDFile &svd, MemoryMapElement *reg, std::initializer_list<Field> fields)
{
  for (const Field &f : fields)
    svd.addBitField(reg, QString::number(f.start), QString::number(f.size), QLatin1String(f.name),
                    QLatin1String(f.description));
}

// Returns the new register so that the call can be nested directly in addFields, or kept when
// fields follow in several steps. The start is the absolute address, also where the group has a
// start of its own. An empty size or access leaves that attribute out of the element; a given size
// is in bytes, as the "1" and "2" of the fault status registers show.
MemoryMapElement *coreRegister(SVDFile &svd, MemoryMapElement *group, uint32_t start, const char *name,
                               const char *description, const char *size = "", const char *access = "")
{
  return svd.addRegister(group, hex8(start), QLatin1String(size), QLatin1String(access), QLatin1String(name),
                         QLatin1String(description));
}

} // namespace

// Builds the group from interruptNames and highestInterrupt as they stand at the time of the call,
// so the table must be filled first; allocateInterrupts sets highestInterrupt back to 0. The
// priority bits must be 1 to 8, because a priority field has to stay within its own byte.
void SVDFile::addNvic(int priorityBits, int first, bool descriptions)
{
  SVDFile &svd = *this;
  // Without descriptions this gives a null string, and the builders then write no description
  // attribute.
  auto text = [descriptions](const QString &s) { return descriptions ? s : QString(); };
  MemoryMapElement *group =
    svd.addRegisterGroup(nullptr, "0xE000E100", QString(), "NVIC", text("Nested Vectored Interrupt Controller"));
  // Converts the highest table slot to an interrupt number: with first 16 and highest slot 53 it
  // is 37. The lower limit of 0 means that register 0 of each kind is created even when no
  // interrupt is known.
  const int highest = svd.highestInterrupt > first ? svd.highestInterrupt - first : 0;
  // Maps interrupt i back to slot i + first. The range check covers a negative first as well as a
  // table shorter than highestInterrupt suggests; both give an empty name, which the loops below
  // treat as an interrupt without a field.
  auto interruptName = [&svd, first](int i) {
    const int slot = i + first;
    return slot >= 0 && slot < svd.interruptCount() ? svd.interruptNames[size_t(slot)] : QString();
  };
  // One row for each bank of one-bit-per-interrupt registers. The offset counts from 0xE000E100,
  // and %1 in the field text is replaced by the interrupt number.
  struct Kind
  {
    const char *name;
    uint32_t offset;
    const char *description;
    const char *field;
  } kinds[] = {
    {"ISER", 0x000, "Interrupt Set-Enable Register", "Enables or shows the enable state of interrupt %1"},
    {"ICER", 0x080, "Interrupt Clear-Enable Register", "Disables interrupt %1"},
    {"ISPR", 0x100, "Interrupt Set-Pending Register", "Makes interrupt %1 pending"},
    {"ICPR", 0x180, "Interrupt Clear-Pending Register", "Clears the pending state of interrupt %1"},
    {"IABR", 0x200, "Interrupt Active Bit Register", "Interrupt %1 is active"},
  };
  for (const Kind &kind : kinds) {
    // Set again in the first pass of the inner loop, since 0 is a multiple of 32, so no field is
    // ever added to a null register or to one of the previous kind.
    MemoryMapElement *reg = nullptr;
    for (int i = 0; i <= highest; ++i) {
      // A new register starts at each multiple of 32. There i / 8 is the byte offset and i / 32
      // the register number: interrupt 32 opens NVIC_ISER1 at 0xE000E104.
      if (i % 32 == 0)
        reg = svd.addRegister(group, hex8(0xE000E100u + kind.offset + uint32_t(i / 8)), QString(),
                              std::strcmp(kind.name, "IABR") == 0 ? "ReadOnly" : "",
                              QStringLiteral("NVIC_%1%2").arg(QLatin1String(kind.name)).arg(i / 32),
                              text(QStringLiteral("%1 %2").arg(QLatin1String(kind.description)).arg(i / 32)));
      const QString name = interruptName(i);
      // An unnamed interrupt leaves a gap in the bits, but its register exists all the same, so
      // later registers keep their numbers and addresses. Interrupt 37 becomes bit 5 of register
      // 1.
      if (!name.isEmpty())
        svd.addBitField(reg, QString::number(i % 32), "1", name,
                        text(QString::fromLatin1(kind.field).arg(i)));
    }
  }
  // Priorities need a loop of their own because they take a byte per interrupt, not a bit.
  MemoryMapElement *reg = nullptr;
  for (int i = 0; i <= highest; ++i) {
    // The interrupt number is itself the byte offset here, so interrupt 36 opens NVIC_IPR9 at
    // 0xE000E424.
    if (i % 4 == 0)
      reg = svd.addRegister(group, hex8(0xE000E400u + uint32_t(i)), QString(), QString(),
                            QStringLiteral("NVIC_IPR%1").arg(i / 4),
                            text(QStringLiteral("Interrupt Priority Register %1").arg(i / 4)));
    const QString name = interruptName(i);
    // The implemented bits are the upper ones of the interrupt's byte. Interrupt 37 with 4
    // priority bits is in byte 1, so its field starts at 8 * 1 + 8 - 4 = 12 and covers bits 12 to
    // 15.
    if (!name.isEmpty())
      svd.addBitField(reg, QString::number(8 * (i % 4) + 8 - priorityBits), QString::number(priorityBits), name,
                      text(QStringLiteral("Priority of interrupt %1").arg(i)));
  }
}

// Takes no core kind because the same four registers and fields are added for every core. Unlike
// addNvic, it has no switch for the descriptions.
void SVDFile::addSysTick()
{
  SVDFile &svd = *this;
  MemoryMapElement *group = svd.addRegisterGroup(nullptr, "0xE000E010", QString(), "SysTick", "24-bit System Timer");
  addFields(svd, coreRegister(svd, group, 0xE000E010, "SYST_CSR", "SysTick Control and Status Register"),
            {{"COUNTFLAG", 16, 1, "The timer counted to 0 since this register was last read"},
             {"CLKSOURCE", 2, 1, "Clock source: 0 external reference clock, 1 processor clock"},
             {"TICKINT", 1, 1, "Counting down to 0 makes the SysTick exception pending"},
             {"ENABLE", 0, 1, "Enables the counter"}});
  addFields(svd, coreRegister(svd, group, 0xE000E014, "SYST_RVR", "SysTick Reload Value Register"),
            {{"RELOAD", 0, 24, "Value loaded into the current value register when the counter reaches 0"}});
  addFields(svd, coreRegister(svd, group, 0xE000E018, "SYST_CVR", "SysTick Current Value Register"),
            {{"CURRENT", 0, 24, "Current counter value; a write clears it"}});
  addFields(svd, coreRegister(svd, group, 0xE000E01C, "SYST_CALIB", "SysTick Calibration Value Register", "", "ReadOnly"),
            {{"NOREF", 31, 1, "No separate reference clock is provided"},
             {"SKEW", 30, 1, "The TENMS value is not exactly 10 ms"},
             {"TENMS", 0, 24, "Reload value for 10 ms timing"}});
}

// Here v is the core kind and p the number of priority bits, which must be 1 to 8. Tests of v
// choose what is added: v != 0 excludes ARMv6-M, v > 3 selects kinds 4 and 7. The fields of each
// register run from high to low bits, so a register with optional fields is kept in r and extended
// by several calls whose order matters.
void SVDFile::addScb(int v, int p)
{
  SVDFile &svd = *this;
  // The group has no start address because its registers don't form one block: ACTLR is at
  // 0xE000E008, the others from 0xE000ED00 on.
  MemoryMapElement *group = svd.addRegisterGroup(nullptr, QString(), QString(), "SCB", "System Control Block");
  MemoryMapElement *r;
  if (v != 0) {
    r = coreRegister(svd, group, 0xE000E008, "ACTLR", "Auxiliary Control Register");
    // Kind 7 has its own layout of this register. The other kinds share the three lowest fields,
    // and kind 4 gets two more above them.
    if (v == 7) {
      addFields(svd, r,
                {{"DISDYNADD", 26, 1, "Disables dynamic read allocate mode for write-allocate memory"},
                 {"DISISSCH1", 21, 5, "Disables dual issue in channel 1 for the selected instruction classes"},
                 {"DISDI", 16, 5, "Disables dual issue for the selected instruction classes"},
                 {"DISCRITAXIRUR", 15, 1, "Disables critical AXI read-under-read"},
                 {"DISBTACALLOC", 14, 1, "Disables allocation in the branch target address cache"},
                 {"DISBTACREAD", 13, 1, "Disables the branch target address cache"},
                 {"DISITMATBFLUSH", 12, 1, "Disables the ITM and DWT ATB flush"},
                 {"DISRAMODE", 11, 1, "Disables dynamic read allocate mode"},
                 {"FPEXCODIS", 10, 1, "Disables the floating-point exception outputs"},
                 {"DISFOLD", 2, 1, "Disables dual-issue of IT folding"}});
    } else {
      if (v == 4)
        addFields(svd, r,
                  {{"DISOOFP", 9, 1, "Disables floating-point instructions completing out of order"},
                   {"DISFPCA", 8, 1, "Disables automatic update of CONTROL.FPCA"}});
      addFields(svd, r,
                {{"DISFOLD", 2, 1, "Disables IT folding"},
                 {"DISDEFWBUF", 1, 1, "Disables write buffer use for default memory map accesses"},
                 {"DISMCYCINT", 0, 1, "Disables interruption of load and store multiple instructions"}});
    }
  }
  // Bits 16 to 19 get no field. A value of 0x410FC241 reads as implementer 0x41, variant 0, part
  // number 0xC24 and revision 1.
  addFields(svd, coreRegister(svd, group, 0xE000ED00, "CPUID", "CPUID Base Register", "", "ReadOnly"),
            {{"IMPLEMENTER", 24, 8, "Implementer code"},
             {"VARIANT", 20, 4, "Variant number"},
             {"PARTNO", 4, 12, "Part number of the processor"},
             {"REVISION", 0, 4, "Revision number"}});
  r = coreRegister(svd, group, 0xE000ED04, "ICSR", "Interrupt Control and State Register");
  addFields(svd, r,
            {{"NMIPENDSET", 31, 1, "Makes the NMI exception pending"},
             {"PENDSVSET", 28, 1, "Makes the PendSV exception pending"},
             {"PENDSVCLR", 27, 1, "Clears the pending state of PendSV"},
             {"PENDSTSET", 26, 1, "Makes the SysTick exception pending"},
             {"PENDSTCLR", 25, 1, "Clears the pending state of SysTick"},
             {"ISRPREEMPT", 23, 1, "A pending exception is serviced on exit from debug halt"},
             {"ISRPENDING", 22, 1, "An external interrupt is pending"},
             {"VECTPENDING", 12, 9, "Exception number of the highest priority pending exception"}});
  // Bit 11 belongs between VECTPENDING and VECTACTIVE, which is why the register is filled in
  // three calls.
  if (v != 0)
    addFields(svd, r, {{"RETTOBASE", 11, 1, "No other active exception than the one being handled"}});
  addFields(svd, r, {{"VECTACTIVE", 0, 9, "Exception number of the active exception"}});
  // The field leaves out the low 7 bits, so its value counts units of 128 bytes: a table at 0x100
  // shows as 2.
  if (v != 0)
    addFields(svd, coreRegister(svd, group, 0xE000ED08, "VTOR", "Vector Table Offset Register"),
              {{"TBLOFF", 7, 25, "Vector table base offset"}});
  r = coreRegister(svd, group, 0xE000ED0C, "AIRCR", "Application Interrupt and Reset Control Register");
  // The processor ignores a write whose upper half isn't the key, so a reset request, for example,
  // is written as 0x05FA0004.
  addFields(svd, r,
            {{"VECTKEY", 16, 16, "Register key: writes must give 0x05FA"},
             {"ENDIANESS", 15, 1, "Data endianness: 0 little, 1 big"}});
  if (v != 0)
    addFields(svd, r, {{"PRIGROUP", 8, 3, "Interrupt priority grouping"}});
  addFields(svd, r,
            {{"SYSRESETREQ", 2, 1, "Requests a system reset"},
             {"VECTCLRACTIVE", 1, 1, "Clears all active state information of exceptions"}});
  if (v != 0)
    addFields(svd, r, {{"VECTRESET", 0, 1, "Requests a local reset of the processor"}});
  addFields(svd, coreRegister(svd, group, 0xE000ED10, "SCR", "System Control Register"),
            {{"SEVONPEND", 4, 1, "An interrupt becoming pending is a wake-up event"},
             {"SLEEPDEEP", 2, 1, "Deep sleep is the low power mode"},
             {"SLEEPONEXIT", 1, 1, "Sleeps on return from handler to thread mode"}});
  r = coreRegister(svd, group, 0xE000ED14, "CCR", "Configuration and Control Register", "", "ReadOnly");
  if (v == 7)
    addFields(svd, r,
              {{"BP", 18, 1, "Enables branch prediction"},
               {"IC", 17, 1, "Enables the instruction cache"},
               {"DC", 16, 1, "Enables the data cache"}});
  addFields(svd, r, {{"STKALIGN", 9, 1, "Stack alignment on exception entry: 1 eight bytes"}});
  if (v != 0)
    addFields(svd, r,
              {{"BFHFNMIGN", 8, 1, "Handlers at priority -1 and -2 ignore data bus faults"},
               {"DIV_0_TRP", 4, 1, "Division by zero traps"}});
  addFields(svd, r, {{"UNALIGN_TRP", 3, 1, "Unaligned word and halfword accesses trap"}});
  if (v != 0)
    addFields(svd, r,
              {{"USERSETMPEND", 1, 1, "Unprivileged software may write the software trigger interrupt register"},
               {"NONBASETHRDENA", 0, 1, "Thread mode may be entered with active exceptions"}});
  // Each handler has one byte, named after its exception number, and uses the upper p bits of it.
  // With p = 4, PRI_6 starts at bit 20, PRI_5 at 12 and PRI_4 at 4.
  if (v != 0)
    addFields(svd, coreRegister(svd, group, 0xE000ED18, "SHPR1", "System Handler Priority Register 1"),
              {{"PRI_6", 24 - p, p, "Priority of the UsageFault handler"},
               {"PRI_5", 16 - p, p, "Priority of the BusFault handler"},
               {"PRI_4", 8 - p, p, "Priority of the MemManage handler"}});
  // Exception n has its priority in byte n - 4 counted from 0xE000ED18. For 11 that is byte 7, the
  // top byte of this register, so with p = 3 the field covers bits 29 to 31.
  addFields(svd, coreRegister(svd, group, 0xE000ED1C, "SHPR2", "System Handler Priority Register 2"),
            {{"PRI_11", 32 - p, p, "Priority of the SVCall handler"}});
  r = coreRegister(svd, group, 0xE000ED20, "SHPR3", "System Handler Priority Register 3");
  addFields(svd, r,
            {{"PRI_15", 32 - p, p, "Priority of the SysTick handler"},
             {"PRI_14", 24 - p, p, "Priority of the PendSV handler"}});
  if (v == 7)
    addFields(svd, r, {{"PRI_12", 8 - p, p, "Priority of the DebugMonitor handler"}});

  // Shared by the two branches below that add DFSR. The list only refers to its elements, which
  // live as long as this variable; passing it to addFields is fine, but a copy must not outlive
  // this method.
  const std::initializer_list<Field> dfsr = {{"EXTERNAL", 4, 1, "An external debug request halted the core"},
                                             {"VCATCH", 3, 1, "A vector catch halted the core"},
                                             {"DWTTRAP", 2, 1, "A watchpoint halted the core"},
                                             {"BKPT", 1, 1, "A breakpoint halted the core"},
                                             {"HALTED", 0, 1, "A halt request or step halted the core"}};
  // ARMv6-M cores end here with a single SHCSR field and DFSR. A register added after the return
  // is missing for them, so one meant for every core has to go before this test or into both
  // branches.
  if (v == 0) {
    addFields(svd, coreRegister(svd, group, 0xE000ED24, "SHCSR", "System Handler Control and State Register"),
              {{"SVCALLPENDED", 15, 1, "SVCall is pending"}});
    addFields(svd, coreRegister(svd, group, 0xE000ED30, "DFSR", "Debug Fault Status Register"), dfsr);
    return;
  }
  // While one of the three enable bits is clear, its fault is escalated to HardFault, which HFSR
  // then shows as FORCED.
  addFields(svd, coreRegister(svd, group, 0xE000ED24, "SHCSR", "System Handler Control and State Register"),
            {{"USGFAULTENA", 18, 1, "Enables UsageFault"},
             {"BUSFAULTENA", 17, 1, "Enables BusFault"},
             {"MEMFAULTENA", 16, 1, "Enables MemManage fault"},
             {"SVCALLPENDED", 15, 1, "SVCall is pending"},
             {"BUSFAULTPENDED", 14, 1, "BusFault is pending"},
             {"MEMFAULTPENDED", 13, 1, "MemManage fault is pending"},
             {"USGFAULTPENDED", 12, 1, "UsageFault is pending"},
             {"SYSTICKACT", 11, 1, "SysTick is active"},
             {"PENDSVACT", 10, 1, "PendSV is active"},
             {"MONITORACT", 8, 1, "DebugMonitor is active"},
             {"SVCALLACT", 7, 1, "SVCall is active"},
             {"USGFAULTACT", 3, 1, "UsageFault is active"},
             {"BUSFAULTACT", 1, 1, "BusFault is active"},
             {"MEMFAULTACT", 0, 1, "MemManage fault is active"}});
  // MMSR, BFSR and UFSR are parts of the one word at 0xE000ED28, with 1, 1 and 2 bytes, hence the
  // explicit sizes and the odd address of BFSR. Their bit numbers count from the start of each
  // part.
  r = coreRegister(svd, group, 0xE000ED28, "MMSR", "MemManage Fault Status Register", "1");
  addFields(svd, r, {{"MMARVALID", 7, 1, "The MemManage fault address register holds a valid address"}});
  // Lazy floating-point state preservation exists only on cores with a floating-point unit, so
  // kind 3 gets neither this field nor its counterpart in BFSR.
  if (v > 3)
    addFields(svd, r, {{"MLSPERR", 5, 1, "MemManage fault during lazy floating-point state preservation"}});
  addFields(svd, r,
            {{"MSTKERR", 4, 1, "MemManage fault on exception entry stacking"},
             {"MUNSTKERR", 3, 1, "MemManage fault on exception return unstacking"},
             {"DACCVIOL", 1, 1, "Data access violation"},
             {"IACCVIOL", 0, 1, "Instruction access violation"}});
  r = coreRegister(svd, group, 0xE000ED29, "BFSR", "BusFault Status Register", "1");
  addFields(svd, r, {{"BFARVALID", 7, 1, "The BusFault address register holds a valid address"}});
  if (v > 3)
    addFields(svd, r, {{"LSPERR", 5, 1, "BusFault during lazy floating-point state preservation"}});
  addFields(svd, r,
            {{"STKERR", 4, 1, "BusFault on exception entry stacking"},
             {"UNSTKERR", 3, 1, "BusFault on exception return unstacking"},
             {"IMPRECISERR", 2, 1, "Imprecise data bus error"},
             {"PRECISERR", 1, 1, "Precise data bus error"},
             {"IBUSERR", 0, 1, "Instruction bus error"}});
  // As this part begins at byte 2 of the word, DIVBYZERO at bit 9 here is bit 25 of a word read
  // from 0xE000ED28.
  addFields(svd, coreRegister(svd, group, 0xE000ED2A, "UFSR", "UsageFault Status Register", "2"),
            {{"DIVBYZERO", 9, 1, "Division by zero"},
             {"UNALIGNED", 8, 1, "Unaligned access"},
             {"NOCP", 3, 1, "Access to a coprocessor that is absent or disabled"},
             {"INVPC", 2, 1, "Invalid exception return value"},
             {"INVSTATE", 1, 1, "Invalid execution state"},
             {"UNDEFINSTR", 0, 1, "Undefined instruction"}});
  addFields(svd, coreRegister(svd, group, 0xE000ED2C, "HFSR", "HardFault Status Register"),
            {{"DEBUGEVT", 31, 1, "A debug event caused the HardFault"},
             {"FORCED", 30, 1, "A configurable fault was escalated to HardFault"},
             {"VECTTBL", 1, 1, "BusFault on a vector table read"}});
  addFields(svd, coreRegister(svd, group, 0xE000ED30, "DFSR", "Debug Fault Status Register"), dfsr);
  // Only the name depends on the core; address and field are the same. The content is meaningful
  // only while MMARVALID in MMSR is set, and that of BFAR only while BFARVALID in BFSR is.
  addFields(svd, coreRegister(svd, group, 0xE000ED34, v == 7 ? "MMFAR" : "MMAR", "MemManage Fault Address Register"),
            {{"ADDRESS", 0, 32, "Address of the MemManage fault"}});
  addFields(svd, coreRegister(svd, group, 0xE000ED38, "BFAR", "BusFault Address Register"),
            {{"ADDRESS", 0, 32, "Address of the BusFault"}});
  addFields(svd, coreRegister(svd, group, 0xE000ED3C, "AFSR", "Auxiliary Fault Status Register"),
            {{"IMPDEF", 0, 32, "Implementation defined fault status"}});
}

// Adds the group for whatever core kind it is given, without checking that the core has a
// floating-point unit; that decision is the caller's. As in addScb the group has no start, since
// CPACR lies apart from the registers at 0xE000EF34.
void SVDFile::addFpu(int v)
{
  SVDFile &svd = *this;
  MemoryMapElement *group = svd.addRegisterGroup(nullptr, QString(), QString(), "FPU", "Floating Point Unit");
  MemoryMapElement *r = coreRegister(svd, group, 0xE000ED88, "CPACR", "Coprocessor Access Control Register");
  addFields(svd, r,
            {{"CP11", 22, 2, "Access privileges of coprocessor 11"},
             {"CP10", 20, 2, "Access privileges of coprocessor 10"}});
  // Two bits per coprocessor, counted down so that the fields go on from high to low after CP10:
  // CP7 starts at bit 14, CP0 at bit 0.
  if (v == 7)
    for (int n = 7; n >= 0; --n)
      svd.addBitField(r, QString::number(2 * n), "2", QStringLiteral("CP%1").arg(n),
                      QStringLiteral("Access privileges of coprocessor %1").arg(n));
  addFields(svd, coreRegister(svd, group, 0xE000EF34, "FPCCR", "Floating-point Context Control Register"),
            {{"ASPEN", 31, 1, "Sets CONTROL.FPCA on floating-point instructions"},
             {"LSPEN", 30, 1, "Enables lazy context save of floating-point state"},
             {"MONRDY", 8, 1, "DebugMonitor could be made pending when the frame was allocated"},
             {"BFRDY", 6, 1, "BusFault could be made pending when the frame was allocated"},
             {"MMRDY", 5, 1, "MemManage could be made pending when the frame was allocated"},
             {"HFRDY", 4, 1, "HardFault could be made pending when the frame was allocated"},
             {"THREAD", 3, 1, "The frame was allocated in thread mode"},
             {"USER", 1, 1, "The frame was allocated in unprivileged mode"},
             {"LSPACT", 0, 1, "Lazy state preservation is active"}});
  // The low 3 bits are left out because the address is a multiple of 8. To get it from the field
  // value, shift left by 3: 0x4000201 stands for 0x20001008.
  addFields(svd, coreRegister(svd, group, 0xE000EF38, "FPCAR", "Floating-point Context Address Register"),
            {{"ADDRESSS", 3, 29, "Address of the unpopulated floating-point register space"}});
  // Kept in r because the four control fields common to all kinds go between two sets that kind 7
  // doesn't get.
  r = coreRegister(svd, group, 0xE000EF3C, "FPDSCR", "Floating-point Default Status Control Register");
  if (v != 7)
    addFields(svd, r,
              {{"N", 31, 1, "Negative condition flag"},
               {"Z", 30, 1, "Zero condition flag"},
               {"C", 29, 1, "Carry condition flag"},
               {"V", 28, 1, "Overflow condition flag"}});
  addFields(svd, r,
            {{"AHP", 26, 1, "Default alternative half-precision control"},
             {"DN", 25, 1, "Default NaN mode control"},
             {"FZ", 24, 1, "Default flush-to-zero mode control"},
             {"RMode", 22, 2, "Default rounding mode control"}});
  if (v != 7)
    addFields(svd, r,
              {{"IDC", 7, 1, "Input denormal cumulative exception"},
               {"IXC", 4, 1, "Inexact cumulative exception"},
               {"UFC", 3, 1, "Underflow cumulative exception"},
               {"OFC", 2, 1, "Overflow cumulative exception"},
               {"DZC", 1, 1, "Division by zero cumulative exception"},
               {"IOC", 0, 1, "Invalid operation cumulative exception"}});
}
