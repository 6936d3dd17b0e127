/*
 * Checks what program start-up sets up and what shutdown takes down again, in the one headless
 * display the whole test process shares. Start-up must leave an empty property-engine registry,
 * one revision entry per system-library unit under the program's instance, four drag cursors that
 * share the stock cursors' images, and the four URL grabber classes. Shutdown must close the
 * revision registry and free the property-engine registry. Because shutdown closes a registry the
 * process keeps, the test skips itself when an earlier test has already closed it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/ProgramUnits.h"
#include "extctrls/XcAppStoragePropertyEngines.h"
#include "extctrls/XcUrlGrabbers.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/vcl/Forms.h"
#include "tests/core/RunnerTestSupport.h"

TEST(ProgramUnits, StartUpRegistersEveryRevisionAndTheDragCursors)
{
  // The display is the one every test of the process shares: set up once, before any window.
  runnertest::EnsureHeadlessDisplay();
  ASSERT_NE(Screen, nullptr);
  TUnitVersioning* Registry = ProcessUnitRegistry();
  // ProcessUnitRegistry() returns null once EndProgramUnits has run in this process, so the check
  // has to come before StartProgramUnits.
  if (!Registry) GTEST_SKIP() << "the revision registry of this process was closed by an earlier test";
  StartProgramUnits();
  ASSERT_NE(GetPropertyEngineRegistry(), nullptr) << "start-up makes the property-engine registry";
  EXPECT_EQ(GetPropertyEngineRegistry()->GetCount(), 0);

  // Every unit of the system library, once, under the program's instance.
  TUnitVersioningModule* Module = nullptr;
  // If more than one module has the program's instance, the last one found is kept.
  for (int I = 0; I < Registry->GetModuleCount(); ++I)
    if (Registry->GetModule(I)->GetInstance() == ProgramInstance()) Module = Registry->GetModule(I);
  ASSERT_NE(Module, nullptr) << "the registry stays empty";
  std::set<std::string> Files;
  for (int I = 0; I < Module->GetCount(); ++I) Files.insert(Module->GetItem(I)->GetInfo()->RCSfile);
  const char* const Expected[] = {"SxSysUtils.cpp",       "SxDynamicTable.cpp", "SxSharedMemory.cpp",
                                  "SxUnitVersioning.cpp", "SxSyncObjects.cpp",  "SxFileMapping.cpp"};
  // The set drops duplicate names, so each name counts 0 or 1 there. The item count, six, together
  // with all six names being present, rules out both a unit registered twice and an extra unit.
  EXPECT_EQ(Module->GetCount(), static_cast<int>(std::size(Expected)));
  for (const char* File : Expected) EXPECT_EQ(Files.count(File), 1u) << File;

  // The drag cursors of the extended controls.
  const struct {
    TCursor Id;
    TCursor Stock;
  } Cursors[] = {{368, crMultiDrag}, {369, crDrag}, {370, crMultiDrag}, {371, crMultiDrag}};
  // Each id must give the same cursor handle as its stock cursor, not just some cursor.
  for (const auto& C : Cursors) EXPECT_EQ(Screen->GetCursors(C.Id), Screen->GetCursors(C.Stock)) << C.Id;

  // The four URL grabber classes, FTP first.
  ASSERT_EQ(XcUrlGrabberClassList().GetCount(), 4);
  EXPECT_STREQ(XcUrlGrabberClassList().GetItem(0)->Name, "TXcFtpUrlGrabber");
  EXPECT_STREQ(XcUrlGrabberClassList().GetItem(3)->Name, "TXcLocalFileUrlGrabber");

  // After this call the process registry is gone, so any later test in this process takes the skip
  // above.
  EndProgramUnits();
  EXPECT_EQ(ProcessUnitRegistry(), nullptr);
  EXPECT_EQ(GetPropertyEngineRegistry(), nullptr) << "shutdown frees the property-engine registry";
}
