# Runs PROGRAM ARGS twice (through EMULATOR when the build is for another platform), after
# removing STORE when one is named: the first run's output must contain FIRST, the second
# run's SECOND.
if(STORE)
  file(REMOVE ${STORE})
endif()
foreach(run FIRST SECOND)
  execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${ARGS} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT "${status}" STREQUAL "0")
    message(FATAL_ERROR "${run} run: exit status ${status}\n${out}${err}")
  endif()
  string(FIND "${out}${err}" "${${run}}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${run} run: output lacks \"${${run}}\"\n${out}${err}")
  endif()
endforeach()
