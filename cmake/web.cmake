# The browser build: the same layers compiled to WebAssembly over the page's own host adapter,
# written as a static site (index.html, quimbarone.js, quimbarone.wasm). make web runs it with
# emcmake in build/web-obj, after tools/web/build-deps has built libxmp for WebAssembly.
set(QUIMBARONE_WEB_DEPS ${CMAKE_SOURCE_DIR}/build/web-deps/prefix CACHE PATH
    "Where tools/web/build-deps installed the WebAssembly libxmp")
set(QUIMBARONE_WEB_SITE ${CMAKE_SOURCE_DIR}/build/web CACHE PATH "Where the site is written")

# The demo leaves through an exception, also from inside the scenes' sleeps.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

if(NOT EXISTS ${QUIMBARONE_WEB_DEPS}/lib/libxmp.a)
  message(FATAL_ERROR "no WebAssembly libxmp in ${QUIMBARONE_WEB_DEPS}: run tools/web/build-deps")
endif()
add_library(PkgConfig::XMP STATIC IMPORTED)
set_target_properties(PkgConfig::XMP PROPERTIES
  IMPORTED_LOCATION ${QUIMBARONE_WEB_DEPS}/lib/libxmp.a
  INTERFACE_INCLUDE_DIRECTORIES ${QUIMBARONE_WEB_DEPS}/include
  # As libxmp's own build has it; else xmp.h includes emscripten.h inside its extern "C".
  INTERFACE_COMPILE_DEFINITIONS XMP_SYM_VISIBILITY)

include(cmake/layers.cmake)

set(page ${CMAKE_SOURCE_DIR}/src/host/web/page)
add_library(quimbarone_host_web STATIC
  src/host/web/key_map.cpp src/host/web/web_backend.cpp src/host/web/web_sound.cpp)
target_link_libraries(quimbarone_host_web PUBLIC quimbarone_machine)
# The page's script functions that the adapter calls.
target_link_options(quimbarone_host_web INTERFACE --js-library ${page}/library.js)

add_executable(quimbarone-web src/app/web_main.cpp src/app/frame_digest.cpp)
target_link_libraries(quimbarone-web PRIVATE quimbarone_app quimbarone_host_web
                      quimbarone_host_virtual)
# Asyncify lets the scenes' frame loops sleep without blocking the page; the page starts a run
# with ccall when the viewer clicks.
target_link_options(quimbarone-web PRIVATE
  -sASYNCIFY -sASYNCIFY_IMPORTS=quimbarone_sleep_until -sALLOW_MEMORY_GROWTH -sENVIRONMENT=web -sINVOKE_RUN=0 --no-entry
  -sEXPORTED_FUNCTIONS=_PlayDemo,_CheckDemo -sEXPORTED_RUNTIME_METHODS=ccall)
set_target_properties(quimbarone-web PROPERTIES OUTPUT_NAME quimbarone
                      RUNTIME_OUTPUT_DIRECTORY ${QUIMBARONE_WEB_SITE}
                      LINK_DEPENDS ${page}/library.js)

add_custom_command(OUTPUT ${QUIMBARONE_WEB_SITE}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${page}/index.html ${QUIMBARONE_WEB_SITE}/index.html
  DEPENDS ${page}/index.html)
add_custom_target(quimbarone-web-page ALL DEPENDS ${QUIMBARONE_WEB_SITE}/index.html)
