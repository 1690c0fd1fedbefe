// AddsCore: development mode, switched on by a marker in the current folder.
#include "core/adds_core.h"

bool AddsCore::Win_InDevelopment() {
  const bool flag = InDevelopmentFlag;
  // The editor and the two company report programs never look for the marker.
  if (GetProgramKind() != ProgramKind::Standard) return flag;
  std::string folder = ".";
  // Listed through the shared instance: its File_ContarArchivos_Lista then
  // holds the marker's name, or nothing.
  if (AddsCore::Shared().File_ContarArchivos(folder, "indevelopment.txt") == 1) return true;
  return flag;
}

bool AddsCore::Win_SetInDevelopment() {
  InDevelopmentFlag = true;
  return true;
}
