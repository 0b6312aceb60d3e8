#pragma once
#include <algorithm>
#include <cctype>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dbclient/sqlprecompile.h"
#include "dbclient/sqlruntime.h"
#include "dbclient/sqltasks.h"

// What the compiler does with embedded SQL, in small: host variables by
// name, statements captured (each host variable's name blanked after its
// ':') and precompiled, and a run that walks each statement's task list
// and calls the run-time services as compiled code would, with the WHENEVER
// tests and their jumps.
class EmbeddedModule {
public:
  struct Variable {
    int16_t type;
    int32_t length;
    void* data;
  };
  struct Statement {
    std::string text;
    std::vector<sqla_task> tasks;
    int32_t sqlcode = 0;
    std::string labels[3];  // the WHENEVER labels in force where it stands
  };

  void Declare(const std::string& name, int16_t type, int32_t length, void* data) {
    variables_[name] = {type, length, data};
  }

  // With a source version, the same version of the package gets the same
  // program id.
  int32_t Begin(const char* package, const char* database, const std::string& bindFile = "",
                const std::string& version = "") {
    sqla_option options[] = {{1, 0, nullptr},
                             {2, 1, nullptr},
                             {kSqlaOptionBindFile, bindFile.empty() ? 0 : 1, nullptr},
                             {kSqlaOptionVersion, static_cast<int32_t>(version.size()), version.c_str()}};
    std::memset(programId_, 0, sizeof programId_);
    return sqlainit(package, database, "ignored!", 8, bindFile.c_str(), options, version.empty() ? 3 : 4,
                    programId_, &ca);
  }

  std::string ProgramId() const { return std::string(programId_, kSqlaProgramIdLength); }

  // Captures and precompiles one statement written with ":name" host
  // variables.
  Statement Compile(const std::string& source) {
    Statement statement;
    statement.text = source;
    for (size_t colon = statement.text.find(':'); colon != std::string::npos;
         colon = statement.text.find(':', colon + 1)) {
      size_t end = colon + 1;
      while (end < statement.text.size() && (std::isalnum(static_cast<unsigned char>(statement.text[end])) ||
                                             statement.text[end] == '_')) {
        ++end;
      }
      std::string name = statement.text.substr(colon + 1, end - colon - 1);
      const Variable& variable = variables_.at(name);
      int32_t id = ++lastId_;
      ids_[id] = name;
      int32_t code = sqlaahvr(name.c_str(), variable.type, variable.length, id, 0, &ca);
      if (code != 0) {
        statement.sqlcode = code;
        return statement;
      }
      statement.text.replace(colon + 1, name.size(), std::string(name.size(), ' '));
    }
    sqla_task* tasks = nullptr;
    int32_t count = 0;
    statement.sqlcode = sqlacmpl(statement.text.c_str(), 1, &tasks, &count, &ca);
    if (tasks != nullptr) statement.tasks.assign(tasks, tasks + count);
    std::free(tasks);
    // A WHENEVER statement sets or drops its condition's label for the
    // statements compiled after it.
    for (const sqla_task& task : statement.tasks) {
      if (task.task < kSqlaTaskWheneverError || task.task > kSqlaTaskWheneverNotFound) continue;
      std::string& label = labels_[task.task - kSqlaTaskWheneverError];
      if (task.value == kSqlaWheneverContinue) {
        label.clear();
      } else if (task.value > 0) {
        label = statement.text.substr(static_cast<size_t>(task.value));
        label = label.substr(0, label.find(' '));
      }
    }
    std::copy(std::begin(labels_), std::end(labels_), std::begin(statement.labels));
    return statement;
  }

  int32_t End(bool keep) { return sqlafini(keep ? 1 : 0, &ca); }

  // Runs the statement's calls; answers the label a WHENEVER test jumped
  // to, or "" when the statement ran to its end.
  std::string Run(const Statement& statement) {
    int16_t section = 0, descriptor = 0, index = 0;
    bool input = false, output = false;
    const std::vector<sqla_task>& tasks = statement.tasks;
    for (size_t i = 0; i < tasks.size(); ++i) {
      int32_t value = tasks[i].value;
      switch (tasks[i].task) {
        case kSqlaTaskStart:
          section = static_cast<int16_t>(value);
          sqlastrt(programId_, 0, &ca);
          break;
        case kSqlaTaskAllocInput:
        case kSqlaTaskAllocOutput:
          descriptor = tasks[i].task == kSqlaTaskAllocInput ? kSqlaInputDescriptor : kSqlaOutputDescriptor;
          (tasks[i].task == kSqlaTaskAllocInput ? input : output) = true;
          index = 0;
          sqlaaloc(descriptor, static_cast<int16_t>(value), section, 0);
          break;
        case kSqlaTaskHostVariable: {
          const Variable& variable = variables_.at(ids_.at(value));
          void* indicator = nullptr;
          if (i + 1 < tasks.size() && tasks[i + 1].task == kSqlaTaskHostVariable && tasks[i + 1].value < 0) {
            indicator = variables_.at(ids_.at(-tasks[++i].value)).data;
          }
          sqlastlv(descriptor, index++, variable.type, variable.length, variable.data, indicator, 0);
          break;
        }
        case kSqlaTaskCall:
          sqlacall(static_cast<int16_t>(value), section, input ? kSqlaInputDescriptor : 0,
                   output ? kSqlaOutputDescriptor : 0, 0);
          break;
        case kSqlaTaskStop:
          sqlastop(0);
          break;
        case kSqlaTaskWheneverError:
        case kSqlaTaskWheneverWarning:
        case kSqlaTaskWheneverNotFound:
          if (value == kSqlaWheneverTest && Holds(tasks[i].task)) {
            sqlastop(0);
            return statement.labels[tasks[i].task - kSqlaTaskWheneverError];
          }
          break;
        default:
          break;
      }
    }
    return "";
  }

  sqlca ca{};

private:
  bool Holds(int32_t condition) const {
    switch (condition) {
      case kSqlaTaskWheneverError:
        return ca.sqlcode < 0;
      case kSqlaTaskWheneverWarning:
        return (ca.sqlcode > 0 && ca.sqlcode != 100) || ca.sqlwarn[0] == 'W';
      default:
        return ca.sqlcode == 100;
    }
  }

  std::map<std::string, Variable> variables_;
  std::map<int32_t, std::string> ids_;
  int32_t lastId_ = 1000;
  std::string labels_[3];
  char programId_[kSqlaProgramIdLength + 1];
};
