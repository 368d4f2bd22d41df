# Install step: the installed module's debug information moves into <module>.debug beside
# it, the module is stripped (a DLL's COFF symbol table too) and names that file, with its
# checksum, in .gnu_debuglink. Set by the install code: TESSIVANE_OBJCOPY, TESSIVANE_MODULE.
set(dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(module "${TESSIVANE_MODULE}")
foreach(step "--only-keep-debug;${module};${module}.debug"
             "--strip-all;${module}"
             "--add-gnu-debuglink=${module}.debug;${module}")
  execute_process(COMMAND "${TESSIVANE_OBJCOPY}" ${step} WORKING_DIRECTORY "${dir}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TESSIVANE_OBJCOPY} ${step}: ${status}")
  endif()
endforeach()
message(STATUS "Split: ${dir}/${module}.debug")
