# Runs one embedded-SQL program: TAVRUN, PROGRAM, INCLUDE, EXPECTED, WORK (a
# directory made afresh) and DATABASE ("embedded" for the embedded default
# database, "postgres" for the server of the PostgreSQL fixture, whose
# directory PG_DIR names; without that server the test is skipped). MODE
# "source" (the default) runs it through Tavrun. With HOST (the test host),
# MODE "image" saves its image in one process, checks that the image read
# back archives again to the same bytes, and runs it from the image in a
# fresh process; MODE "reload" saves it and reads it back in the same
# process after the compiled program was removed; MODE "concurrent" runs it
# through Tavrun eight times at once (on PostgreSQL in a database that
# PG_SCRIPT, the cluster's script, makes afresh for them, so that all eight
# are the database's first runs). The output, with the exit status on a
# last line "exit N", must equal the expected file (in the image mode the
# save's output, its compile messages, comes first; in the concurrent mode
# that of every run).
#
# A program that calls stored procedures names their BASIC sources in
# PROCEDURES (a directory), with LIBRARY (the procedure library's name),
# ENTRIES, BUILDER (Dorvik), PROCSERVER (tq5srv) and SERVER (the server
# directory, whose function directory holds the build service): a
# procedure server of the test's own, with the test's user as builder and
# WORK as build root, starts; Dorvik builds and catalogs the sources into WORK/procs/LIBRARY.bof
# and WORK/procs/libLIBRARY.so; the server serves them while the program
# runs. With SQLCA_IN_PROCEDURES, INCLUDE is copied in as sqlca.bas and
# built ahead of them, as a user's build names it.
# DBWAIT, when given, is the database's lock wait (TQ5DBWAIT) of the
# program and of the procedures it calls.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/db)
set(ENV{TQ5DBDIR} ${WORK}/db)
set(ENV{ODBCINI} ${WORK}/odbc.ini)
unset(ENV{TQ5DBDFT})
unset(ENV{PROMPTPW})
if(DBWAIT)
  set(ENV{TQ5DBWAIT} ${DBWAIT})
else()
  unset(ENV{TQ5DBWAIT})
endif()
file(WRITE ${WORK}/odbc.ini "")
if(DATABASE STREQUAL "postgres")
  if(NOT EXISTS ${PG_DIR}/ready)
    message("SKIPPED: no PostgreSQL server")
    return()
  endif()
  file(READ ${PG_DIR}/ready _port)
  string(STRIP "${_port}" _port)
  set(_pg_database tq5test)
  if(MODE STREQUAL "concurrent")
    set(_pg_database tq5first)
    execute_process(COMMAND ${PG_SCRIPT} database ${PG_DIR} ${_pg_database} RESULT_VARIABLE _made
                    OUTPUT_VARIABLE _said ERROR_VARIABLE _said)
    if(NOT _made EQUAL 0)
      message(FATAL_ERROR "the database ${_pg_database} cannot be made:\n${_said}")
    endif()
  endif()
  file(WRITE ${WORK}/odbc.ini "[tq5pg]\nDriver=PostgreSQL Unicode\nServername=${PG_DIR}\n"
             "Port=${_port}\nDatabase=${_pg_database}\nUsername=tq5admin\n")
  set(_name tq5pg)
else()
  set(_name sample)
endif()
# The program takes the SQL communication area from INCLUDE/SQLCA.BAS, which
# is compiled first (INCLUDE names that file), as a user's run takes it.
get_filename_component(_file ${PROGRAM} NAME)
configure_file(${PROGRAM} ${WORK}/${_file} COPYONLY)
configure_file(${INCLUDE} ${WORK}/SQLCA.BAS COPYONLY)
set(_files SQLCA.BAS ${_file})

# Ends the procedure server, if the program has one, whatever it does at
# exit: SIGTERM through the limit, and SIGKILL to the limit's process group
# after a grace.
macro(stop_server)
  if(PROCEDURES)
    file(STRINGS ${WORK}/tq5srv.pid _server_pid)
    execute_process(COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/../../stop_process.sh ${_server_pid} ${WORK}/tq5srv.log)
  endif()
endmacro()

if(PROCEDURES)
  set(_procs ${WORK}/procs)
  file(MAKE_DIRECTORY ${_procs})
  file(GLOB _sources RELATIVE ${PROCEDURES} ${PROCEDURES}/*.bas)
  foreach(_source ${_sources})
    configure_file(${PROCEDURES}/${_source} ${_procs}/${_source} COPYONLY)
  endforeach()
  if(SQLCA_IN_PROCEDURES)
    configure_file(${INCLUDE} ${_procs}/sqlca.bas COPYONLY)
    list(PREPEND _sources sqlca.bas)
  endif()
  string(JOIN "|" _list ${_sources})
  string(REPLACE "," " " _entries "${ENTRIES}")
  # The build service and the run path find the server directory in
  # SPSERVER; the workers get it, the database settings and the locale (the
  # object file's code page is the builder's) from the configuration.
  set(ENV{SPSERVER} ${SERVER})
  execute_process(COMMAND id -un OUTPUT_VARIABLE _user OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(WRITE ${WORK}/tq5srv.conf "procedure_dir = ${WORK}\nprocedure_dir = ${SERVER}/function\n"
                                 "builder = ${_user}\nbuild_root = ${WORK}\n"
                                 "env = TQ5DBDIR\nenv = ODBCINI\nenv = SPSERVER\nenv = TQ5DBWAIT\n"
                                 "env = LANG\nenv = LC_ALL\nenv = LC_CTYPE\n")
  # Started under a time limit (killed 10 s after it), so that a test cut
  # short leaves no server behind; the limit leads a process group of its
  # own with the server, which the stop at the end ends.
  execute_process(COMMAND sh -c "timeout -k 10 900 \"$0\" \"$1\" </dev/null >\"$2\" 2>&1 & echo $! >\"$3\""
                          ${PROCSERVER} ${WORK}/tq5srv.conf ${WORK}/tq5srv.log ${WORK}/tq5srv.pid)
  # The server is ready once its socket exists (a bounded wait).
  foreach(_try RANGE 400)
    if(EXISTS ${WORK}/db/run/tq5srv.sock)
      break()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.05)
  endforeach()
  execute_process(COMMAND ${BUILDER} ${LIBRARY} ${_entries} ${_procs} ${_name} ${_list} 1 0 0
                  WORKING_DIRECTORY ${_procs} INPUT_FILE /dev/null
                  OUTPUT_VARIABLE _built ERROR_VARIABLE _built RESULT_VARIABLE _result)
  if(NOT _result EQUAL 0)
    stop_server()
    file(READ ${WORK}/tq5srv.log _server)
    message(FATAL_ERROR "the procedures do not build:\n${_built}--- the procedure server's output\n${_server}")
  endif()
endif()

macro(fail message)
  stop_server()
  message(FATAL_ERROR "${message}")
endmacro()

macro(run_step)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK} INPUT_FILE /dev/null
                  OUTPUT_VARIABLE _step RESULT_VARIABLE _result)
endmacro()

set(_host ${HOST} --console --database ${_name})
set(_image ${WORK}/program.image)
if(MODE STREQUAL "image")
  run_step(${_host} --save-image ${_image} ${_files})
  set(_output "${_step}")
  if(NOT _result EQUAL 0)
    fail("the image of ${PROGRAM} cannot be saved:\n${_output}")
  endif()
  run_step(${_host} --load-image ${_image} --save-image ${_image}.again)
  if(NOT _result EQUAL 0)
    fail("the image of ${PROGRAM} cannot be archived again:\n${_step}")
  endif()
  file(SHA256 ${_image} _written)
  file(SHA256 ${_image}.again _rewritten)
  if(NOT _written STREQUAL _rewritten)
    fail("the image of ${PROGRAM} archives again to other bytes")
  endif()
  run_step(${_host} --load-image ${_image})
  string(APPEND _output "${_step}")
elseif(MODE STREQUAL "reload")
  run_step(${_host} --image ${_files})
  set(_output "${_step}")
elseif(MODE STREQUAL "concurrent")
  set(_runs 1 2 3 4 5 6 7 8)
  execute_process(COMMAND sh -c "for i in 1 2 3 4 5 6 7 8; do (\"$0\" \"$1\" Main \"$2\" </dev/null >run.$i 2>&1; echo \"exit $?\" >>run.$i) & done; wait"
                          ${TAVRUN} "SQLCA.BAS|${_file}" ${_name}
                  WORKING_DIRECTORY ${WORK})
  stop_server()
  file(READ ${EXPECTED} _expected)
  foreach(_run ${_runs})
    file(READ ${WORK}/run.${_run} _output)
    if(NOT _output STREQUAL _expected)
      message(FATAL_ERROR "run ${_run} of eight at once differs from ${EXPECTED}:\n--- got\n${_output}--- expected\n${_expected}")
    endif()
  endforeach()
  return()
else()
  run_step(${TAVRUN} "SQLCA.BAS|${_file}" Main ${_name})
  set(_output "${_step}")
endif()
string(APPEND _output "exit ${_result}\n")
stop_server()
file(READ ${EXPECTED} _expected)
if(NOT _output STREQUAL _expected)
  set(_server)
  if(PROCEDURES)
    file(READ ${WORK}/tq5srv.log _server)
    set(_server "--- the procedure server's output\n${_server}")
  endif()
  message(FATAL_ERROR "output differs from ${EXPECTED}:\n--- got\n${_output}--- expected\n${_expected}${_server}")
endif()
