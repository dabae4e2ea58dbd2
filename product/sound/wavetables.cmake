# The built-in wavetables are designed by a host tool at build time and pulled into the
# library by the assembler, so no generated binary lives in the source tree.
add_subdirectory(${PROJECT_SOURCE_DIR}/tools/make-wavetables ${PROJECT_BINARY_DIR}/tools/make-wavetables)

set(MORVA_WAVETABLES_BIN ${CMAKE_CURRENT_BINARY_DIR}/wavetables.bin)
add_custom_command(
  OUTPUT ${MORVA_WAVETABLES_BIN}
  COMMAND make-wavetables ${MORVA_WAVETABLES_BIN}
  DEPENDS make-wavetables
  COMMENT "Generating the built-in wavetables"
  VERBATIM)

set_source_files_properties(cq7wavetables.cpp PROPERTIES
  OBJECT_DEPENDS ${MORVA_WAVETABLES_BIN}
  COMPILE_DEFINITIONS "MORVA_WAVETABLES_BIN=\"${MORVA_WAVETABLES_BIN}\"")
# clang's own assembler cannot measure the included file in an .if, so the system's does.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set_source_files_properties(cq7wavetables.cpp PROPERTIES COMPILE_OPTIONS -fno-integrated-as)
endif()
# The file must exist before the assembler pulls it in, also under a parallel build.
add_custom_target(morva_wavetables_bin DEPENDS ${MORVA_WAVETABLES_BIN})
add_dependencies(morva_product_sound morva_wavetables_bin)

# The saw, triangle and sine levels, which took a first engine about two milliseconds of
# transforms: made at build time by the engine's own code, copied in at start.
add_subdirectory(${PROJECT_SOURCE_DIR}/tools/make-bandlimited-waves ${PROJECT_BINARY_DIR}/tools/make-bandlimited-waves)
set(MORVA_BANDLIMITED_BIN ${CMAKE_CURRENT_BINARY_DIR}/bandlimited.bin)
add_custom_command(
  OUTPUT ${MORVA_BANDLIMITED_BIN}
  COMMAND make-bandlimited-waves ${MORVA_BANDLIMITED_BIN}
  DEPENDS make-bandlimited-waves
  COMMENT "Generating the band-limited saw and triangle levels"
  VERBATIM)
set_source_files_properties(cq7tables.cpp PROPERTIES
  OBJECT_DEPENDS ${MORVA_BANDLIMITED_BIN}
  COMPILE_DEFINITIONS "MORVA_BANDLIMITED_BIN=\"${MORVA_BANDLIMITED_BIN}\"")
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set_source_files_properties(cq7tables.cpp PROPERTIES COMPILE_OPTIONS -fno-integrated-as)
endif()
add_custom_target(morva_bandlimited_bin DEPENDS ${MORVA_BANDLIMITED_BIN})
add_dependencies(morva_product_sound morva_bandlimited_bin)

# For listening only: renders a sweep through every table.
add_subdirectory(${PROJECT_SOURCE_DIR}/tools/render-wavetables ${PROJECT_BINARY_DIR}/tools/render-wavetables)
