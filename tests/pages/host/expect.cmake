# Runs PROGRAM with ARGS (through EMULATOR when the build is for another platform) and
# checks its exit status and that its output contains PATTERN ("\n" in it a line break)
# and not ABSENT, when given. With STDOUT_LINES and STDERR_LINES set (texts separated by
# commas), the texts "<word>-to-out" and "<word>-to-err" found on each stream must be
# those, in that order.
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
if(ABSENT)
  string(FIND "${all}" "${ABSENT}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "output has \"${ABSENT}\"\n${all}")
  endif()
endif()
if(DEFINED STDOUT_LINES)
  string(REPLACE "," ";" STDOUT_LINES "${STDOUT_LINES}")
  string(REPLACE "," ";" STDERR_LINES "${STDERR_LINES}")
  string(REGEX MATCHALL "[a-z]+-to-(out|err)" on_out "${out}")
  string(REGEX MATCHALL "[a-z]+-to-(out|err)" on_err "${err}")
  if(NOT "${on_out}" STREQUAL "${STDOUT_LINES}" OR NOT "${on_err}" STREQUAL "${STDERR_LINES}")
    message(FATAL_ERROR "stdout has \"${on_out}\" and stderr \"${on_err}\", expected \"${STDOUT_LINES}\" "
                        "and \"${STDERR_LINES}\"\nstdout:\n${out}\nstderr:\n${err}")
  endif()
endif()
message(STATUS "${all}")
