/*
 * Connects the file routines to their slots in the built-in table and clears up the file state a
 * run leaves behind. A slot's template argument selects the entry that is filled, so registration
 * has to come before calls that go through the table. Both resets close the open files, and only
 * the one at the end of a run also touches the current directory.
 */
#include "runtime/bifile_install.h"

#include "interpreter/bibuiltin.h"
#include "runtime/bidirectory_builtins.h"
#include "runtime/bifile_table.h"

void RegisterFileBuiltIns() {
  using enum BuiltInSlot;
  RegisterBuiltIn<Open>(ZbiBuiltIn_Open);
  RegisterBuiltIn<Close>(ZbiBuiltIn_Close);
  RegisterBuiltIn<Reset>(ZbiBuiltIn_Reset);
  RegisterBuiltIn<FreeFile>(ZbiBuiltIn_FreeFile);
  RegisterBuiltIn<FileAttr>(ZbiBuiltIn_FileAttr);
  RegisterBuiltIn<Eof>(ZbiBuiltIn_Eof);
  RegisterBuiltIn<Loc>(ZbiBuiltIn_Loc);
  RegisterBuiltIn<Lof>(ZbiBuiltIn_Lof);
  RegisterBuiltIn<Seek>(ZbiBuiltIn_Seek);
  // The statement has its own slot because position 0 is an error there, while the Seek function
  // takes 0 as a question for the present position.
  RegisterBuiltIn<SeekStatement>(ZbiBuiltIn_SeekStmt);
  RegisterBuiltIn<Width>(ZbiBuiltIn_Width);
  RegisterBuiltIn<Lock>(ZbiBuiltIn_Lock);
  RegisterBuiltIn<Unlock>(ZbiBuiltIn_Unlock);
  RegisterBuiltIn<PrintItemText>(ZbiBuiltIn_PrintItem);
  RegisterBuiltIn<PrintNumberText>(ZbiBuiltIn_PrintNumber);
  RegisterBuiltIn<Print>(ZbiBuiltIn_PrintFile);
  RegisterBuiltIn<Write>(ZbiBuiltIn_Write);
  RegisterBuiltIn<Input>(ZbiBuiltIn_InputFile);
  RegisterBuiltIn<LineInput>(ZbiBuiltIn_LineInput);
  // Input$ counts characters of the code page and InputB$ counts bytes, hence two routines.
  RegisterBuiltIn<Input_>(ZbiBuiltIn_Input_);
  RegisterBuiltIn<InputB_>(ZbiBuiltIn_InputB_);
  RegisterBuiltIn<Put>(ZbiBuiltIn_Put);
  RegisterBuiltIn<Get>(ZbiBuiltIn_Get);
  RegisterBuiltIn<Dir_>(ZbiBuiltIn_Dir_);
  RegisterBuiltIn<Kill>(ZbiBuiltIn_Kill);
  RegisterBuiltIn<Name>(ZbiBuiltIn_Name);
  RegisterBuiltIn<FileCopy>(ZbiBuiltIn_FileCopy);
  RegisterBuiltIn<FileLen>(ZbiBuiltIn_FileLen);
  RegisterBuiltIn<FileDateTime>(ZbiBuiltIn_FileDateTime);
  RegisterBuiltIn<GetAttr>(ZbiBuiltIn_GetAttr);
  RegisterBuiltIn<SetAttr>(ZbiBuiltIn_SetAttr);
  RegisterBuiltIn<IsDir>(ZbiBuiltIn_IsDir);
  RegisterBuiltIn<ChDir>(ZbiBuiltIn_ChDir);
  RegisterBuiltIn<ChDrive>(ZbiBuiltIn_ChDrive);
  RegisterBuiltIn<CurDir_>(ZbiBuiltIn_CurDir_);
  RegisterBuiltIn<MkDir>(ZbiBuiltIn_MkDir);
  RegisterBuiltIn<RmDir>(ZbiBuiltIn_RmDir);
}

// Leaves the current directory as it stands.
void CloseFilesOfRun() { CloseAllFiles(); }

void EndFilesOfRun() {
  CloseAllFiles();
  RestoreRunDirectory();
}
