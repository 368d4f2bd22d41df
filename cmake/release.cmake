# What a release holds, in the layout scripts/package archives and `cmake --install` puts
# under its prefix: the module stripped, its debug information in a file beside it that
# the module names in .gnu_debuglink (so that a crash can be symbolised), the page API's
# declarations, the integration guide, the licence and the changes.
install(FILES $<TARGET_FILE:tessivane> DESTINATION .)
install(CODE "set(TESSIVANE_OBJCOPY \"${CMAKE_OBJCOPY}\")
set(TESSIVANE_MODULE \"$<TARGET_FILE_NAME:tessivane>\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/splitdebug.cmake)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/CHANGELOG.md DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/types/tessivane.d.ts DESTINATION types)
install(FILES ${CMAKE_SOURCE_DIR}/docs/integration.md DESTINATION docs)
