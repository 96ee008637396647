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
endif()
