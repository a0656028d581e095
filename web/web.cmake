# The browser build (emcmake; scripts/web.sh drives it). One executable from
# every engine, game and app source, with the platform layer's web backend in
# place of SDL, Bullet compiled from its Debian source package, OpenAL on Web
# Audio and GL ES 3.0 on WebGL2. The generators are native programs, so their
# output comes from a native tree (LO_HOST_GENERATED_ASSETS). No tests or
# benchmarks here: the game's own tests stay native.

set(LO_BULLET_SOURCE "" CACHE PATH "Bullet's src/ folder from its Debian source package")
set(LO_HOST_GENERATED_ASSETS "" CACHE PATH "generated-assets/ of a native tree (sounds, sprites, textures)")
if(NOT EXISTS "${LO_BULLET_SOURCE}/btBulletDynamicsAll.cpp")
  message(FATAL_ERROR "LO_BULLET_SOURCE must name Bullet's src/ folder (scripts/web.sh fetches it)")
endif()
if(NOT EXISTS "${LO_HOST_GENERATED_ASSETS}/sprites/.generated")
  message(FATAL_ERROR "LO_HOST_GENERATED_ASSETS must name a native tree's generated-assets (scripts/web.sh builds it)")
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-deprecated-experimental-coroutine
  # Coroutines hand over to each other with tail calls (every current browser has them).
  -mtail-call)

# Header-only Debian packages the browser build uses as they are. Only their
# folders are linked in: the host's /usr/include must never be on the path.
set(LO_WEB_INCLUDE "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${LO_WEB_INCLUDE}/AL")
foreach(link IN ITEMS nlohmann stb tiny_gltf.h)
  file(CREATE_LINK "/usr/include/${link}" "${LO_WEB_INCLUDE}/${link}" SYMBOLIC)
endforeach()
# OpenAL's headers from OpenAL Soft: the same 1.1 interface that emscripten's
# Web Audio implementation provides, plus the extension declarations the engine
# looks up at run time (the loopback device, which Web Audio simply lacks).
foreach(h IN ITEMS al.h alc.h alext.h efx.h)
  file(CREATE_LINK "/usr/include/AL/${h}" "${LO_WEB_INCLUDE}/AL/${h}" SYMBOLIC)
endforeach()

add_library(lo_bullet STATIC
  "${LO_BULLET_SOURCE}/btLinearMathAll.cpp"
  "${LO_BULLET_SOURCE}/btBulletCollisionAll.cpp"
  "${LO_BULLET_SOURCE}/btBulletDynamicsAll.cpp")
target_include_directories(lo_bullet SYSTEM PUBLIC "${LO_BULLET_SOURCE}")
target_compile_options(lo_bullet PRIVATE -w)

# Sources: everything but the desktop backend and the desktop clip fetcher
# (libcurl on a thread), which the browser's fetch replaces.
file(GLOB_RECURSE LO_WEB_SOURCES CONFIGURE_DEPENDS
  "${CMAKE_SOURCE_DIR}/engine/*.cpp" "${CMAKE_SOURCE_DIR}/game/*.cpp")
list(FILTER LO_WEB_SOURCES EXCLUDE REGEX "/engine/platform/sdl/")
list(REMOVE_ITEM LO_WEB_SOURCES "${CMAKE_SOURCE_DIR}/engine/audio/AudioClipRequest.cpp")
file(GLOB LO_WEB_APP CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/app/*.cpp")
list(REMOVE_ITEM LO_WEB_APP "${CMAKE_SOURCE_DIR}/app/main.cpp")

# The generated assets as the page downloads them (sounds as Ogg Vorbis).
set(LO_WEB_GENERATED "${CMAKE_BINARY_DIR}/generated-assets")
set(LO_WEB_STAMP "${CMAKE_BINARY_DIR}/generated-assets.stamp")
file(GLOB_RECURSE LO_HOST_GENERATED_FILES "${LO_HOST_GENERATED_ASSETS}/*")
add_custom_command(
  OUTPUT "${LO_WEB_STAMP}"
  COMMAND "${CMAKE_SOURCE_DIR}/web/pack-assets.sh" "${LO_HOST_GENERATED_ASSETS}" "${LO_WEB_GENERATED}"
  COMMAND ${CMAKE_COMMAND} -E touch "${LO_WEB_STAMP}"
  DEPENDS "${CMAKE_SOURCE_DIR}/web/pack-assets.sh" ${LO_HOST_GENERATED_FILES}
  COMMENT "Packing the generated assets for the browser"
  VERBATIM)
add_custom_target(web_generated_assets DEPENDS "${LO_WEB_STAMP}")

# Compiled once, linked into the game and into the clip check page.
add_library(lo_web_objects OBJECT ${LO_WEB_SOURCES} ${LO_WEB_APP})
target_include_directories(lo_web_objects PUBLIC "${CMAKE_SOURCE_DIR}")
target_include_directories(lo_web_objects SYSTEM PUBLIC "${LO_WEB_INCLUDE}" "${LO_WEB_INCLUDE}/stb"
  "${CMAKE_SOURCE_DIR}/engine/platform/web/include")
target_compile_definitions(lo_web_objects PUBLIC
  LO_SOURCE_ASSETS="/assets" LO_GENERATED_ASSETS="/generated" LO_VERSION="${PROJECT_VERSION}")
target_link_libraries(lo_web_objects PUBLIC lo_bullet)
# The JSON header is in nearly every unit (field declarations); parse it once.
target_precompile_headers(lo_web_objects PRIVATE <nlohmann/json.hpp> <string> <vector> <map> <functional> <memory>)
target_link_options(lo_web_objects PUBLIC
  -mtail-call -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -sFETCH=1 -sEXIT_RUNTIME=0
  -sEXPORTED_RUNTIME_METHODS=['FS','addRunDependency','removeRunDependency','UTF8ToString','stringToUTF8','lengthBytesUTF8']
  -sEXPORTED_FUNCTIONS=['_main','_malloc','_free']
  -lopenal -lidbfs.js)

add_executable(last-order "${CMAKE_SOURCE_DIR}/web/main.cpp")
set_target_properties(last-order PROPERTIES SUFFIX ".js")
target_link_libraries(last-order PRIVATE lo_web_objects)
target_link_options(last-order PRIVATE
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${LO_WEB_GENERATED}@/generated")
add_dependencies(last-order web_generated_assets)
set_property(TARGET last-order APPEND PROPERTY LINK_DEPENDS "${LO_WEB_STAMP}")

# The clip check page (scripts/web-check.sh): the engine's clip request with
# the browser's fetch and decoder, on the audio test fixtures.
set(LO_CLIP_FIXTURES "${CMAKE_SOURCE_DIR}/tests/engine/audio/fixtures")
add_executable(clip-check "${CMAKE_SOURCE_DIR}/web/clip_check.cpp")
set_target_properties(clip-check PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/clip-check")
target_link_libraries(clip-check PRIVATE lo_web_objects)
target_link_options(clip-check PRIVATE "SHELL:--preload-file ${LO_CLIP_FIXTURES}@/clip-check")
foreach(f IN ITEMS tone.mp3 tone.ogg)
  configure_file("${LO_CLIP_FIXTURES}/${f}" "${CMAKE_BINARY_DIR}/clip-check/${f}" COPYONLY)
endforeach()
configure_file("${CMAKE_SOURCE_DIR}/web/clip-check.html" "${CMAKE_BINARY_DIR}/clip-check/clip-check.html" COPYONLY)

# The page itself.
configure_file("${CMAKE_SOURCE_DIR}/web/index.html" "${CMAKE_BINARY_DIR}/index.html" COPYONLY)
