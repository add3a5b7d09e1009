# Installs the build tree into a prefix inside it, then configures, builds and runs the consumer project
# against that prefix. Called with BUILD_DIR, SOURCE_DIR, GENERATOR and CONSUMER_FLAGS (compile and link flags the
# consumer needs to match the installed build, e.g. its sanitizers).
set(prefix ${BUILD_DIR}/install-test/prefix)
set(work ${BUILD_DIR}/install-test/consumer)
file(REMOVE_RECURSE ${BUILD_DIR}/install-test)
foreach(step
    "${CMAKE_COMMAND};--install;${BUILD_DIR};--prefix;${prefix}"
    "${CMAKE_COMMAND};-S;${SOURCE_DIR};-B;${work};-G;${GENERATOR};-DCMAKE_PREFIX_PATH=${prefix};-DCMAKE_CXX_FLAGS=${CONSUMER_FLAGS};-DCMAKE_EXE_LINKER_FLAGS=${CONSUMER_FLAGS}"
    "${CMAKE_COMMAND};--build;${work}"
    "${work}/consumer"
    "${prefix}/bin/ddhost;info"
    "${prefix}/bin/ddhost;run;refresh_alerts")  # with the simulated device's values installed beside it
  execute_process(COMMAND ${step} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${step} failed (${rc}):\n${out}\n${err}")
  endif()
  if(step STREQUAL "${work}/consumer" AND NOT out STREQUAL "T88 V02.02\n")
    message(FATAL_ERROR "the consumer printed \"${out}\", not the device's name")
  endif()
  string(APPEND shown "${out}")
endforeach()
message("${shown}")
