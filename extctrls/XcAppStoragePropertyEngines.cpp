// The process-wide registry of the application storage's property engines (contract in
// XcAppStoragePropertyEngines.h).
#include "extctrls/XcAppStoragePropertyEngines.h"

namespace {

TXcAppStoragePropertyEngineList* Registry = nullptr;

}  // namespace

TXcAppStoragePropertyEngineList::~TXcAppStoragePropertyEngineList()
{
  while (!FItems.empty()) {
    TObject* Engine = FItems.back();
    FItems.pop_back();
    delete Engine;
  }
}

void CreateEngineRegistry()
{
  if (!Registry) Registry = new TXcAppStoragePropertyEngineList();
}

void DestroyEngineRegistry()
{
  delete Registry;
  Registry = nullptr;
}

TXcAppStoragePropertyEngineList* GetPropertyEngineRegistry() { return Registry; }
