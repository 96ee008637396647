# Writes OUTPUT, a source file defining BuildIdentity(): VERSION, "+", and the first 16 hex
# digits of a SHA-256 over the files that decide the simulation (their paths and contents, in
# order) and the Box2D version. Run as a build step (cmake -P) whenever one of them changes.
#
# Every source of src/ counts, except what cannot change how a game plays: the command line,
# frame loop drivers and tools of app/ (the autopilot and scripts make input, which a replay
# records), the pixel and sound back ends, which draw and play what the game decided. The
# game's part of a replay's checkpoints (app/ReplayGame.cpp) and the replay's own coding
# (platform/replay/) count.
function(corvella_simulation_sources source_dir out_var)
  file(GLOB_RECURSE files RELATIVE ${source_dir} ${source_dir}/*.h ${source_dir}/*.cpp ${source_dir}/layers.txt)
  list(FILTER files EXCLUDE REGEX "^app/")
  list(FILTER files EXCLUDE REGEX "^platform/render/(Painter|PixelStore|RenderList|ShapeRaster|SoftBlit|SoftBlitRows|SoftStretch|TurnRaster|TextCache)\\.")
  list(FILTER files EXCLUDE REGEX "^platform/video/(Png|SceneDrawer|StartEnvironment|SurfaceTarget|WindowTarget|X11Events|VideoTarget)\\.")
  list(FILTER files EXCLUDE REGEX "^platform/audio/(MixerAudio|HeadlessAudio|VoiceMixer)\\.")
  list(APPEND files app/ReplayGame.h app/ReplayGame.cpp)
  list(SORT files)
  set(${out_var} ${files} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  corvella_simulation_sources(${SOURCE_DIR} files)
  set(all "box2d ${BOX2D_VERSION}\n")
  foreach(f IN LISTS files)
    if(EXISTS ${SOURCE_DIR}/${f})
      file(SHA256 ${SOURCE_DIR}/${f} h)
      string(APPEND all "${f} ${h}\n")
    endif()
  endforeach()
  string(SHA256 digest "${all}")
  string(SUBSTRING ${digest} 0 16 short)
  set(text "// Written by cmake/BuildIdentity.cmake; do not edit.\n#include \"app/BuildIdentity.h\"\n\nconst char* BuildIdentity() {\n    return \"${VERSION}+${short}\";\n}\n")
  if(EXISTS ${OUTPUT})
    file(READ ${OUTPUT} old)
  else()
    set(old "")
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${OUTPUT} "${text}")
  endif()
endif()
