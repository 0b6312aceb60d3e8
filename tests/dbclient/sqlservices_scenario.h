#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dbclient/cliconnect.h"
#include "dbclient/clidiag.h"
#include "dbclient/executesql.h"
#include "dbclient/sqlcodes.h"
#include "dbclient/sqlrun.h"
#include "tests/dbclient/dbfixture.h"
#include "tests/dbclient/embedded_module.h"

// One program's embedded SQL, precompiled against a database and run
// there: the same on every database the client serves.
struct ItemsProgram {
  int32_t hid = 0, hqty = 0, outid = 0, outqty = 0;
  char hname[10] = {};     // String * 10
  char hnote[20] = {};     // String * 20
  char outname[10] = {};
  char shortnote[3] = {};  // String * 3: cuts longer notes
  int16_t noteind = 0, shortind = 0;
  EmbeddedModule module;

  ItemsProgram() {
    module.Declare("hid", kSqlTypeInteger, 4, &hid);
    module.Declare("hqty", kSqlTypeInteger, 4, &hqty);
    module.Declare("outid", kSqlTypeInteger, 4, &outid);
    module.Declare("outqty", kSqlTypeInteger, 4, &outqty);
    module.Declare("hname", kSqlTypeChar, 10, hname);
    module.Declare("hnote", kSqlTypeChar, 20, hnote);
    module.Declare("outname", kSqlTypeChar, 10, outname);
    module.Declare("shortnote", kSqlTypeChar, 3, shortnote);
    module.Declare("noteind", kSqlTypeSmallint, 2, &noteind);
    module.Declare("shortind", kSqlTypeSmallint, 2, &shortind);
  }

  static void Fixed(char* field, size_t size, const std::string& text) {
    std::memset(field, ' ', size);
    std::memcpy(field, text.data(), text.size());
  }
  void Item(int32_t id, const std::string& name, int32_t qty, const char* note) {
    hid = id;
    hqty = qty;
    Fixed(hname, sizeof hname, name);
    Fixed(hnote, sizeof hnote, note != nullptr ? note : "");
    noteind = note != nullptr ? 0 : -1;
  }
};

inline void CreateItemsTable(const char* database) {
  int16_t result = 0;
  ExecuteSQL("DROP TABLE IF EXISTS items", &result, database);
  ASSERT_EQ(ExecuteSQL("CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(20),"
                       " qty INTEGER, note VARCHAR(20))",
                       &result, database),
            nullptr)
      << CliDiagnosticBuffer();
}

// The count of the items from a connection of its own (what the runs left
// committed).
inline std::string CommittedItems(const char* database) {
  SQLHENV environment = nullptr;
  SQLHDBC connection = nullptr;
  if (ConnectDatabase(&environment, &connection, database) != nullptr) return "<no connection>";
  std::string ids = QueryText(connection, "SELECT COUNT(*) FROM items");
  DisconnectDatabase(environment, connection);
  return ids;
}

inline void RunItemsScenario(const char* database, const std::string& directory) {
  CreateItemsTable(database);
  ItemsProgram program;
  EmbeddedModule& m = program.module;
  std::string bindFile = directory + "/items.bnd";
  ASSERT_EQ(m.Begin("ITEMS", database, bindFile), 0) << m.ca.sqlerrmc;

  auto compile = [&](const std::string& text) {
    EmbeddedModule::Statement statement = m.Compile(text);
    EXPECT_EQ(statement.sqlcode, 0) << text << ": " << std::string(m.ca.sqlerrmc, m.ca.sqlerrml);
    return statement;
  };
  auto onError = compile("WHENEVER SQLERROR GOTO failed");
  auto insert = compile("INSERT INTO items (id, name, qty, note) VALUES (:hid, :hname, :hqty, :hnote :noteind)");
  auto selectInto = compile("SELECT name, qty INTO :outname, :outqty FROM items WHERE id = :hid");
  auto update = compile("UPDATE items SET qty = qty + :hqty WHERE id = :hid");
  auto remove = compile("DELETE FROM items WHERE id = :hid");
  auto declare = compile("DECLARE c CURSOR FOR SELECT id, name FROM items WHERE qty >= :hqty ORDER BY id");
  auto open = compile("OPEN c");
  auto fetch = compile("FETCH c INTO :outid, :outname");
  auto close = compile("CLOSE c");
  auto commit = compile("COMMIT");
  auto rollback = compile("ROLLBACK WORK");
  auto noteNoIndicator = compile("SELECT note INTO :shortnote FROM items WHERE id = :hid");
  auto onWarning = compile("WHENEVER SQLWARNING GOTO warned");
  auto onNotFound = compile("WHENEVER NOT FOUND GOTO done");
  auto note = compile("SELECT note INTO :shortnote INDICATOR :shortind FROM items WHERE id = :hid");
  ASSERT_EQ(m.End(true), 0) << m.ca.sqlerrmc;

  // The task list of a SELECT INTO: its input and output descriptors, the
  // call, the test of the one WHENEVER condition set so far, the stop.
  const std::vector<std::pair<int32_t, int32_t>> expected = {
      {kSqlaTaskStart, 2}, {kSqlaTaskAllocInput, 1}, {kSqlaTaskHostVariable, 1008},
      {kSqlaTaskAllocOutput, 2}, {kSqlaTaskHostVariable, 1006}, {kSqlaTaskHostVariable, 1007},
      {kSqlaTaskCall, kSqlaCallSelectInto}, {kSqlaTaskWheneverError, kSqlaWheneverTest},
      {kSqlaTaskStop, 0}};
  std::vector<std::pair<int32_t, int32_t>> got;
  for (const sqla_task& task : selectInto.tasks) got.emplace_back(task.task, task.value);
  EXPECT_EQ(got, expected);
  // The indicator follows its variable, negated, outside the count.
  EXPECT_EQ(insert.tasks[1].task, kSqlaTaskAllocInput);
  EXPECT_EQ(insert.tasks[1].value, 4);
  EXPECT_EQ(insert.tasks[6].value, -1005);
  EXPECT_TRUE(declare.tasks.empty());
  ASSERT_EQ(onError.tasks.size(), 1u);
  EXPECT_EQ(onError.tasks[0].task, kSqlaTaskWheneverError);
  // The package store and the bind file hold the statements with markers,
  // never a host variable's name.
  std::ifstream bind(bindFile);
  std::stringstream content;
  content << bind.rdbuf();
  std::string text = content.str();
  EXPECT_EQ(text.rfind("TQ5BIND 1\npackage ", 0), 0u) << text;
  EXPECT_NE(text.find("section 2 O452:10 O496:4 I496:4\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("hid"), std::string::npos) << text;
  EXPECT_EQ(text.find("outname"), std::string::npos) << text;
  {
    SQLHENV environment = nullptr;
    SQLHDBC connection = nullptr;
    ASSERT_EQ(ConnectDatabase(&environment, &connection, database), nullptr);
    EXPECT_EQ(QueryText(connection, "SELECT COUNT(*) FROM tq5cli.sections WHERE pkgname = 'ITEMS'"), "7");
    std::string stored = QueryText(connection, "SELECT sqltext FROM tq5cli.sections WHERE pkgname = 'ITEMS' AND sectno = 3");
    EXPECT_EQ(stored.substr(0, 28), "UPDATE items SET qty = qty +");
    EXPECT_EQ(stored.find(':'), std::string::npos) << stored;
    EXPECT_EQ(stored.find("hqty"), std::string::npos) << stored;
    DisconnectDatabase(environment, connection);
  }

  // A run that ends well keeps its work.
  SqlRunBegin(database);
  const std::vector<std::tuple<int, const char*, int, const char*>> items = {
      {1, "apple", 5, "abcdefgh"}, {2, "pear", 7, nullptr}, {3, "plum", 9, "x"}};
  for (const auto& [id, name, qty, itemNote] : items) {
    program.Item(id, name, qty, itemNote);
    EXPECT_EQ(m.Run(insert), "");
    EXPECT_EQ(m.ca.sqlcode, 0) << m.ca.sqlerrmc;
    EXPECT_EQ(m.ca.sqlerrd[2], 1);
  }
  program.hid = 2;
  EXPECT_EQ(m.Run(selectInto), "");
  EXPECT_EQ(m.ca.sqlcode, 0) << m.ca.sqlerrmc;
  EXPECT_EQ(std::string(program.outname, 10), "pear      ");
  EXPECT_EQ(program.outqty, 7);
  program.hid = 99;
  EXPECT_EQ(m.Run(selectInto), "");
  EXPECT_EQ(m.ca.sqlcode, 100);
  program.hid = 1;
  program.hqty = 10;
  EXPECT_EQ(m.Run(update), "");
  EXPECT_EQ(m.ca.sqlcode, 0);
  program.hid = 99;
  EXPECT_EQ(m.Run(update), "");
  EXPECT_EQ(m.ca.sqlcode, 100);
  program.hid = 3;
  EXPECT_EQ(m.Run(remove), "");
  EXPECT_EQ(m.ca.sqlcode, 0);
  EXPECT_EQ(m.ca.sqlerrd[2], 1);

  // The cursor loop: rows until SQLCODE 100; then a FETCH of the closed
  // cursor fails, and WHENEVER SQLERROR jumps.
  program.hqty = 6;
  EXPECT_EQ(m.Run(open), "");
  EXPECT_EQ(m.ca.sqlcode, 0) << m.ca.sqlerrmc;
  std::string fetched;
  for (int guard = 0; guard < 10; ++guard) {
    EXPECT_EQ(m.Run(fetch), "");
    if (m.ca.sqlcode != 0) break;
    fetched += std::to_string(program.outid) + ":" + std::string(program.outname, 10) + ";";
  }
  EXPECT_EQ(m.ca.sqlcode, 100);
  EXPECT_EQ(fetched, "1:apple     ;2:pear      ;");
  EXPECT_EQ(m.Run(close), "");
  EXPECT_EQ(m.ca.sqlcode, 0);
  EXPECT_EQ(m.Run(fetch), "failed");
  EXPECT_EQ(m.ca.sqlcode, kSqlcodeCursorNotOpen);
  // The cursor opens again, with new input.
  program.hqty = 8;
  EXPECT_EQ(m.Run(open), "");
  EXPECT_EQ(m.Run(fetch), "");
  EXPECT_EQ(program.outid, 1);
  EXPECT_EQ(m.Run(close), "");

  // A text cut to its variable: SQLWARN0 and SQLWARN1, the indicator
  // holds the full length; SQLWARNING jumps.
  program.hid = 1;
  EXPECT_EQ(m.Run(note), "warned");
  EXPECT_EQ(m.ca.sqlcode, 0);
  EXPECT_EQ(m.ca.sqlwarn[0], 'W');
  EXPECT_EQ(m.ca.sqlwarn[1], 'W');
  EXPECT_EQ(std::string(program.shortnote, 3), "abc");
  EXPECT_EQ(program.shortind, 8);
  // NULL goes to the indicator; without one it is an error.
  program.hid = 2;
  EXPECT_EQ(m.Run(note), "");
  EXPECT_EQ(m.ca.sqlcode, 0);
  EXPECT_EQ(m.ca.sqlwarn[0], 0);
  EXPECT_EQ(program.shortind, -1);
  EXPECT_EQ(m.Run(noteNoIndicator), "failed");
  EXPECT_EQ(m.ca.sqlcode, kSqlcodeNullWithoutIndicator);
  program.hid = 99;
  EXPECT_EQ(m.Run(note), "done");
  EXPECT_EQ(m.ca.sqlcode, 100);

  // COMMIT keeps, ROLLBACK drops what came after it.
  EXPECT_EQ(m.Run(commit), "");
  EXPECT_EQ(m.ca.sqlcode, 0) << m.ca.sqlerrmc;
  program.Item(10, "fig", 1, nullptr);
  EXPECT_EQ(m.Run(insert), "");
  EXPECT_EQ(m.Run(rollback), "");
  EXPECT_EQ(m.ca.sqlcode, 0) << m.ca.sqlerrmc;
  program.hid = 10;
  EXPECT_EQ(m.Run(selectInto), "");  // compiled before WHENEVER NOT FOUND
  EXPECT_EQ(m.ca.sqlcode, 100);
  // A duplicate key: a negative SQLCODE of the constraint class.
  program.Item(1, "again", 1, nullptr);
  EXPECT_EQ(m.Run(insert), "failed");
  EXPECT_EQ(m.ca.sqlcode, kSqlcodeDuplicateKey) << std::string(m.ca.sqlerrmc, m.ca.sqlerrml);
  EXPECT_EQ(std::string(m.ca.sqlstate, 2), "23");
  EXPECT_GT(m.ca.sqlerrml, 0);
  EXPECT_EQ(SqlRunEnd(true, nullptr), 0);
  EXPECT_EQ(CommittedItems(database), "2");

  // A run that ends in an error leaves nothing behind.
  SqlRunBegin(database);
  program.Item(20, "kiwi", 1, nullptr);
  EXPECT_EQ(m.Run(insert), "");
  EXPECT_EQ(m.ca.sqlcode, 0);
  EXPECT_EQ(SqlRunEnd(false, nullptr), 0);
  EXPECT_EQ(CommittedItems(database), "2");
}
