#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "broker/zynadapter.h"
#include "calls/zbiimporttypes.h"
#include "calls/zbiregistry.h"
#include "calls/zbisearchlist.h"
#include "foundation/zualloc.h"
#include "foundation/zuengine.h"
#include "tests/broker/type_fixture.h"
#include "tests/symbols/program_tables_fixture.h"

// A broker with its type registry, the symbol tables with a module of the
// test's program current, the registry services installed over a search
// list of the test's own, and a recorder of the errors reported.
class CallsTest : public ProgramTablesFixture<TypeTest> {
protected:
  void SetUp() override {
    ProgramTablesFixture::SetUp();
    previous_ = ZuGetEngineServices();
    ZuEngineServices services = previous_;
    services.errorHook = [](ZiDecl*, int32_t number, char* text, uint16_t, uint16_t, uint16_t) {
      Errors().push_back(number);
      ZuFree(text);
    };
    // Modules the tables hand over for destruction are kept reachable
    // instead, as the symbol-table tests keep them.
    services.destroyModule = [](BiSymbol* module) {
      static auto* kept = new std::vector<BiSymbol*>;
      kept->push_back(module);
    };
    services.errorPosition = [](BiSourcePosition* position) {
      *position = {1, 1, 0};
      return true;
    };
    ZuSetEngineServices(services);
    ZbiInstallRegistryServices();
    List() = new ZbiSearchList;
    ZbiSetSearchListSource([](ZiDecl*) { return List(); });
    Errors().clear();
    module_ = EnterModule("Main");
  }

  void TearDown() override {
    for (const std::string& name : imported_) ZbiForgetTypeName(name.c_str());
    ZbiSetSearchListSource(nullptr);
    delete List();
    List() = nullptr;
    for (ZynAdapter* adapter : adapters_) adapter->Release();
    RemoveModuleSymbol(module_);
    ProgramTablesFixture::TearDown();
    ZuSetEngineServices(previous_);
  }

  static ZbiSearchList*& List() {
    static ZbiSearchList* list = nullptr;
    return list;
  }
  static std::vector<int32_t>& Errors() {
    static std::vector<int32_t> errors;
    return errors;
  }

  // A simple adapter of that name, registered with the broker.
  ZynSimpleAdapter* NewAdapter(const char* name) {
    auto* adapter = new ZynSimpleAdapter(broker_.get(), ZuIntern(name), 0, 0);
    adapter->AddRef();
    broker_->AddAdapter(adapter);
    adapters_.push_back(adapter);
    return adapter;
  }

  // Names the test imports, forgotten at the end.
  void WillImport(const char* name) { imported_.push_back(name); }

  BiSymbol* module_ = nullptr;

private:
  ZuEngineServices previous_{};
  std::vector<ZynAdapter*> adapters_;
  std::vector<std::string> imported_;
};
