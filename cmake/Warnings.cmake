# The one place where warnings and sanitizers are set for every target of the project.
add_library(corvella_options INTERFACE)
# Warnings every compiler of ours knows, then each compiler's own: GCC warns about a local that
# hides another local (-Wshadow=local); Clang has no such narrow form, and its -Wshadow would
# also flag every constructor parameter named after its member.
target_compile_options(corvella_options INTERFACE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor
  # Definition structs (BodyDef, ColliderDef, ...) carry defaults for every field; leaving
  # fields out of an initialiser is how they are meant to be used.
  -Wno-missing-field-initializers
  $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)
if(CORVELLA_WERROR)
  target_compile_options(corvella_options INTERFACE -Werror)
endif()
if(CORVELLA_SANITIZE AND CORVELLA_TSAN)
  message(FATAL_ERROR "CORVELLA_SANITIZE and CORVELLA_TSAN cannot be on together: ThreadSanitizer runs alone")
endif()
if(CORVELLA_SANITIZE)
  target_compile_options(corvella_options INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  # GCC's flow analysis misfires on optimised sanitizer builds: GCC 12 at -O1 with
  # AddressSanitizer calls a member of std::regex's own std::function maybe uninitialised,
  # inside libstdc++. The builds without sanitizers keep the warning.
  target_compile_options(corvella_options INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
  target_link_options(corvella_options INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all)
  # Leaks of third-party libraries, suppressed in every program the build makes (the game, the
  # tests, the benchmarks): the list is compiled in, so no run can forget it.
  file(READ ${CMAKE_CURRENT_LIST_DIR}/LeakSuppressions.txt CORVELLA_LEAK_SUPPRESSIONS)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/LeakSuppressions.cpp.in ${CMAKE_BINARY_DIR}/LeakSuppressions.cpp @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/LeakSuppressions.txt)
  target_sources(corvella_options INTERFACE
    $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:${CMAKE_BINARY_DIR}/LeakSuppressions.cpp>)
endif()
if(CORVELLA_TSAN)
  # Sound is mixed on SDL's audio thread while the game runs on the main one.
  target_compile_options(corvella_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(corvella_options INTERFACE -fsanitize=thread)
  # Reports inside libraries built without it, compiled into every program as the leak
  # suppressions are.
  file(READ ${CMAKE_CURRENT_LIST_DIR}/ThreadSuppressions.txt CORVELLA_THREAD_SUPPRESSIONS)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/ThreadSuppressions.cpp.in ${CMAKE_BINARY_DIR}/ThreadSuppressions.cpp @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/ThreadSuppressions.txt)
  target_sources(corvella_options INTERFACE
    $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:${CMAKE_BINARY_DIR}/ThreadSuppressions.cpp>)
endif()
