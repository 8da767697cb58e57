# make deb: a Debian package of the installed tree through CPack. dpkg-shlibdeps finds the
# packages of the shared libraries the programs link.
set(QUIMBARONE_MAINTAINER "Quimbarone developers <maintainers@quimbarone.invalid>"
    CACHE STRING "The Debian package's Maintainer field")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quimbarone)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "demo in the old PC style, with a tracker tune")
# Lines of the control file's long description, as Debian wants them: under 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Quimbarone plays a fixed audiovisual sequence on a 320x200 screen with 256"
  "palette colours, the way demos ran on VGA cards, while a four-channel MOD tune"
  "plays: fire with a banner, a picture in relief, palette crossfades, a ripple,"
  "a wave sweep, a red growth, fold wipes, a walking figure and a blocky zoom."
  "quimbarone-capture renders the same run without a display, to PNG frames, a"
  "WAV file and a timeline, or to a video.")
# CPack stages the Debian package through DESTDIR with this prefix, so the menu entry, written
# at install time, names the launcher at its place in the package.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Stripped in the staged tree, as Debian strips (cmake/package_staging.cmake).
set(CPACK_QUIMBARONE_STRIP ${CMAKE_STRIP})
set(CPACK_QUIMBARONE_ID ${QUIMBARONE_ID})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUIMBARONE_MAINTAINER})
# A demo is Debian's section games, its program in /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The architecture the programs are built for, which a cross build's host does not tell.
execute_process(COMMAND dpkg-architecture -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
                OUTPUT_VARIABLE QUIMBARONE_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE
                ERROR_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR QUIMBARONE_DEB_ARCH STREQUAL "")
  message(FATAL_ERROR "no Debian architecture for ${CMAKE_LIBRARY_ARCHITECTURE}")
endif()
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${QUIMBARONE_DEB_ARCH})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# quimbarone-capture --video runs it.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS ffmpeg)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/package_staging.cmake)
include(CPack)

# The package is checked as make deb makes it: from the release tree, which make test builds
# before it runs the tests.
set(QUIMBARONE_PACKAGE_TREE ${CMAKE_SOURCE_DIR}/build/release CACHE PATH
    "The release build that the package test packages")
add_test(NAME Install.DebianPackage
         COMMAND ${CMAKE_SOURCE_DIR}/tests/install/debian_package.sh ${CMAKE_CPACK_COMMAND}
                 ${QUIMBARONE_PACKAGE_TREE} ${QUIMBARONE_ID} ${PROJECT_VERSION})
