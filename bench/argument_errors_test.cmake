# The benchmarks' programs refuse arguments they cannot take: each case ends with status 2, saying what is wrong
# and then the program's usage line. Called with HEADER_DAMAGE and FALSE_REFUSALS, the programs.
set(cases
  "HEADER_DAMAGE|0"                       # no copies
  "HEADER_DAMAGE|many"                    # copies that are no number
  "HEADER_DAMAGE|10|1|2"                  # a third number
  "HEADER_DAMAGE|--subject|nothing"       # a library it has not
  "HEADER_DAMAGE|--subject"               # a library not named
  "HEADER_DAMAGE|--section-headers"       # an option it has not
  "FALSE_REFUSALS|/no/such/folder"
  "FALSE_REFUSALS|--verbose")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" args "${case}")
  list(POP_FRONT args program)
  get_filename_component(name "${${program}}" NAME)
  execute_process(COMMAND ${${program}} ${args} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 2 OR NOT err MATCHES "^${name}: [^\n]+\nusage: ${name} [^\n]+\n$" OR NOT out STREQUAL "")
    message(SEND_ERROR "${name} ${args}: ended with ${status}, not 2 with its reason and usage line:\n${out}${err}")
  endif()
endforeach()
