/*
 * Fills the table of built-in routines and connects it to the interpreter and the engine.
 * InstallBuiltIns runs the registration groups, then sets two hooks: one through which the
 * interpreter calls a routine by slot number, and one through which the engine finds a message box
 * routine. Each registration ties a slot, fixed at compile time, to the routine that serves it.
 * The MsgBox slot is not filled by the groups defined here, so the message box hook has to cope
 * with its absence.
 */
#include "runtime/bibuiltin_install.h"

#include "foundation/zuengine.h"
#include "foundation/zuerror.h"
#include "interpreter/bibuiltin.h"
#include "interpreter/bievservices.h"
#include "interpreter/bievsupport.h"
#include "runtime/bichoice_builtins.h"
#include "runtime/biclock_builtins.h"
#include "runtime/bidate_builtins.h"
#include "runtime/bidatecalc_builtins.h"
#include "runtime/biformat_builtin.h"
#include "runtime/bienviron_builtins.h"
#include "runtime/bierror_builtins.h"
#include "runtime/bifinance_builtins.h"
#include "runtime/bifile_install.h"
#include "runtime/bilike.h"
#include "runtime/bimath_builtins.h"
#include "runtime/binumtext_builtins.h"
#include "runtime/bishell_builtin.h"
#include "runtime/birandom.h"
#include "runtime/bistrbuiltins.h"
#include "runtime/bitypetest.h"
#include "runtime/biwindow_builtins.h"
#include "values/bicheckedarith.h"
#include "values/bistringvalue.h"

// The routines of the run-time library and the interpreter in the table,
// and the two ways into it: opcode 6, and the message boxes of the error
// display, which go through the host's MsgBox.

namespace {

// The slot names are brought in by a using declaration inside each function, which keeps short
// names such as Date, Time or Second out of the rest of the file. A new routine needs its slot and
// its function paired in one of these groups.
void RegisterRunTimeBuiltIns() {
  using enum BuiltInSlot;
  RegisterBuiltIn<Assert>(ZbiBuiltIn_Assert);
  RegisterBuiltIn<Choose>(ZbiBuiltIn_Choose);
  RegisterBuiltIn<CVErr>(ZbiBuiltIn_CVErr);
  // Slot and routine names differ here, so a search for one does not find the other.
  RegisterBuiltIn<PrintVariantText>(ZbiBuiltIn_VarText);
  RegisterBuiltIn<DateSerial>(ZbiBuiltIn_DateSerial);
  RegisterBuiltIn<Erl>(ZbiBuiltIn_Erl);
  RegisterBuiltIn<Err>(ZbiBuiltIn_Err);
  RegisterBuiltIn<ErrStatement>(ZbiBuiltIn_ErrStmt);
  RegisterBuiltIn<Date>(ZbiBuiltIn_Date);
  // Reading the date and the statement that goes by the same name have separate slots; the time
  // entries below follow the same pattern.
  RegisterBuiltIn<DateStatement>(ZbiBuiltIn_DateStmt);
  RegisterBuiltIn<Date_>(ZbiBuiltIn_Date_);
  // The underscore sits before "Statement" in the slot name but at the end of the routine name.
  RegisterBuiltIn<Date_Statement>(ZbiBuiltIn_DateStmt_);
  RegisterBuiltIn<Day>(ZbiBuiltIn_Day);
  RegisterBuiltIn<Error_>(ZbiBuiltIn_Error_);
  RegisterBuiltIn<Hour>(ZbiBuiltIn_Hour);
  RegisterBuiltIn<IIf>(ZbiBuiltIn_IIf);
  RegisterBuiltIn<IsDate>(ZbiBuiltIn_IsDate);
  RegisterBuiltIn<IsEmpty>(ZbiBuiltIn_IsEmpty);
  RegisterBuiltIn<IsError>(ZbiBuiltIn_IsError);
  RegisterBuiltIn<IsNull>(ZbiBuiltIn_IsNull);
  RegisterBuiltIn<IsNumeric>(ZbiBuiltIn_IsNumeric);
  RegisterBuiltIn<Minute>(ZbiBuiltIn_Minute);
  RegisterBuiltIn<Month>(ZbiBuiltIn_Month);
  RegisterBuiltIn<Now>(ZbiBuiltIn_Now);
  RegisterBuiltIn<Partition>(ZbiBuiltIn_Partition);
  RegisterBuiltIn<Second>(ZbiBuiltIn_Second);
  RegisterBuiltIn<Switch>(ZbiBuiltIn_Switch);
  RegisterBuiltIn<TimeSerial>(ZbiBuiltIn_TimeSerial);
  RegisterBuiltIn<Time>(ZbiBuiltIn_Time);
  RegisterBuiltIn<TimeStatement>(ZbiBuiltIn_TimeStmt);
  RegisterBuiltIn<Time_>(ZbiBuiltIn_Time_);
  RegisterBuiltIn<Time_Statement>(ZbiBuiltIn_TimeStmt_);
  RegisterBuiltIn<Timer>(ZbiBuiltIn_Timer);
  RegisterBuiltIn<TypeName>(ZbiBuiltIn_TypeName);
  RegisterBuiltIn<Val>(ZbiBuiltIn_Val);
  RegisterBuiltIn<WeekDay>(ZbiBuiltIn_WeekDay);
  RegisterBuiltIn<Year>(ZbiBuiltIn_Year);
  RegisterBuiltIn<RoundToSingle>(ZbiBuiltIn_RoundToSingle);
  RegisterBuiltIn<TypeOfIs>(ZbiBuiltIn_TypeOfIs);
}

// Many names here come in several forms, with a B, a trailing underscore or both, and each form
// has its own slot and routine. When adding or moving a line, check that both sides carry the same
// marks: LeftB_ goes with ZbiBuiltIn_LeftB_, not with ZbiBuiltIn_Left_.
void RegisterTextBuiltIns() {
  using enum BuiltInSlot;
  RegisterBuiltIn<LCase>(ZbiBuiltIn_LCase);
  RegisterBuiltIn<LCase_>(ZbiBuiltIn_LCase_);
  RegisterBuiltIn<UCase>(ZbiBuiltIn_UCase);
  RegisterBuiltIn<UCase_>(ZbiBuiltIn_UCase_);
  RegisterBuiltIn<LTrim>(ZbiBuiltIn_LTrim);
  RegisterBuiltIn<LTrim_>(ZbiBuiltIn_LTrim_);
  RegisterBuiltIn<RTrim>(ZbiBuiltIn_RTrim);
  RegisterBuiltIn<RTrim_>(ZbiBuiltIn_RTrim_);
  RegisterBuiltIn<Trim>(ZbiBuiltIn_Trim);
  RegisterBuiltIn<Trim_>(ZbiBuiltIn_Trim_);
  RegisterBuiltIn<Left>(ZbiBuiltIn_Left);
  RegisterBuiltIn<LeftB>(ZbiBuiltIn_LeftB);
  RegisterBuiltIn<Left_>(ZbiBuiltIn_Left_);
  RegisterBuiltIn<LeftB_>(ZbiBuiltIn_LeftB_);
  RegisterBuiltIn<Right>(ZbiBuiltIn_Right);
  RegisterBuiltIn<RightB>(ZbiBuiltIn_RightB);
  RegisterBuiltIn<Right_>(ZbiBuiltIn_Right_);
  RegisterBuiltIn<RightB_>(ZbiBuiltIn_RightB_);
  RegisterBuiltIn<Mid>(ZbiBuiltIn_Mid);
  RegisterBuiltIn<MidB>(ZbiBuiltIn_MidB);
  RegisterBuiltIn<Mid_>(ZbiBuiltIn_Mid_);
  RegisterBuiltIn<MidB_>(ZbiBuiltIn_MidB_);
  // The four forms of Mid appear again as statements, in slots of their own. The marks are ordered
  // differently on the two sides: MidB_Statement pairs with ZbiBuiltIn_MidBStmt_.
  RegisterBuiltIn<MidStatement>(ZbiBuiltIn_MidStmt);
  RegisterBuiltIn<MidBStatement>(ZbiBuiltIn_MidBStmt);
  RegisterBuiltIn<Mid_Statement>(ZbiBuiltIn_MidStmt_);
  RegisterBuiltIn<MidB_Statement>(ZbiBuiltIn_MidBStmt_);
  // For LSet and RSet the slot says String or Variant where the routine has an underscore or none:
  // the String slot takes ZbiBuiltIn_LSet_, the Variant slot ZbiBuiltIn_LSet. The two are easily
  // swapped.
  RegisterBuiltIn<LSetString>(ZbiBuiltIn_LSet_);
  RegisterBuiltIn<LSetRecord>(ZbiBuiltIn_LSetRecord);
  RegisterBuiltIn<LSetVariant>(ZbiBuiltIn_LSet);
  RegisterBuiltIn<RSetString>(ZbiBuiltIn_RSet_);
  RegisterBuiltIn<RSetVariant>(ZbiBuiltIn_RSet);
  RegisterBuiltIn<InStr>(ZbiBuiltIn_InStr);
  RegisterBuiltIn<InStrB>(ZbiBuiltIn_InStrB);
  RegisterBuiltIn<StrComp>(ZbiBuiltIn_StrComp);
  RegisterBuiltIn<Space_>(ZbiBuiltIn_Space_);
  RegisterBuiltIn<Like>(ZbiBuiltIn_Like);
}

void RegisterMathBuiltIns() {
  using enum BuiltInSlot;
  RegisterBuiltIn<Atn>(ZbiBuiltIn_Atn);
  RegisterBuiltIn<Cos>(ZbiBuiltIn_Cos);
  RegisterBuiltIn<Exp>(ZbiBuiltIn_Exp);
  RegisterBuiltIn<Log>(ZbiBuiltIn_Log);
  RegisterBuiltIn<Sin>(ZbiBuiltIn_Sin);
  RegisterBuiltIn<Sqr>(ZbiBuiltIn_Sqr);
  RegisterBuiltIn<Tan>(ZbiBuiltIn_Tan);
  RegisterBuiltIn<Rnd>(ZbiBuiltIn_Rnd);
  RegisterBuiltIn<Randomize>(ZbiBuiltIn_Randomize);
}

void RegisterDateAndFormatBuiltIns() {
  using enum BuiltInSlot;
  RegisterBuiltIn<DateValue>(ZbiBuiltIn_DateValue);
  RegisterBuiltIn<TimeValue>(ZbiBuiltIn_TimeValue);
  RegisterBuiltIn<DateAdd>(ZbiBuiltIn_DateAdd);
  RegisterBuiltIn<DateDiff>(ZbiBuiltIn_DateDiff);
  RegisterBuiltIn<DatePart>(ZbiBuiltIn_DatePart);
  // Format is registered here only in its underscore form.
  RegisterBuiltIn<Format_>(ZbiBuiltIn_Format_);
}

void RegisterFinancialBuiltIns() {
  using enum BuiltInSlot;
  RegisterBuiltIn<DDB>(ZbiBuiltIn_DDB);
  RegisterBuiltIn<SLN>(ZbiBuiltIn_SLN);
  RegisterBuiltIn<SYD>(ZbiBuiltIn_SYD);
  RegisterBuiltIn<FV>(ZbiBuiltIn_FV);
  RegisterBuiltIn<PV>(ZbiBuiltIn_PV);
  RegisterBuiltIn<Pmt>(ZbiBuiltIn_Pmt);
  RegisterBuiltIn<IPmt>(ZbiBuiltIn_IPmt);
  RegisterBuiltIn<PPmt>(ZbiBuiltIn_PPmt);
  RegisterBuiltIn<NPer>(ZbiBuiltIn_NPer);
  RegisterBuiltIn<Rate>(ZbiBuiltIn_Rate);
  RegisterBuiltIn<NPV>(ZbiBuiltIn_NPV);
  RegisterBuiltIn<IRR>(ZbiBuiltIn_IRR);
  RegisterBuiltIn<MIRR>(ZbiBuiltIn_MIRR);
}

void RegisterSystemBuiltIns() {
  using enum BuiltInSlot;
  // Both forms of Environ are registered, each with its own routine.
  RegisterBuiltIn<Environ_>(ZbiBuiltIn_Environ_);
  RegisterBuiltIn<Environ>(ZbiBuiltIn_Environ);
  RegisterBuiltIn<AppActivate>(ZbiBuiltIn_AppActivate);
  RegisterBuiltIn<SendKeys>(ZbiBuiltIn_SendKeys);
  RegisterBuiltIn<Shell>(ZbiBuiltIn_Shell);
}

// Opcode 6: the slot is the first operand word.
int32_t* RunBuiltInCall(ThreadState*, int32_t* pc, ValueCell** top) {
  // Taking the slot moves pc to the following word. For a call to Assert this word is 3, and
  // CallBuiltIn starts with pc just after it.
  const int32_t slot = *pc++;
  // CallBuiltIn receives the address of pc, so it can move past operands that belong to the call.
  // A negative result is treated as an internal error, not as an error of the running program.
  if (CallBuiltIn(slot, &pc, top) < 0) InternalError(-1, __LINE__, "bibuiltin");
  // Returns pc as CallBuiltIn left it, which need not be the word after the slot.
  return pc;
}

// The error display's message box, through the routine of slot 106.
int32_t ShowInMsgBox(char* text, uint32_t textLength, int32_t style, char* title,
                     uint32_t titleLength) {
  // The slot is called without a test for an empty entry; MsgBoxOfTable makes that test before it
  // hands out this function. Text and title travel with their lengths.
  BuiltInRoutineAt<BuiltInSlot::MsgBox>()(BiString{text, textLength, 0}, style,
                                          BiString{title, titleLength, 0});
  // The result is 0 whatever the message box routine does, so the user's choice of button does not
  // reach the caller.
  return 0;
}

// The engine calls this to obtain the routine, so the slot is examined at that moment and not
// during installation. A MsgBox registered after InstallBuiltIns is therefore still found, and an
// empty slot yields a null pointer.
BiMsgBoxRoutine MsgBoxOfTable() {
  return BuiltInHandler(static_cast<int32_t>(BuiltInSlot::MsgBox)) ? ShowInMsgBox : nullptr;
}

}  // namespace

void InstallBuiltIns() {
  RegisterRunTimeBuiltIns();
  RegisterTextBuiltIns();
  RegisterMathBuiltIns();
  RegisterDateAndFormatBuiltIns();
  RegisterFinancialBuiltIns();
  RegisterSystemBuiltIns();
  RegisterFileBuiltIns();
  // From here on the interpreter can reach the table; the registrations above come first, so it is
  // already filled.
  GetEvalServices().callBuiltIn = RunBuiltInCall;
  // The current services are fetched, changed in one member and stored again, which carries the
  // other members over. Starting from a fresh structure would lose them.
  ZuEngineServices services = ZuGetEngineServices();
  services.msgBoxRoutine = MsgBoxOfTable;
  ZuSetEngineServices(services);
}
