# Draws the editor's art afresh and compares every file with the build's copy: the tool must
# give the same bytes on every run, so a change of the art shows as a change of its files.
# Arguments: -DTOOL=make-editor-art -DBUILT=folder of the build's art -DSCRATCH=empty folder
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
execute_process(COMMAND ${TOOL} ${SCRATCH} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "make-editor-art failed: ${result}")
endif()
file(GLOB fresh RELATIVE ${SCRATCH} ${SCRATCH}/*)
file(GLOB built RELATIVE ${BUILT} ${BUILT}/*)
if(NOT fresh STREQUAL built)
  message(FATAL_ERROR "a second run wrote other files: ${fresh} against ${built}")
endif()
foreach(name IN LISTS fresh)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SCRATCH}/${name} ${BUILT}/${name}
                  RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "${name} differs from one run to the next")
  endif()
endforeach()
file(REMOVE_RECURSE ${SCRATCH})
