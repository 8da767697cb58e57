# cmake --install: the two programs and what makes them a desktop program (menu entry, icons,
# metainfo, man pages, documentation with the asset licences).
set(QUIMBARONE_ID org.quimbarone.Quimbarone)

install(TARGETS quimbarone-capture RUNTIME DESTINATION bin)

# The demo's place, and so the launcher's and the menu entry's text, is known only at install
# time (cmake --install --prefix, CPack's staging). Debian puts a game's program in /usr/games:
# so does an install into /usr, as the package's; any other prefix keeps it in bin/. Each
# destination gets its own copies, removed once installed, so that installs side by side (the
# tests' scratch prefix and a package's staging) never share one.
install(CODE "set(demo \"$<TARGET_FILE:quimbarone>\")
set(templates \"${CMAKE_SOURCE_DIR}/data\")
set(configured \"${CMAKE_BINARY_DIR}/configured-at-install\")
set(id ${QUIMBARONE_ID})")
install(CODE [[
set(demo_dir bin)
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(demo_dir games)
endif()
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${demo_dir}" TYPE EXECUTABLE FILES "${demo}")
string(MD5 destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(here "${configured}/${destination}")
# The launcher is a shell script: its path of the demo is quoted for it.
string(REPLACE "'" "'\\''" PROGRAM "${CMAKE_INSTALL_PREFIX}/${demo_dir}/quimbarone")
set(PROGRAM "'${PROGRAM}'")
configure_file("${templates}/quimbarone-launch.in" "${here}/quimbarone-launch" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/libexec/quimbarone" TYPE PROGRAM
     FILES "${here}/quimbarone-launch")
set(LAUNCHER "\"${CMAKE_INSTALL_PREFIX}/libexec/quimbarone/quimbarone-launch\"")
configure_file("${templates}/${id}.desktop.in" "${here}/${id}.desktop" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE
     FILES "${here}/${id}.desktop")
file(REMOVE_RECURSE "${here}")
]])

foreach(size 48 64 128 256)
  install(FILES assets/icons/quimbarone-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME ${QUIMBARONE_ID}.png)
endforeach()
install(FILES data/${QUIMBARONE_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES data/quimbarone.6 DESTINATION share/man/man6)
install(FILES data/quimbarone-capture.1 DESTINATION share/man/man1)
install(FILES README.md DESTINATION share/doc/quimbarone)
include(cmake/copyright.cmake)
install(FILES ${CMAKE_BINARY_DIR}/copyright DESTINATION share/doc/quimbarone)
install(FILES assets/README.md DESTINATION share/doc/quimbarone/assets)

# The installed tree, its validators and the launcher, checked in a scratch prefix.
set(install_check ${CMAKE_BINARY_DIR}/install-check)
set(checks ${CMAKE_SOURCE_DIR}/tests/install)
add_test(NAME Install.IntoAScratchPrefix
         COMMAND sh -c "rm -rf \"$1\" && \"$2\" --install \"$3\" --prefix \"$1\" >/dev/null"
                 sh ${install_check} ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR})
add_test(NAME Install.TreeAndCapture
         COMMAND ${checks}/installed_tree.sh ${install_check} ${QUIMBARONE_ID})
add_test(NAME Install.ProgramsReportTheRelease
         COMMAND ${checks}/versions.sh ${install_check}
                 ${CMAKE_SOURCE_DIR}/data/${QUIMBARONE_ID}.metainfo.xml)
add_test(NAME Install.DesktopEntryIsValid
         COMMAND ${checks}/validate.sh desktop
                 ${install_check}/share/applications/${QUIMBARONE_ID}.desktop)
add_test(NAME Install.MetainfoIsValid
         COMMAND ${checks}/validate.sh metainfo ${install_check} ${QUIMBARONE_ID})
add_test(NAME Install.ManPagesAreClean
         COMMAND ${checks}/validate.sh man ${install_check}/share/man/man6/quimbarone.6
                 ${install_check}/share/man/man1/quimbarone-capture.1)
add_test(NAME Install.LauncherRunsTheDemoInAPrivateDirectory
         COMMAND ${checks}/launcher.sh ${install_check}/libexec/quimbarone/quimbarone-launch
                 ${install_check}/bin/quimbarone)
add_test(NAME Install.ScratchPrefixRemoved COMMAND ${CMAKE_COMMAND} -E rm -rf ${install_check})
set_tests_properties(Install.IntoAScratchPrefix PROPERTIES FIXTURES_SETUP installed)
set_tests_properties(Install.TreeAndCapture Install.ProgramsReportTheRelease
                     Install.DesktopEntryIsValid Install.MetainfoIsValid Install.ManPagesAreClean
                     Install.LauncherRunsTheDemoInAPrivateDirectory
                     PROPERTIES FIXTURES_REQUIRED installed)
set_tests_properties(Install.ScratchPrefixRemoved PROPERTIES FIXTURES_CLEANUP installed)

add_test(NAME Install.ManPageListsTheDemosOptions
         COMMAND ${checks}/man_options.sh $<TARGET_FILE:quimbarone>
                 ${CMAKE_SOURCE_DIR}/data/quimbarone.6)
add_test(NAME Install.ManPageListsTheCaptureToolsOptions
         COMMAND ${checks}/man_options.sh $<TARGET_FILE:quimbarone-capture>
                 ${CMAKE_SOURCE_DIR}/data/quimbarone-capture.1)
