# Runs one behaviour test: TAVRUN, HOST, PROGRAM, EXPECTED, MODE (source,
# image or reload) and WORK (the image file of the image mode). The source
# mode runs the program's Main through the console host Tavrun; the image
# and reload modes run it from its image through the test host, which shows
# the run as Tavrun does. The output of the run, with the exit status on a
# last line "exit N", must equal the expected file. In the image mode the
# output is the save's (its compile messages, such as warnings) followed by
# the run's. A program that does not compile has no image: its expected
# output is Tavrun's (its compile messages, then no entry and status 3), and
# the image modes check that the compile failed with those messages; any
# other failure to save or to read an image fails the test. An image read
# and archived again must give the same bytes. Each run has a fresh current directory of its own, holding
# a copy of the program, so programs that make files never meet and modules
# are named alike in every mode. INCLUDES lists files compiled before the
# program (copied beside it), LIBRARIES a directory of the natives they
# declare, LATER (separated by commas) files compiled after the program.
set(_directory ${WORK}.${MODE}.run)
file(REMOVE_RECURSE ${_directory})
file(MAKE_DIRECTORY ${_directory})
string(REPLACE "," ";" _later "${LATER}")
set(_files)
foreach(_source ${INCLUDES} ${PROGRAM} ${_later})
  get_filename_component(_file ${_source} NAME)
  file(COPY ${_source} DESTINATION ${_directory})
  list(APPEND _files ${_file})
endforeach()
# Natives that programs declare lie beside the test host.
get_filename_component(_natives ${HOST} DIRECTORY)
if(LIBRARIES)
  string(APPEND _natives ":${LIBRARIES}")
endif()
set(_run ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${_natives})
file(READ ${EXPECTED} _expected)
# The compile messages of a program that does not compile: what its
# expected output holds before the end Tavrun gives it.
set(_noEntryEnd "Entry point not found\nexit 3\n")
string(FIND "${_expected}" "${_noEntryEnd}" _noEntry REVERSE)
string(LENGTH "${_expected}" _expectedLength)
string(LENGTH "${_noEntryEnd}" _noEntryLength)
math(EXPR _noEntryAt "${_expectedLength} - ${_noEntryLength}")
if(NOT _noEntry EQUAL _noEntryAt)
  set(_noEntry -1)
endif()

macro(run_step)
  execute_process(COMMAND ${_run} ${ARGN} WORKING_DIRECTORY ${_directory} INPUT_FILE /dev/null
                  OUTPUT_VARIABLE _step RESULT_VARIABLE _result)
endmacro()

# The test host ends with status 2 after compile errors, 64 when it
# cannot write or read an image.
macro(expect_no_image)
  if(_noEntry EQUAL -1 OR NOT _result EQUAL 2)
    message(FATAL_ERROR "${PROGRAM} has no image (status ${_result}):\n${_output}")
  endif()
  string(SUBSTRING "${_expected}" 0 ${_noEntry} _compileMessages)
  if(NOT _output STREQUAL _compileMessages)
    message(FATAL_ERROR "the compile messages differ from ${EXPECTED}:\n--- got\n${_output}--- expected\n${_compileMessages}")
  endif()
  return()
endmacro()

if(MODE STREQUAL "image")
  run_step(${HOST} --console --save-image ${WORK} ${_files})
  set(_output "${_step}")
  if(NOT _result EQUAL 0)
    expect_no_image()
  endif()
  run_step(${HOST} --load-image ${WORK} --save-image ${WORK}.again)
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "the image of ${PROGRAM} cannot be archived again")
  endif()
  file(SHA256 ${WORK} _written)
  file(SHA256 ${WORK}.again _rewritten)
  if(NOT _written STREQUAL _rewritten)
    message(FATAL_ERROR "the image of ${PROGRAM} archives again to other bytes")
  endif()
  run_step(${HOST} --console --load-image ${WORK})
  string(APPEND _output "${_step}")
elseif(MODE STREQUAL "reload")
  run_step(${HOST} --console --image ${_files})
  set(_output "${_step}")
  if(_result EQUAL 2 AND NOT _noEntry EQUAL -1)
    expect_no_image()
  endif()
else()
  string(JOIN "|" _list ${_files})
  run_step(${TAVRUN} ${_list} Main sample)
  set(_output "${_step}")
endif()
string(APPEND _output "exit ${_result}\n")
if(NOT _output STREQUAL _expected)
  message(FATAL_ERROR "output differs from ${EXPECTED}:\n--- got\n${_output}--- expected\n${_expected}")
endif()
