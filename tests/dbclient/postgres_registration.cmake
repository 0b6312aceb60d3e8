# Fails when a case of a *Postgres* suite is registered as a test of its
# own: those cases run only inside their folder's NAME.postgres test, under
# the PostgreSQL fixture; outside it each would only report a skip. CTEST
# and BUILD name the test driver and the build tree.
execute_process(COMMAND ${CTEST} --test-dir ${BUILD} -N
                OUTPUT_VARIABLE _listing RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "ctest cannot list the tests of ${BUILD}")
endif()
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]*Postgres[^\n]*" _outside "${_listing}")
if(_outside)
  list(JOIN _outside "\n" _outside)
  message(FATAL_ERROR "registered outside the PostgreSQL fixture:\n${_outside}")
endif()
