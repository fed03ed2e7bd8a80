# The run-time's sources by subsystem, shared by the desktop and the web build.
# ZOR_CORE_SOURCES is everything but main(); ZOR_CORE_INCLUDES the folders its headers
# are found in (headers are included by their bare names).
set(ZOR_SUBSYSTEMS
  src/zor1run/vm          # image and memory layout, the instruction loops, processes
  src/zor1run/program     # start-up, options, frame cycle, turn order, error reports
  src/zor1run/builtins    # the built-in table and the built-ins
  src/zor1run/render      # sprites, texts, scroll and mode 7 planes, regions, collision
  src/zor1run/resources   # graphic records, loaders, file search, the system font
  src/zor1run/plugins     # the plug-in loader and its export pool
  src/shared              # archive, console, DOS-style helpers, the plug-in kit header
  src/shared/media        # FLI/FLC player, PCM to WAV, PCX, frame dumps, splash
  src/shared/run          # the platform: video, palette, input, sound (the only SDL code)
)
set(ZOR_CORE_SOURCES "")
set(ZOR_CORE_INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/src)
foreach(dir ${ZOR_SUBSYSTEMS})
  file(GLOB dir_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  list(APPEND ZOR_CORE_SOURCES ${dir_sources})
  list(APPEND ZOR_CORE_INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
endforeach()
list(FILTER ZOR_CORE_SOURCES EXCLUDE REGEX ".*/main\\.cpp$")
