# Runs one behaviour test: TAVRUN, HOST, PROGRAM, EXPECTED, MODE (source,
# image or reload) and WORK (the image file of the image mode). The source
# mode runs the program's Main through the console host Tavrun; the image
# and reload modes run it from its image through the test host, which shows
# the run as Tavrun does. The output of the run, with the exit status on a
# last line "exit N", must equal the expected file. In the image mode the
# output is the save's (its compile messages, such as warnings) followed by
# the run's. A program that does not compile has no image: its expected
# output is Tavrun's (ending with status 3, no entry), and the image modes
# only check that the save fails. An image read and archived again must give
# the same bytes. Each run has a fresh current directory of its own, holding
# a copy of the program, so programs that make files never meet and modules
# are named alike in every mode.
set(_directory ${WORK}.${MODE}.run)
file(REMOVE_RECURSE ${_directory})
file(MAKE_DIRECTORY ${_directory})
get_filename_component(_file ${PROGRAM} NAME)
file(COPY ${PROGRAM} DESTINATION ${_directory})
# Natives that programs declare lie beside the test host.
get_filename_component(_natives ${HOST} DIRECTORY)
set(_run ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${_natives})
file(READ ${EXPECTED} _expected)
string(FIND "${_expected}" "exit 3\n" _noEntry REVERSE)

macro(run_step)
  execute_process(COMMAND ${_run} ${ARGN} WORKING_DIRECTORY ${_directory} INPUT_FILE /dev/null
                  OUTPUT_VARIABLE _step RESULT_VARIABLE _result)
endmacro()

macro(expect_no_image)
  if(_noEntry EQUAL -1)
    message(FATAL_ERROR "${PROGRAM} does not compile:\n${_output}")
  endif()
  return()
endmacro()

if(MODE STREQUAL "image")
  run_step(${HOST} --console --save-image ${WORK} ${_file})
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
  run_step(${HOST} --console --image ${_file})
  set(_output "${_step}")
  if(_result EQUAL 2)
    expect_no_image()
  endif()
else()
  run_step(${TAVRUN} ${_file} Main sample)
  set(_output "${_step}")
endif()
string(APPEND _output "exit ${_result}\n")
if(NOT _output STREQUAL _expected)
  message(FATAL_ERROR "output differs from ${EXPECTED}:\n--- got\n${_output}--- expected\n${_expected}")
endif()
