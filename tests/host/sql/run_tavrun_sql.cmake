# Runs one embedded-SQL program through Tavrun: TAVRUN, PROGRAM, EXPECTED,
# WORK (a directory made afresh) and DATABASE ("embedded" for the embedded
# default database, "postgres" for the server of the PostgreSQL fixture,
# whose directory PG_DIR names; without that server the test is skipped).
# The output, with the exit status on a last line "exit N", must equal the
# expected file.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/db)
set(ENV{TQ5DBDIR} ${WORK}/db)
set(ENV{ODBCINI} ${WORK}/odbc.ini)
unset(ENV{TQ5DBDFT})
unset(ENV{PROMPTPW})
file(WRITE ${WORK}/odbc.ini "")
if(DATABASE STREQUAL "postgres")
  if(NOT EXISTS ${PG_DIR}/ready)
    message("SKIPPED: no PostgreSQL server")
    return()
  endif()
  file(READ ${PG_DIR}/ready _port)
  string(STRIP "${_port}" _port)
  file(WRITE ${WORK}/odbc.ini "[tq5pg]\nDriver=PostgreSQL Unicode\nServername=${PG_DIR}\n"
             "Port=${_port}\nDatabase=tq5test\nUsername=tq5admin\n")
  set(_name tq5pg)
else()
  set(_name sample)
endif()
get_filename_component(_file ${PROGRAM} NAME)
configure_file(${PROGRAM} ${WORK}/${_file} COPYONLY)
execute_process(COMMAND ${TAVRUN} ${_file} Main ${_name} WORKING_DIRECTORY ${WORK}
                INPUT_FILE /dev/null OUTPUT_VARIABLE _output RESULT_VARIABLE _result)
string(APPEND _output "exit ${_result}\n")
file(READ ${EXPECTED} _expected)
if(NOT _output STREQUAL _expected)
  message(FATAL_ERROR "output differs from ${EXPECTED}:\n--- got\n${_output}--- expected\n${_expected}")
endif()
