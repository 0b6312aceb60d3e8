#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/zidecl.h"
#include "engine/zithread.h"
#include "tests/engine/interp_fixture.h"

// Runs procedures of BASIC text compiled into a module of the test's program.
class ThreadTest : public InterpTest {
protected:
  ZiModuleDecl* Compile(const char* text, const char* name = "Code") {
    ZiModuleDecl* module = NewModule(name);
    ZuPtrArray declarations = module->CompileText(ZuString(text), nullptr, false);
    EXPECT_GT(declarations.Count(), 0) << FirstError();
    return module;
  }

  std::string FirstError() const {
    if (program_->Errors().Count() == 0) return "no error";
    const auto* error = static_cast<const ZiError*>(program_->Errors().GetAt(0));
    ZuString text;
    error->Text(&text);
    return std::to_string(error->Code()) + ": " + text.Text();
  }

  ZiProcedureDecl* Procedure(const char* name) {
    ZiProcedureDecl* procedure = nullptr;
    EXPECT_TRUE(program_->FindProcedure(ZuString(name), &procedure)) << name;
    return procedure;
  }

  // Starts the procedure with the result going to result, then continues
  // it until it finishes or stops.
  int32_t Run(ZiThread* thread, const char* name, void* result = nullptr) {
    int32_t state = thread->Start(Procedure(name), nullptr, result, true, nullptr);
    while (state == kThreadReady || state == kThreadStepping) state = thread->Continue(kActionRun);
    return state;
  }
};
