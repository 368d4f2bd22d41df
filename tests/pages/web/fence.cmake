# Runs PROGRAM with ARGS and checks that it ends with status 0 and that its output never
# holds SECRET; with SHOT, that the screenshot has no pixel of the colour SECRET_COLOUR
# and some of SHOWN_COLOUR (the page's own image), as COLOURS counts them.
execute_process(COMMAND ${PROGRAM} ${ARGS} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
message(STATUS "${all}")
if(NOT "${status}" STREQUAL "0")
  message(FATAL_ERROR "exit status ${status}, expected 0")
endif()
string(FIND "${all}" "${SECRET}" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the secret reached the output")
endif()
if(SHOT)
  execute_process(COMMAND ${COLOURS} ${SHOT} ${SECRET_COLOUR} ${SHOWN_COLOUR} RESULT_VARIABLE status
                  OUTPUT_VARIABLE counts)
  message(STATUS "${counts}")
  if(NOT "${status}" STREQUAL "0" OR NOT counts MATCHES "${SECRET_COLOUR} 0\n" OR counts MATCHES "${SHOWN_COLOUR} 0\n")
    message(FATAL_ERROR "the screenshot shows the secret, or not the page's own image")
  endif()
endif()
