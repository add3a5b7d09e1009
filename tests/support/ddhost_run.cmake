# Runs ddhost as one ddhost test: the case file (written when the tests are configured) gives its arguments, the
# input it reads, the exit status it must end with and the expression its output (stdout, then stderr) must
# match. ctest's own output check ignores the exit status; this one fails a run that crashes after printing
# what was expected. Called with DDHOST and CASE.
include(${CASE})
execute_process(COMMAND ${DDHOST} ${args} INPUT_FILE ${input_file} RESULT_VARIABLE status
                OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(shown "${out}${err}")
if(NOT status STREQUAL exit_status)
  message(FATAL_ERROR "ddhost ${args}\nended with ${status}, not ${exit_status}; its output:\n${shown}")
endif()
if(NOT shown MATCHES "${expect}")
  message(FATAL_ERROR "ddhost ${args}\noutput does not match\n${expect}\nits output:\n${shown}")
endif()
message("${shown}")
