# The WebAssembly build (configured with emcmake by scripts/web): the engine,
# the game and the runner libraries as on the desktop, `flume` as a headless
# runner for node, and the browser front end from src/web/ when it is there.
# SDL2, SDL2_mixer, Bullet and FreeType come from the prefix scripts/web-deps
# builds (CMAKE_FIND_ROOT_PATH), not from emscripten's ports, which download.

# Exceptions are off by default in emscripten; the game and its libraries catch them.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# libc++ 13 has only <experimental/coroutine>.
include(CheckIncludeFileCXX)
set(CMAKE_REQUIRED_FLAGS -std=c++20)
check_include_file_cxx(coroutine FLUME_HAVE_COROUTINE_HEADER)
unset(CMAKE_REQUIRED_FLAGS)
if(NOT FLUME_HAVE_COROUTINE_HEADER)
  include_directories(SYSTEM ${CMAKE_SOURCE_DIR}/src/compat)
  # clang 14 warns that the experimental names are going (the shim is for
  # this library only), and takes a coroutine that starts itself anew for
  # endless recursion.
  list(APPEND FLUME_WARNINGS -Wno-deprecated-experimental-coroutine -Wno-infinite-recursion)
endif()

# Where the browser front end puts the page and what it loads (scripts/web
# serves it); the CMake build itself stays outside the served folder.
set(FLUME_WEB_SITE_DIR ${CMAKE_BINARY_DIR}/site CACHE PATH "The folder the browser loads the game from")

# The libraries of a front end in the browser, by path: emcc maps -lSDL2_mixer
# and friends to its ports. SDL2 2.26 needs two JavaScript library functions
# that only emscripten's own SDL2 port would have pulled in.
find_library(FLUME_WEB_SDL2 NAMES libSDL2.a SDL2 REQUIRED)
find_library(FLUME_WEB_SDL2_MIXER NAMES libSDL2_mixer.a REQUIRED)
find_library(FLUME_WEB_FREETYPE NAMES libfreetype.a freetype REQUIRED)
find_path(FLUME_WEB_SDL2_INCLUDE SDL.h PATH_SUFFIXES SDL2 REQUIRED)
find_path(FLUME_WEB_FREETYPE_INCLUDE ft2build.h PATH_SUFFIXES freetype2 REQUIRED)
add_library(flume_web_deps INTERFACE)
target_include_directories(flume_web_deps SYSTEM INTERFACE ${FLUME_WEB_SDL2_INCLUDE} ${FLUME_WEB_FREETYPE_INCLUDE})
target_link_libraries(flume_web_deps INTERFACE ${FLUME_WEB_SDL2_MIXER} ${FLUME_WEB_SDL2} ${FLUME_WEB_FREETYPE})
# Through a file: the names' "$" does not survive the link command's quoting.
file(WRITE ${CMAKE_BINARY_DIR}/web-library-funcs.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
target_link_options(flume_web_deps INTERFACE
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web-library-funcs.json")

# `flume` (main.cpp without a desktop front end) run by node: the real file
# system (--settings, --script, --trace paths as on the desktop) and an exit code.
function(flume_node_runner target)
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)
endfunction()
