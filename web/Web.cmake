# The browser build (Emscripten): the same sources as the desktop's, linked twice: the page
# (build/web/index.html with its .js, .wasm and .data) and a Node target of the same objects,
# which runs the scenario scripts and --check in ctest. The libraries come from
# scripts/web-libs.sh (HH_WEB_LIBS); the header-only ones from Debian's own /usr/include.
if(NOT HH_WEB_LIBS OR NOT EXISTS "${HH_WEB_LIBS}/.complete")
  message(FATAL_ERROR "HH_WEB_LIBS must name the folder built by scripts/web-libs.sh (make web does both)")
endif()

# Only the header-only libraries' folders, never /usr/include itself: its libc is not emcc's.
set(HH_WEB_HEADERS ${CMAKE_BINARY_DIR}/headers)
foreach(dir glm fmt spdlog CLI toml++ nlohmann stb)
  if(NOT EXISTS ${HH_WEB_HEADERS}/${dir})
    file(MAKE_DIRECTORY ${HH_WEB_HEADERS})
    file(CREATE_LINK /usr/include/${dir} ${HH_WEB_HEADERS}/${dir} SYMBOLIC)
  endif()
endforeach()

# clang 14 has coroutines only as <experimental/coroutine> (platform/core/Compat.h), and takes
# a coroutine that loops until stopped for one that calls itself.
find_program(HH_NODE node REQUIRED)
set(HH_WARNINGS -Wall -Wextra -Wno-deprecated-experimental-coroutine -Wno-infinite-recursion)
# The Node target reads the font where Debian puts it; the page gets it in its data.
set(HH_WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
set(HH_WEB_FONT_LICENCE /usr/share/doc/fonts-dejavu-core/copyright)
file(GLOB_RECURSE HH_SOURCES CONFIGURE_DEPENDS src/*.cpp src/*.c)
list(FILTER HH_SOURCES EXCLUDE REGEX ".*/src/app/main\\.cpp$")
# The desktop's request on libcurl gives way to the browser's fetch.
list(FILTER HH_SOURCES EXCLUDE REGEX ".*/src/platform/web/WebRequest\\.cpp$")
add_library(hushcore STATIC ${HH_SOURCES})
target_include_directories(hushcore PUBLIC src)
target_include_directories(hushcore SYSTEM PUBLIC ${HH_WEB_HEADERS} ${HH_WEB_HEADERS}/stb
  ${HH_WEB_LIBS}/include ${HH_WEB_LIBS}/include/bullet ${HH_WEB_LIBS}/include/recastnavigation
  ${HH_WEB_LIBS}/include/SDL2 ${HH_WEB_LIBS}/include/freetype2)
target_compile_options(hushcore PRIVATE ${HH_WARNINGS})
target_compile_definitions(hushcore PUBLIC GLM_FORCE_RADIANS GLM_ENABLE_EXPERIMENTAL
  FMT_HEADER_ONLY SPDLOG_HEADER_ONLY SPDLOG_FMT_EXTERNAL SPDLOG_NO_TLS
  HH_VERSION="${PROJECT_VERSION}" HH_SOURCE_DATA_DIR="${CMAKE_SOURCE_DIR}/data"
  HH_INSTALL_DATA_DIR="/data" HH_BUILD_DATA_DIR="/data" HH_SYSTEM_FONT_FILE="${HH_WEB_FONT}")

set(HH_WEB_LINK_LIBS
  ${HH_WEB_LIBS}/lib/libBulletDynamics.a ${HH_WEB_LIBS}/lib/libBulletCollision.a
  ${HH_WEB_LIBS}/lib/libLinearMath.a
  ${HH_WEB_LIBS}/lib/libDetourCrowd.a ${HH_WEB_LIBS}/lib/libDetour.a ${HH_WEB_LIBS}/lib/libRecast.a
  ${HH_WEB_LIBS}/lib/libSDL2.a ${HH_WEB_LIBS}/lib/libfreetype.a ${HH_WEB_LIBS}/lib/libsqlite3.a)
# wasm-ld takes the same flags as GNU ld, but CMake does not know it for Emscripten.
# emcc's link step runs Debian's Node modules (acorn).
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(HH_CORE -Wl,--whole-archive hushcore -Wl,--no-whole-archive)
# Common to both links: no threads, WebGL2 (ES 3.0), the browser's OpenAL, memory that grows;
# ccall for the page's handlers (hide, context lost), which save the store.
set(HH_WEB_LINK_FLAGS -sALLOW_MEMORY_GROWTH=1 -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2
  -sFULL_ES3=0 -lopenal -lidbfs.js -sEXIT_RUNTIME=1 -sFETCH=1
  -sEXPORTED_RUNTIME_METHODS=[callMain,ccall,FS] -sFORCE_FILESYSTEM=1)

# The page's files: the game's data and the interface's font (from fonts-dejavu-core) with its
# licence, in the data's fonts/ as the desktop ships them. Debian's emcc cannot minify the page
# (its htmlmin call fails).
# The font's distance-field atlas, made by the desktop's own tool run under Node, goes beside it.
add_executable(hushhouse_font tools/make_font_atlas.cpp)
target_link_libraries(hushhouse_font PRIVATE hushcore ${HH_WEB_LINK_LIBS})
target_link_options(hushhouse_font PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1)
set_target_properties(hushhouse_font PROPERTIES SUFFIX .js)
set(HH_WEB_FONT_ATLAS ${CMAKE_BINARY_DIR}/DejaVuSans.sdf)
add_custom_command(OUTPUT ${HH_WEB_FONT_ATLAS}
  COMMAND ${HH_NODE} --no-experimental-fetch $<TARGET_FILE:hushhouse_font> ${HH_WEB_FONT}
          ${CMAKE_SOURCE_DIR}/data/localisation.tsv ${HH_WEB_FONT_ATLAS}
  DEPENDS hushhouse_font ${CMAKE_SOURCE_DIR}/data/localisation.tsv VERBATIM)
add_custom_target(hushhouse_font_atlas ALL DEPENDS ${HH_WEB_FONT_ATLAS})

add_executable(hushhouse src/app/main.cpp)
add_dependencies(hushhouse hushhouse_font_atlas)
target_link_libraries(hushhouse PRIVATE ${HH_CORE} ${HH_WEB_LINK_LIBS})
target_link_options(hushhouse PRIVATE ${HH_WEB_LINK_FLAGS} -sENVIRONMENT=web -sMINIFY_HTML=0
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data@/data" "SHELL:--preload-file ${HH_WEB_FONT}@/data/fonts/DejaVuSans.ttf"
  "SHELL:--preload-file ${HH_WEB_FONT_LICENCE}@/data/fonts/DejaVu-LICENSE"
  "SHELL:--preload-file ${HH_WEB_FONT_ATLAS}@/data/fonts/DejaVuSans.sdf"
  "SHELL:--shell-file ${CMAKE_SOURCE_DIR}/web/shell.html")
set_target_properties(hushhouse PROPERTIES OUTPUT_NAME index SUFFIX .html
  LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/shell.html;${HH_WEB_FONT_ATLAS}")

add_executable(hushhouse_node src/app/main.cpp)
target_link_libraries(hushhouse_node PRIVATE ${HH_CORE} ${HH_WEB_LINK_LIBS})
target_link_options(hushhouse_node PRIVATE ${HH_WEB_LINK_FLAGS} -sENVIRONMENT=node -sNODERAWFS=1)
set_target_properties(hushhouse_node PROPERTIES SUFFIX .js)

# The home-screen manifest and its icons, drawn by the game's own icon tool (run under Node).
configure_file(web/manifest.webmanifest ${CMAKE_BINARY_DIR}/manifest.webmanifest COPYONLY)
add_executable(hushhouse_icon tools/make_icon.cpp)
target_link_libraries(hushhouse_icon PRIVATE hushcore ${HH_WEB_LINK_LIBS})
target_link_options(hushhouse_icon PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1)
set_target_properties(hushhouse_icon PROPERTIES SUFFIX .js)
set(HH_WEB_ICONS ${CMAKE_BINARY_DIR}/icon-192.png ${CMAKE_BINARY_DIR}/icon-512.png)
add_custom_command(OUTPUT ${HH_WEB_ICONS}
  COMMAND ${HH_NODE} --no-experimental-fetch $<TARGET_FILE:hushhouse_icon> ${CMAKE_BINARY_DIR}/icon-192.png 192
  COMMAND ${HH_NODE} --no-experimental-fetch $<TARGET_FILE:hushhouse_icon> ${CMAKE_BINARY_DIR}/icon-512.png 512
  DEPENDS hushhouse_icon VERBATIM)
add_custom_target(hushhouse_web_icons ALL DEPENDS ${HH_WEB_ICONS})

include(web/WebTests.cmake)
