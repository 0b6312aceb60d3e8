# Runs one behaviour test: HOST, PROGRAM, EXPECTED, MODE (source, image or
# reload) and WORK (the image file of the image mode). The output of the
# run, with the exit code on a last line "exit N", must equal the expected
# file. In the image mode the output is the save's (its compile messages,
# such as warnings) followed by the run's; a program that does not compile
# has no image, and its output is the save's alone. An image read and
# archived again must give the same bytes. Each run has a fresh current
# directory of its own, so programs that make files never meet.
set(_directory ${WORK}.${MODE}.run)
file(REMOVE_RECURSE ${_directory})
file(MAKE_DIRECTORY ${_directory})
if(MODE STREQUAL "image")
  execute_process(COMMAND ${HOST} --save-image ${WORK} ${PROGRAM}
                  OUTPUT_VARIABLE _output RESULT_VARIABLE _result)
  if(_result EQUAL 0)
    execute_process(COMMAND ${HOST} --load-image ${WORK} --save-image ${WORK}.again
                    RESULT_VARIABLE _again)
    if(NOT _again EQUAL 0)
      message(FATAL_ERROR "the image of ${PROGRAM} cannot be archived again")
    endif()
    file(SHA256 ${WORK} _written)
    file(SHA256 ${WORK}.again _rewritten)
    if(NOT _written STREQUAL _rewritten)
      message(FATAL_ERROR "the image of ${PROGRAM} archives again to other bytes")
    endif()
    execute_process(COMMAND ${HOST} --load-image ${WORK} WORKING_DIRECTORY ${_directory}
                    OUTPUT_VARIABLE _run RESULT_VARIABLE _result)
    string(APPEND _output "${_run}")
  endif()
elseif(MODE STREQUAL "reload")
  execute_process(COMMAND ${HOST} --image ${PROGRAM} WORKING_DIRECTORY ${_directory}
                  OUTPUT_VARIABLE _output RESULT_VARIABLE _result)
else()
  execute_process(COMMAND ${HOST} ${PROGRAM} WORKING_DIRECTORY ${_directory}
                  OUTPUT_VARIABLE _output RESULT_VARIABLE _result)
endif()
string(APPEND _output "exit ${_result}\n")
file(READ ${EXPECTED} _expected)
if(NOT _output STREQUAL _expected)
  message(FATAL_ERROR "output differs from ${EXPECTED}:\n--- got\n${_output}--- expected\n${_expected}")
endif()
