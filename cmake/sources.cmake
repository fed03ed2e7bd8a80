# The run-time's sources by subsystem, shared by the desktop and the web build.
#
# Two layers. The platform (window, palette output, input, sound, the media formats, the
# archive, the console) is built with only its own include folders, so a platform file
# that includes an interpreter header does not compile: calls go one way, from the
# interpreter down. The interpreter (everything under src/zor1run) sees both.
#   ZOR_PLATFORM_SOURCES / ZOR_PLATFORM_INCLUDES     the platform layer
#   ZOR_INTERPRETER_SOURCES / ZOR_INTERPRETER_INCLUDES  the interpreter, without main()
#   ZOR_CORE_SOURCES / ZOR_CORE_INCLUDES             both (everything but main())
set(ZOR_PLATFORM_DIRS
  src/shared              # archive, console, DOS-style helpers, the plug-in kit header
  src/shared/media        # FLI/FLC player, PCM to WAV, PCX, frame dumps, splash, system font
  src/shared/run          # the platform: video, palette, input, sound, shutdown (the only SDL code)
)
set(ZOR_INTERPRETER_DIRS
  src/zor1run/vm          # image and memory layout, the instruction loops, processes
  src/zor1run/program     # start-up, options, frame cycle, turn order, error reports
  src/zor1run/builtins    # the built-in table and the built-ins
  src/zor1run/render      # sprites, texts, scroll and mode 7 planes, regions, collision
  src/zor1run/resources   # graphic records, loaders, file search
  src/zor1run/plugins     # the plug-in loader and its export pool
)

function(zor_collect out_sources out_includes)
  set(sources "")
  set(includes "")
  foreach(dir ${ARGN})
    file(GLOB dir_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${dir_sources})
    list(APPEND includes ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
  endforeach()
  list(FILTER sources EXCLUDE REGEX ".*/main\\.cpp$")
  set(${out_sources} ${sources} PARENT_SCOPE)
  set(${out_includes} ${includes} PARENT_SCOPE)
endfunction()

zor_collect(ZOR_PLATFORM_SOURCES platform_dirs ${ZOR_PLATFORM_DIRS})
set(ZOR_PLATFORM_INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/src ${platform_dirs})
zor_collect(ZOR_INTERPRETER_SOURCES ZOR_INTERPRETER_INCLUDES ${ZOR_INTERPRETER_DIRS})
set(ZOR_CORE_SOURCES ${ZOR_PLATFORM_SOURCES} ${ZOR_INTERPRETER_SOURCES})
set(ZOR_CORE_INCLUDES ${ZOR_PLATFORM_INCLUDES} ${ZOR_INTERPRETER_INCLUDES})
