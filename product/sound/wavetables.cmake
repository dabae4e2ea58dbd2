# The built-in wavetables and the band-limited saw, triangle and sine levels are made by host
# tools at build time and pulled into the library by the assembler, so no generated binary
# lives in the source tree.

# `tool` writes `file`, which `source` pulls in by the name in the definition `macro`.
function(morva_built_table tool file source macro comment)
  add_custom_command(
    OUTPUT ${file}
    COMMAND ${tool} ${file}
    DEPENDS ${tool}
    COMMENT ${comment}
    VERBATIM)
  set_source_files_properties(${source} PROPERTIES
    OBJECT_DEPENDS ${file}
    COMPILE_DEFINITIONS "${macro}=\"${file}\"")
  # clang's own assembler cannot measure the included file in an .if, so the system's does.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set_source_files_properties(${source} PROPERTIES COMPILE_OPTIONS -fno-integrated-as)
  endif()
  # The file must exist before the assembler pulls it in, also under a parallel build.
  add_custom_target(${tool}_output DEPENDS ${file})
  add_dependencies(morva_product_sound ${tool}_output)
endfunction()

add_subdirectory(${PROJECT_SOURCE_DIR}/tools/make-wavetables ${PROJECT_BINARY_DIR}/tools/make-wavetables)
morva_built_table(make-wavetables ${CMAKE_CURRENT_BINARY_DIR}/wavetables.bin cq7wavetables.cpp
  MORVA_WAVETABLES_BIN "Generating the built-in wavetables")

# The levels took a first engine about two milliseconds of transforms: made at build time by
# the engine's own code (cq7bandlimited.cpp), read in place.
add_subdirectory(${PROJECT_SOURCE_DIR}/tools/make-bandlimited-waves ${PROJECT_BINARY_DIR}/tools/make-bandlimited-waves)
morva_built_table(make-bandlimited-waves ${CMAKE_CURRENT_BINARY_DIR}/bandlimited.bin cq7tables.cpp
  MORVA_BANDLIMITED_BIN "Generating the band-limited saw and triangle levels")

# For listening only: renders a sweep through every table.
add_subdirectory(${PROJECT_SOURCE_DIR}/tools/render-wavetables ${PROJECT_BINARY_DIR}/tools/render-wavetables)
