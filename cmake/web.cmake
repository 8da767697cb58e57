# The browser build: the same layers compiled to WebAssembly over the page's own host adapter,
# written as a static site (index.html, quimbarone.js, quimbarone.wasm). make web runs it with
# emcmake in build/web-obj, after tools/web/build-deps has built libxmp for WebAssembly.
set(QUIMBARONE_WEB_DEPS "" CACHE PATH "The prefix of the WebAssembly libxmp (tools/web/build-deps)")
set(QUIMBARONE_WEB_SITE ${CMAKE_SOURCE_DIR}/build/web CACHE PATH "Where the site is written")

# The demo leaves through an exception, also from inside the scenes' sleeps.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

if(NOT EXISTS ${QUIMBARONE_WEB_DEPS}/lib/libxmp.a)
  message(FATAL_ERROR "no WebAssembly libxmp in \"${QUIMBARONE_WEB_DEPS}\": give the prefix that tools/web/build-deps prints")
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
  src/host/web/key_map.cpp src/host/web/web_backend.cpp src/host/web/web_clock.cpp
  src/host/web/web_sound.cpp)
target_link_libraries(quimbarone_host_web PUBLIC quimbarone_machine quimbarone_host_actions
                      quimbarone_box_scaler)
# The page's script functions that the adapter calls.
target_link_options(quimbarone_host_web INTERFACE --js-library ${page}/library.js)

add_executable(quimbarone-web src/app/web_main.cpp)
target_link_libraries(quimbarone-web PRIVATE quimbarone_app quimbarone_host_web
                      quimbarone_host_virtual)
# Asyncify lets the scenes' frame loops sleep without blocking the page; the page starts a run
# with ccall when the viewer clicks.
target_link_options(quimbarone-web PRIVATE
  -sASYNCIFY -sASYNCIFY_IMPORTS=quimbarone_sleep_until -sALLOW_MEMORY_GROWTH -sENVIRONMENT=web -sINVOKE_RUN=0 --no-entry
  -sEXPORTED_FUNCTIONS=_PlayDemo,_CheckDemo,_SeedAccepted,_RecordFault,_PageHidden,_EndRun -sEXPORTED_RUNTIME_METHODS=ccall)
set_target_properties(quimbarone-web PROPERTIES OUTPUT_NAME quimbarone
                      RUNTIME_OUTPUT_DIRECTORY ${QUIMBARONE_WEB_SITE}
                      LINK_DEPENDS ${page}/library.js)

# The page's own files beside the program; then the service worker and the compressed copies.
find_program(BROTLI brotli REQUIRED)
set(site_files index.html manifest.webmanifest icon-192.png icon-512.png quimbarone.js
    quimbarone.wasm)
set(copied)
foreach(name index.html manifest.webmanifest)
  add_custom_command(OUTPUT ${QUIMBARONE_WEB_SITE}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${page}/${name} ${QUIMBARONE_WEB_SITE}/${name}
    DEPENDS ${page}/${name})
  list(APPEND copied ${QUIMBARONE_WEB_SITE}/${name})
endforeach()
foreach(size 192 512)
  set(icon ${CMAKE_SOURCE_DIR}/assets/icons/quimbarone-${size}.png)
  add_custom_command(OUTPUT ${QUIMBARONE_WEB_SITE}/icon-${size}.png
    COMMAND ${CMAKE_COMMAND} -E copy ${icon} ${QUIMBARONE_WEB_SITE}/icon-${size}.png
    DEPENDS ${icon})
  list(APPEND copied ${QUIMBARONE_WEB_SITE}/icon-${size}.png)
endforeach()
add_custom_command(OUTPUT ${QUIMBARONE_WEB_SITE}/service-worker.js
  COMMAND ${CMAKE_COMMAND} -DSITE=${QUIMBARONE_WEB_SITE} -DWORKER=${page}/service-worker.js
          "-DFILES=${site_files}" -DBROTLI=${BROTLI} -P ${CMAKE_SOURCE_DIR}/cmake/web_site.cmake
  DEPENDS ${copied} quimbarone-web ${page}/service-worker.js ${CMAKE_SOURCE_DIR}/cmake/web_site.cmake
  COMMENT "Writing the service worker and the compressed copies" VERBATIM)
add_custom_target(quimbarone-web-page ALL DEPENDS ${QUIMBARONE_WEB_SITE}/service-worker.js)
