/*
 * Records a fixed list of unit revisions at start-up and removes them at shutdown, then builds or
 * closes the engine registry; start-up also registers the cursors and URL grabbers. Every
 * registration and the later removal use the same instance handle from ProgramInstance, so the
 * removal matches what was added.
 */
#include "app/ProgramUnits.h"

#include "extctrls/XcAppStoragePropertyEngines.h"
#include "extctrls/XcDrawUtils.h"
#include "extctrls/XcUrlGrabbers.h"
#include "platform/rtl/Exceptions.h"

namespace {

// One record per unit: source file, revision, date, log path, extra.
const TUnitVersionInfo SxSysUtilsRevision{"SxSysUtils.cpp", "3.0", "2026-12-10", "core", "", nullptr};
const TUnitVersionInfo SxDynamicTableRevision{"SxDynamicTable.cpp", "3.0", "2026-12-10", "core", "", nullptr};
const TUnitVersionInfo SxSharedMemoryRevision{"SxSharedMemory.cpp", "3.0", "2026-12-10", "core", "", nullptr};
const TUnitVersionInfo SxUnitVersioningRevision{"SxUnitVersioning.cpp", "3.0", "2026-12-10", "core", "", nullptr};
const TUnitVersionInfo SxSyncObjectsRevision{"SxSyncObjects.cpp", "3.0", "2026-12-10", "app", "", nullptr};
const TUnitVersionInfo SxFileMappingRevision{"SxFileMapping.cpp", "3.0", "2026-12-10", "app", "", nullptr};

char InstanceMarker;

}  // namespace

// The handle is the address of a file-local byte. It stays the same for the whole run, so
// AddUnitRevision and RemoveModuleRevisions see one key.
HINSTANCE ProgramInstance() { return reinterpret_cast<HINSTANCE>(&InstanceMarker); }

const std::vector<const TUnitVersionInfo*>& SystemUnitRevisions()
{
  // Built once on the first call, as a function-local static. The records are kept in the order
  // listed above.
  static const std::vector<const TUnitVersionInfo*> Records = {
      &SxSysUtilsRevision,       &SxDynamicTableRevision, &SxSharedMemoryRevision,
      &SxUnitVersioningRevision, &SxSyncObjectsRevision,  &SxFileMappingRevision};
  return Records;
}

void StartProgramUnits()
{
  for (const TUnitVersionInfo* Record : SystemUnitRevisions()) {
    try {
      // The first failed registration ends the loop, and the records after it are skipped.
      // Start-up still goes on to the registries below.
      AddUnitRevision(ProgramInstance(), Record);
    } catch (const Exception&) {
      break;  // no registry here: the program runs without it
    }
  }
  CreateEngineRegistry();
  RegisterXclCursors();
  XcRegisterUrlGrabbers();
}

void EndProgramUnits()
{
  // A failed removal is ignored, so that the unit registry and the engine registry are still
  // closed.
  try {
    RemoveModuleRevisions(ProgramInstance());
  } catch (const Exception&) {
  }
  CloseUnitRegistry();
  DestroyEngineRegistry();
}
