# The one place where warnings and sanitizers are set for every target of the project.
add_library(corvella_options INTERFACE)
target_compile_options(corvella_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor
  # Definition structs (BodyDef, ColliderDef, ...) carry defaults for every field; leaving
  # fields out of an initialiser is how they are meant to be used.
  -Wno-missing-field-initializers)
if(CORVELLA_WERROR)
  target_compile_options(corvella_options INTERFACE -Werror)
endif()
if(CORVELLA_SANITIZE)
  target_compile_options(corvella_options INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(corvella_options INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all)
  # Leaks of third-party libraries, suppressed in every program the build makes (the game, the
  # tests, the benchmarks): the list is compiled in, so no run can forget it.
  file(READ ${CMAKE_CURRENT_LIST_DIR}/LeakSuppressions.txt CORVELLA_LEAK_SUPPRESSIONS)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/LeakSuppressions.cpp.in ${CMAKE_BINARY_DIR}/LeakSuppressions.cpp @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/LeakSuppressions.txt)
  target_sources(corvella_options INTERFACE
    $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:${CMAKE_BINARY_DIR}/LeakSuppressions.cpp>)
endif()
