# Installs the build tree BUILD into a fresh prefix under WORK and checks
# the server directory it lays out: exactly the programs, templates and
# stub objects in bin/, the libraries in dll/ (libKorvine2.so a link), the include files
# (the BASIC ones in INCLUDE/, the C header in include/),
# function/ with the build service libferrox.so, and each program and
# library finding the client library of the prefix through its own run
# path. Then the installed
# Tavrun runs PROGRAM (RUNNER, run_tavrun_sql.cmake, against EXPECTED).
file(REMOVE_RECURSE ${WORK})
set(_prefix ${WORK}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${_prefix}
                OUTPUT_VARIABLE _log ERROR_VARIABLE _log RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "the install failed:\n${_log}")
endif()

macro(expect_files folder)
  if(NOT IS_DIRECTORY ${_prefix}/${folder})
    message(FATAL_ERROR "the install has no ${folder}/")
  endif()
  file(GLOB _found RELATIVE ${_prefix}/${folder} LIST_DIRECTORIES true ${_prefix}/${folder}/*)
  list(SORT _found)
  set(_wanted ${ARGN})
  list(SORT _wanted)
  if(NOT "${_found}" STREQUAL "${_wanted}")
    message(FATAL_ERROR "${folder}/ holds \"${_found}\", not \"${_wanted}\"")
  endif()
endmacro()
expect_files(bin Tavrun Dorvik tq5srv libkavromin.so libzeltroda.so sptarget.o zeltroda.o)
expect_files(dll libKorvinel.so libKorvine2.so libtq5cli.so libtq5rvn.so)
expect_files(function libferrox.so)
expect_files(include tq5sqleproc.h)
file(GLOB _includes RELATIVE ${SOURCE}/INCLUDE ${SOURCE}/INCLUDE/*)
expect_files(INCLUDE ${_includes})
if(NOT IS_SYMLINK ${_prefix}/dll/libKorvine2.so)
  message(FATAL_ERROR "dll/libKorvine2.so is not a link to libKorvinel.so")
endif()

file(GET_RUNTIME_DEPENDENCIES
     EXECUTABLES ${_prefix}/bin/Tavrun ${_prefix}/bin/Dorvik ${_prefix}/bin/tq5srv
     LIBRARIES ${_prefix}/dll/libKorvinel.so ${_prefix}/dll/libtq5rvn.so ${_prefix}/function/libferrox.so
     RESOLVED_DEPENDENCIES_VAR _resolved UNRESOLVED_DEPENDENCIES_VAR _unresolved)
list(FILTER _resolved INCLUDE REGEX "libtq5cli\\.so$")
set(_files)
foreach(_library ${_resolved})
  file(REAL_PATH ${_library} _file)
  list(APPEND _files ${_file})
endforeach()
list(REMOVE_DUPLICATES _files)
file(REAL_PATH ${_prefix}/dll/libtq5cli.so _installed)
if(NOT "${_files}" STREQUAL "${_installed}" OR _unresolved)
  message(FATAL_ERROR "the client library resolves to \"${_files}\"; unresolved: \"${_unresolved}\"")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -DTAVRUN=${_prefix}/bin/Tavrun -DPROGRAM=${PROGRAM}
                        -DEXPECTED=${EXPECTED} -DWORK=${WORK}/run -DDATABASE=embedded
                        -DINCLUDE=${_prefix}/INCLUDE/SQLCA.BAS -P ${RUNNER}
                RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "the installed Tavrun does not run ${PROGRAM}")
endif()
