# The run-time for web browsers, built with emcc into zor32run.js and zor32run.wasm.
# ZOR_WEB_DEPS is the folder where scripts/build-web installed zlib and minizip
# (include/ and lib/).
set(ZOR_WEB_DEPS "" CACHE PATH "zlib and minizip compiled for the web")
if(NOT ZOR_WEB_DEPS)
  message(FATAL_ERROR "ZOR_WEB_DEPS is not set: build with scripts/build-web")
endif()

include(cmake/sources.cmake)
add_executable(zor32run ${ZOR_CORE_SOURCES} src/zor1run/program/main.cpp)
target_include_directories(zor32run PRIVATE ${ZOR_CORE_INCLUDES} ${ZOR_WEB_DEPS}/include)
target_compile_definitions(zor32run PRIVATE ZOR_VERSION="${PROJECT_VERSION}")
target_link_libraries(zor32run PRIVATE ${ZOR_WEB_DEPS}/lib/libminizip.a
  ${ZOR_WEB_DEPS}/lib/libz.a)
# ASYNCIFY lets the frame pacing's sleep hand control back to the browser between frames.
# The page (web/index.html) starts the program itself, after writing the game and its
# data archive into the in-memory file system.
target_link_options(zor32run PRIVATE
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1 -sINVOKE_RUN=0 -sFORCE_FILESYSTEM=1
  "-sEXPORTED_RUNTIME_METHODS=['FS','callMain']")
