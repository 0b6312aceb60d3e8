# Runs one behaviour test: HOST, PROGRAM, EXPECTED, MODE (source or image)
# and WORK (the image file of the image mode). The output of the run, with
# the exit code on a last line "exit N", must equal the expected file.
if(MODE STREQUAL "image")
  execute_process(COMMAND ${HOST} --save-image ${WORK} ${PROGRAM}
                  OUTPUT_VARIABLE _saved RESULT_VARIABLE _result)
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "saving the image failed (${_result}):\n${_saved}")
  endif()
  execute_process(COMMAND ${HOST} --load-image ${WORK}
                  OUTPUT_VARIABLE _output RESULT_VARIABLE _result)
else()
  execute_process(COMMAND ${HOST} ${PROGRAM} OUTPUT_VARIABLE _output RESULT_VARIABLE _result)
endif()
string(APPEND _output "exit ${_result}\n")
file(READ ${EXPECTED} _expected)
if(NOT _output STREQUAL _expected)
  message(FATAL_ERROR "output differs from ${EXPECTED}:\n--- got\n${_output}--- expected\n${_expected}")
endif()
