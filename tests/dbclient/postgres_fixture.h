#pragma once
#include <string>

#include "dbclient/uidcache.h"
#include "tests/dbclient/dbfixture.h"
#include "tests/dbclient/procserver_fixture.h"

// A procedure server of the test's own, and the data sources "tq5pg" (as
// the cluster's administrator) and "tq5pgalice" (as the caller) on the
// PostgreSQL server that the test set-up starts (pg_cluster.sh, TQ5_PG_DIR
// names its directory); without one the tests skip. The suites of such
// tests are named *Postgres*: they run under the ctest fixture only.
class PostgresServerTest : public ProcedureServerTest {
protected:
  void SetUp() override {
    std::string port;
    std::string cluster = PostgresClusterDirectory(&port);
    if (cluster.empty()) {
      GTEST_SKIP() << "no PostgreSQL server: these tests run under the ctest fixture that "
                      "starts one (tests/dbclient/pg_cluster.sh), and skip when the "
                      "PostgreSQL binaries are absent";
    }
    ProcedureServerTest::SetUp();
    AddDataSource("tq5pg", PostgresDataSource(cluster, port, kClusterAdministrator));
    AddDataSource("tq5pgalice", PostgresDataSource(cluster, port));
    ResetUidCache();
  }
  void TearDown() override {
    ResetUidCache();
    if (!directory_.empty()) ProcedureServerTest::TearDown();
  }
};
