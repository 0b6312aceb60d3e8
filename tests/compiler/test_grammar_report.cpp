// The parser generator's report: every rule that sets a parse-context flag
// for the scanner (its left side starts with "flag_") is reduced in a state
// whose only action is that reduction by default, so the reduction runs
// before the next token is scanned.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ReportState {
  int number;
  std::vector<std::string> actions;  // "TOKEN  shift, ..." / "$default  reduce using rule N (x)"
};

// The states of the report with their action lines (shifts, reductions,
// accept and error entries; gotos and items left out).
std::vector<ReportState> ReadStates(const std::string& path) {
  std::ifstream in(path);
  std::vector<ReportState> states;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("State ", 0) == 0 && line.find("conflicts") == std::string::npos) {
      states.push_back({std::stoi(line.substr(6)), {}});
      continue;
    }
    if (states.empty() || line.size() < 5 || line.compare(0, 4, "    ") != 0 || line[4] == ' ')
      continue;
    for (const char* kind : {"shift", "reduce using", "accept", "error"})
      if (line.find(kind) != std::string::npos) {
        states.back().actions.push_back(line.substr(4));
        break;
      }
  }
  return states;
}

std::string ReducedNonterminal(const std::string& action) {
  const auto open = action.find("reduce using rule");
  if (open == std::string::npos) return "";
  const auto paren = action.find('(', open);
  const auto close = action.find(')', paren);
  return action.substr(paren + 1, close - paren - 1);
}

TEST(GrammarReport, FlagRulesAreReducedWithoutALookahead) {
  const std::vector<ReportState> states = ReadStates(TQ5_GRAMMAR_REPORT);
  ASSERT_GT(states.size(), 100u) << TQ5_GRAMMAR_REPORT;
  std::set<std::string> flagRules;
  for (const ReportState& state : states)
    for (const std::string& action : state.actions) {
      const std::string reduced = ReducedNonterminal(action);
      if (reduced.rfind("flag_", 0) != 0) continue;
      flagRules.insert(reduced);
      EXPECT_EQ(state.actions.size(), 1u) << "state " << state.number << " reduces " << reduced;
      EXPECT_EQ(action.rfind("$default", 0), 0u) << "state " << state.number << ": " << action;
    }
  // The keywords whose flags the scanner needs for the next word.
  for (const char* rule : {"flag_as",
                           "flag_const",
                           "flag_class",
                           "flag_type",
                           "flag_sub",
                           "flag_function",
                           "flag_property_kind",
                           "flag_new",
                           "flag_set",
                           "flag_redim",
                           "flag_on",
                           "flag_on_event",
                           "flag_dglob",
                           "flag_dcst",
                           "flag_deftype",
                           "flag_typeof_is",
                           "flag_label_on",
                           "flag_resume_label_on",
                           "flag_debug_marker",
                           "flag_exec_sql",
                           "flag_constant_equal",
                           "flag_else"})
    EXPECT_TRUE(flagRules.count(rule)) << rule << " is never reduced";
}

}  // namespace
