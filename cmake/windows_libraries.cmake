# The Windows build's libraries, static, from the prefix that tools/windows/build-deps prints,
# under the names the native build gives them. pkg-config's imported targets leave out a static
# library's own dependencies (Libs.private), so the link lines come from `pkg-config --static`;
# SDL2 brings its own CMake package, whose static target knows them, and whose pkg-config file
# would add SDL2main and the GUI subsystem to whatever links it.
set(QUIMBARONE_WINDOWS_DEPS "" CACHE PATH "The prefix of the Windows libraries (tools/windows/build-deps)")
if(NOT EXISTS ${QUIMBARONE_WINDOWS_DEPS}/lib/libSDL2.a)
  message(FATAL_ERROR "no Windows libraries in \"${QUIMBARONE_WINDOWS_DEPS}\": give the prefix that tools/windows/build-deps prints")
endif()
set(ENV{PKG_CONFIG_LIBDIR} ${QUIMBARONE_WINDOWS_DEPS}/lib/pkgconfig:/usr/x86_64-w64-mingw32/lib/pkgconfig)
find_package(PkgConfig REQUIRED)
function(static_package name module)
  pkg_check_modules(${name} REQUIRED ${module})
  add_library(PkgConfig::${name} INTERFACE IMPORTED)
  set_target_properties(PkgConfig::${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${${name}_STATIC_INCLUDE_DIRS}"
    INTERFACE_COMPILE_OPTIONS "${${name}_STATIC_CFLAGS_OTHER}"
    INTERFACE_LINK_LIBRARIES "${${name}_STATIC_LDFLAGS}")
endfunction()
static_package(PNG libpng)
static_package(XMP libxmp)
# Else xmp.h declares every function imported from a DLL.
set_property(TARGET PkgConfig::XMP APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS BUILDING_STATIC)
find_package(SDL2 CONFIG REQUIRED)
add_library(PkgConfig::SDL2 ALIAS SDL2::SDL2-static)
