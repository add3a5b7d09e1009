# ddbench_false_refusals on a folder of known files: it checks the ELF files named *.so* (not a file of another name,
# nor one named so that is no ELF file, nor one behind a symbolic link), prints those refused, counts those for
# another kind of machine, and ends with status 1 only where a file for this machine is refused. Called with
# PROGRAM, LIBRARY (a library it takes) and DIR (a folder of its own).
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/inner)
file(COPY_FILE ${LIBRARY} ${DIR}/taken.so)
file(COPY_FILE ${LIBRARY} ${DIR}/inner/foreign.so.1)
file(COPY_FILE ${LIBRARY} ${DIR}/inner/not-named-so)
file(WRITE ${DIR}/notes.so.txt "not an ELF file\n")
file(CREATE_LINK ${DIR}/taken.so ${DIR}/inner/linked.so SYMBOLIC)
# e_machine, at byte 18, made EM_ARM (40).
execute_process(COMMAND sh -c "printf '\\050\\000' | dd of='${DIR}/inner/foreign.so.1' bs=1 seek=18 conv=notrunc status=none"
                RESULT_VARIABLE written)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the file for another machine could not be made")
endif()

# Runs the program on the folder: it must end with `status`, its last line counting `counts` (checked, refused,
# for another machine, folders unread) and each of the files `refused`, and no other, printed as refused.
function(expect status counts refused)
  execute_process(COMMAND ${PROGRAM} ${DIR} RESULT_VARIABLE ended OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REPLACE ";" "," listed "${out}")  # no line split in two where it holds a list's separator
  string(REGEX MATCHALL "[^\n]+" lines "${listed}")
  list(POP_BACK lines last)
  string(REGEX MATCHALL "[0-9]+" told "${last}")
  set(printed ${lines})
  list(TRANSFORM printed REPLACE ": .*" "")
  list(TRANSFORM refused PREPEND "${DIR}/")
  list(SORT printed)
  list(SORT refused)
  if(NOT ended EQUAL status OR NOT told STREQUAL "${counts}" OR NOT printed STREQUAL "${refused}")
    message(SEND_ERROR "ended with ${ended}, not ${status}; counted ${told}, not ${counts}; refused ${printed}, "
                       "not ${refused}:\n${out}${err}")
  endif()
endfunction()

expect(0 "2;1;1;0" "inner/foreign.so.1")
# A damaged file for this machine: a false refusal, were it a library as built.
execute_process(COMMAND sh -c "head -c 4096 '${LIBRARY}' > '${DIR}/cut.so'")
expect(1 "3;2;1;0" "cut.so;inner/foreign.so.1")
file(REMOVE_RECURSE ${DIR})
