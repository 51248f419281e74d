# The libraries of the web build, compiled from the Debian source packages that
# scripts/fetch-sources unpacks into third_party/src (nothing is downloaded here, and
# Emscripten's own ports are not used: they would download).
#
# The targets take the names the native build gets from pkg-config, so engine/ and Classes/
# link the same way on both: PkgConfig::BOX2D (Box2D 2.4.1 with its own CMake files),
# PkgConfig::PUGIXML (its one source file), and sdl2_web: SDL2's portable core with its
# Emscripten video, events, timer and filesystem backends and the shipped
# SDL_config_emscripten.h (the same subset SDL's own configure selects, without its minutes of
# checks). stb's headers come from the system through a folder holding one link, so the whole
# system include folder never joins the search path.
set(CRAPS_THIRD_PARTY_SRC "${CMAKE_SOURCE_DIR}/third_party/src" CACHE PATH "Unpacked Debian source packages")

function(craps_source_dir var pattern)
  file(GLOB found LIST_DIRECTORIES true "${CRAPS_THIRD_PARTY_SRC}/${pattern}")
  if(NOT found)
    message(FATAL_ERROR "${CRAPS_THIRD_PARTY_SRC}/${pattern} is missing: run scripts/fetch-sources")
  endif()
  list(GET found 0 dir)
  set(${var} "${dir}" PARENT_SCOPE)
endfunction()

craps_source_dir(BOX2D_SRC "box2d-2.4.1")
craps_source_dir(SDL2_SRC "libsdl2-2*")
craps_source_dir(PUGIXML_SRC "pugixml-1*")

# Third-party code is compiled as it comes, without our warnings.
set(_third_party_flags -w)

set(BOX2D_BUILD_UNIT_TESTS OFF CACHE BOOL "" FORCE)
set(BOX2D_BUILD_TESTBED OFF CACHE BOOL "" FORCE)
add_subdirectory("${BOX2D_SRC}" "${CMAKE_BINARY_DIR}/third_party/box2d" EXCLUDE_FROM_ALL)
target_compile_options(box2d PRIVATE ${_third_party_flags})
add_library(PkgConfig::BOX2D INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::BOX2D PROPERTIES INTERFACE_LINK_LIBRARIES box2d)

add_library(pugixml_web STATIC "${PUGIXML_SRC}/src/pugixml.cpp")
target_include_directories(pugixml_web SYSTEM PUBLIC "${PUGIXML_SRC}/src")
target_compile_options(pugixml_web PRIVATE ${_third_party_flags})
add_library(PkgConfig::PUGIXML INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::PUGIXML PROPERTIES INTERFACE_LINK_LIBRARIES pugixml_web)

file(GLOB SDL2_WEB_SOURCES
  "${SDL2_SRC}/src/*.c"
  "${SDL2_SRC}/src/atomic/*.c"
  "${SDL2_SRC}/src/audio/*.c"
  "${SDL2_SRC}/src/audio/dummy/*.c"
  "${SDL2_SRC}/src/audio/disk/*.c"
  "${SDL2_SRC}/src/audio/emscripten/*.c"
  "${SDL2_SRC}/src/cpuinfo/*.c"
  "${SDL2_SRC}/src/dynapi/*.c"
  "${SDL2_SRC}/src/events/*.c"
  "${SDL2_SRC}/src/file/*.c"
  "${SDL2_SRC}/src/filesystem/emscripten/*.c"
  "${SDL2_SRC}/src/haptic/*.c"
  "${SDL2_SRC}/src/haptic/dummy/*.c"
  "${SDL2_SRC}/src/joystick/*.c"
  "${SDL2_SRC}/src/joystick/emscripten/*.c"
  "${SDL2_SRC}/src/libm/*.c"
  "${SDL2_SRC}/src/loadso/dlopen/*.c"
  "${SDL2_SRC}/src/locale/*.c"
  "${SDL2_SRC}/src/locale/emscripten/*.c"
  "${SDL2_SRC}/src/misc/*.c"
  "${SDL2_SRC}/src/misc/emscripten/*.c"
  "${SDL2_SRC}/src/power/*.c"
  "${SDL2_SRC}/src/power/emscripten/*.c"
  "${SDL2_SRC}/src/render/*.c"
  "${SDL2_SRC}/src/render/*/*.c"
  "${SDL2_SRC}/src/sensor/*.c"
  "${SDL2_SRC}/src/sensor/dummy/*.c"
  "${SDL2_SRC}/src/stdlib/*.c"
  "${SDL2_SRC}/src/thread/*.c"
  "${SDL2_SRC}/src/thread/generic/*.c"
  "${SDL2_SRC}/src/timer/*.c"
  "${SDL2_SRC}/src/timer/unix/*.c"
  "${SDL2_SRC}/src/video/*.c"
  "${SDL2_SRC}/src/video/emscripten/*.c"
  "${SDL2_SRC}/src/video/yuv2rgb/*.c")
add_library(sdl2_web STATIC ${SDL2_WEB_SOURCES})
target_include_directories(sdl2_web SYSTEM PUBLIC "${SDL2_SRC}/include")
target_include_directories(sdl2_web PRIVATE "${SDL2_SRC}/src")
target_compile_options(sdl2_web PRIVATE ${_third_party_flags})

set(_links "${CMAKE_BINARY_DIR}/include-links")
file(MAKE_DIRECTORY "${_links}")
if(NOT EXISTS "${_links}/stb")
  file(CREATE_LINK /usr/include/stb "${_links}/stb" SYMBOLIC)
endif()
include_directories(SYSTEM "${_links}")

# The page runs on one thread (the settings are written without a writer thread there).
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
