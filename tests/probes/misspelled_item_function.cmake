# Passes only when the probe fails to build, with the missing-declaration error in either compiler's wording
# (GCC: "no previous declaration for", Clang: "no previous prototype for"). Called with BUILD_DIR.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target misspelled_item_probe
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc EQUAL 0)
  message(FATAL_ERROR "the misspelled item function built:\n${out}")
endif()
if(NOT out MATCHES "error: no previous (declaration|prototype) for [^\n]*VarAttrs_pressure_Value")
  message(FATAL_ERROR "the build failed, but not for the misspelled item function:\n${out}")
endif()
