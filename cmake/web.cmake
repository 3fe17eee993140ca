# The browser build: configured by emcmake (make web), from the same sources as the desktop's.
# The libraries come from the prefix scripts/build-web-deps fills; the page is web/index.html.in, the
# assets are packed into tilecrypt.data and read from /assets, the save folder is /store (kept in
# IndexedDB by src/platform/web/web_pre.js).
set(TILECRYPT_WEB_PREFIX "$ENV{HOME}/.cache/tilecrypt-web/prefix" CACHE PATH
    "where scripts/build-web-deps installed SDL2, SDL2_mixer, pugixml and SQLite for the browser")
set(P "${TILECRYPT_WEB_PREFIX}")
# A quick build of the game: -O2 (the libraries are built once, by build-web-deps).
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
foreach(lib SDL2 SDL2_mixer pugixml sqlite3)
  if(NOT EXISTS "${P}/lib/lib${lib}.a")
    message(FATAL_ERROR "${P}/lib/lib${lib}.a is missing: run scripts/build-web-deps (make deps)")
  endif()
endforeach()

add_library(web_sqlite3 INTERFACE)
target_include_directories(web_sqlite3 SYSTEM INTERFACE "${P}/include")
target_link_libraries(web_sqlite3 INTERFACE "${P}/lib/libsqlite3.a")
add_library(SQLite::SQLite3 ALIAS web_sqlite3)
add_library(web_pugixml INTERFACE)
target_include_directories(web_pugixml SYSTEM INTERFACE "${P}/include")
target_link_libraries(web_pugixml INTERFACE "${P}/lib/libpugixml.a")
add_library(pugixml::pugixml ALIAS web_pugixml)
add_library(web_sdl2 INTERFACE)
target_include_directories(web_sdl2 SYSTEM INTERFACE "${P}/include/SDL2")
target_link_libraries(web_sdl2 INTERFACE "${P}/lib/libSDL2_mixer.a" "${P}/lib/libSDL2.a")

add_library(tilecrypt_platform STATIC ${PLATFORM_SOURCES})
target_include_directories(tilecrypt_platform PUBLIC src /usr/include/stb)
target_link_libraries(tilecrypt_platform PUBLIC SQLite::SQLite3 pugixml::pugixml)

file(GLOB_RECURSE PLATFORM_WEB_SOURCES CONFIGURE_DEPENDS src/platform/web/*.cpp)
add_library(tilecrypt_platform_sdl STATIC ${PLATFORM_SDL_SOURCES} ${PLATFORM_WEB_SOURCES})
target_link_libraries(tilecrypt_platform_sdl PUBLIC tilecrypt_platform web_sdl2)

add_library(tilecrypt_game STATIC ${GAME_SOURCES} ${APP_SOURCES})
target_link_libraries(tilecrypt_game PUBLIC tilecrypt_platform)

add_executable(tilecrypt src/app/main.cpp)
set_target_properties(tilecrypt PROPERTIES SUFFIX ".js")
target_link_libraries(tilecrypt PRIVATE tilecrypt_game tilecrypt_platform_sdl)

# CMake would take the '$' of these names for its own: they go through a response file.
set(WEB_RSP "${CMAKE_BINARY_DIR}/web-link.rsp")
file(WRITE "${WEB_RSP}" "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=$autoResumeAudioContext,$dynCall\n")
set(WEB_PRE_JS "${CMAKE_SOURCE_DIR}/src/platform/web/web_pre.js")
target_link_options(tilecrypt PRIVATE
  "@${WEB_RSP}"
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=64MB
  "-sEXPORTED_RUNTIME_METHODS=['UTF8ToString']"
  -lidbfs.js
  "SHELL:--pre-js ${WEB_PRE_JS}"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  # The browser test's boards.
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/tests/web/levels@/levels")
file(GLOB_RECURSE WEB_PACKED CONFIGURE_DEPENDS assets/* tests/web/levels/*)
set_property(TARGET tilecrypt PROPERTY LINK_DEPENDS ${WEB_PACKED} "${WEB_PRE_JS}")
# The page beside the game, named from the game's one name constant (the window title SDL sets
# replaces it once the game runs).
file(STRINGS "${CMAKE_SOURCE_DIR}/src/core/game_name.h" GAME_NAME_LINE REGEX "kGameName = \"")
string(REGEX REPLACE ".*kGameName = \"([^\"]*)\".*" "\\1" GAME_NAME "${GAME_NAME_LINE}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/core/game_name.h")
configure_file("${CMAKE_SOURCE_DIR}/web/index.html.in" "${CMAKE_BINARY_DIR}/index.html" @ONLY)
