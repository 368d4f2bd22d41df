# Runs PROGRAM with ARGS (through EMULATOR when the build is for another platform) and
# checks its exit status and that its output contains PATTERN ("\n" in it a line break).
string(REPLACE "\\n" "\n" PATTERN "${PATTERN}")
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${ARGS} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
# Windows programs end their lines with CR LF.
string(REPLACE "\r" "" all "${all}")
if(NOT "${status}" STREQUAL "${STATUS}")
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}\n${all}")
endif()
string(FIND "${all}" "${PATTERN}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "output lacks \"${PATTERN}\"\n${all}")
endif()
message(STATUS "${all}")
