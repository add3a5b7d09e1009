# Installs the build tree into a prefix inside it, configures and builds the consumer project against that
# prefix with nothing set but CMAKE_PREFIX_PATH, and runs it on the installed library: it must show the device
# name that the installed ddhost shows. Called with BUILD_DIR, SOURCE_DIR, GENERATOR and LIBRARY (the library's
# path under the prefix).
set(prefix ${BUILD_DIR}/install-test/prefix)
set(work ${BUILD_DIR}/install-test/consumer)
file(REMOVE_RECURSE ${BUILD_DIR}/install-test)

# Runs the command after `output`, keeping what it prints in `output`; stops the test when it fails.
function(run output)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command} failed (${rc}):\n${out}\n${err}")
  endif()
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

run(installed ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
run(configured ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${work} -G ${GENERATOR} -DCMAKE_PREFIX_PATH=${prefix})
run(built ${CMAKE_COMMAND} --build ${work})
run(consumer ${work}/consumer ${prefix}/${LIBRARY})
run(ddhost ${prefix}/bin/ddhost info)
run(ran ${prefix}/bin/ddhost run refresh_alerts)  # with the simulated device's values installed beside it

if(NOT consumer MATCHES "^DeviceName: [^\n]+\n$")
  message(FATAL_ERROR "the consumer printed no device name:\n${consumer}")
endif()
string(FIND "\n${ddhost}" "\n${consumer}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the consumer's device name is not the installed ddhost's:\n${consumer}\n${ddhost}")
endif()
message("${consumer}")
