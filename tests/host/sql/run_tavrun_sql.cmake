# Runs one embedded-SQL program: TAVRUN, PROGRAM, EXPECTED, WORK (a
# directory made afresh) and DATABASE ("embedded" for the embedded default
# database, "postgres" for the server of the PostgreSQL fixture, whose
# directory PG_DIR names; without that server the test is skipped). MODE
# "source" (the default) runs it through Tavrun. With HOST (the test host),
# MODE "image" saves its image in one process, checks that the image read
# back archives again to the same bytes, and runs it from the image in a
# fresh process; MODE "reload" saves it and reads it back in the same
# process after the compiled program was removed. The output, with the exit
# status on a last line "exit N", must equal the expected file (in the
# image mode the save's output, its compile messages, comes first).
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

macro(run_step)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK} INPUT_FILE /dev/null
                  OUTPUT_VARIABLE _step RESULT_VARIABLE _result)
endmacro()

set(_host ${HOST} --console --database ${_name})
set(_image ${WORK}/program.image)
if(MODE STREQUAL "image")
  run_step(${_host} --save-image ${_image} ${_file})
  set(_output "${_step}")
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "the image of ${PROGRAM} cannot be saved:\n${_output}")
  endif()
  run_step(${_host} --load-image ${_image} --save-image ${_image}.again)
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "the image of ${PROGRAM} cannot be archived again:\n${_step}")
  endif()
  file(SHA256 ${_image} _written)
  file(SHA256 ${_image}.again _rewritten)
  if(NOT _written STREQUAL _rewritten)
    message(FATAL_ERROR "the image of ${PROGRAM} archives again to other bytes")
  endif()
  run_step(${_host} --load-image ${_image})
  string(APPEND _output "${_step}")
elseif(MODE STREQUAL "reload")
  run_step(${_host} --image ${_file})
  set(_output "${_step}")
else()
  run_step(${TAVRUN} ${_file} Main ${_name})
  set(_output "${_step}")
endif()
string(APPEND _output "exit ${_result}\n")
file(READ ${EXPECTED} _expected)
if(NOT _output STREQUAL _expected)
  message(FATAL_ERROR "output differs from ${EXPECTED}:\n--- got\n${_output}--- expected\n${_expected}")
endif()
