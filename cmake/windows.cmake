# The Windows build: make windows configures the same CMakeLists.txt with
# tools/windows/toolchain.cmake in build/windows-obj, over the static libraries that
# tools/windows/build-deps built, and writes build/windows: the two programs, a zip of them with
# the documents and an installer. Its tests run under wine in make test; mingw's compiler has no
# sanitizers, so they run without.
include(cmake/windows_libraries.cmake)
set(QUIMBARONE_WINDOWS_OUT ${CMAKE_SOURCE_DIR}/build/windows CACHE PATH
    "Where the programs, the zip and the installer are written")

# Static through and through: no DLL of the compiler's beside the programs; and stripped.
add_link_options(-static -s)
include(cmake/layers.cmake)
include(cmake/programs.cmake)

# The demo is a windowed program (its console output goes to the console it is started from,
# os/console.h); the capture tool is a console one.
set_target_properties(quimbarone PROPERTIES WIN32_EXECUTABLE TRUE)
set(programs quimbarone quimbarone-capture)
set(descriptions "Quimbarone, a demo in the old PC style"
                 "Quimbarone's capture tool: the demo's frames, music and video")
foreach(program description IN ZIP_LISTS programs descriptions)
  set(NAME ${program})
  set(DESCRIPTION ${description})
  set(ICON ${CMAKE_SOURCE_DIR}/assets/icons/quimbarone.ico)
  set(MANIFEST ${CMAKE_SOURCE_DIR}/data/windows/program.manifest)
  configure_file(data/windows/program.rc.in ${CMAKE_BINARY_DIR}/${program}.rc @ONLY)
  target_sources(${program} PRIVATE ${CMAKE_BINARY_DIR}/${program}.rc)
  # The resource compiler's inputs, which CMake does not find in the .rc by itself.
  set_source_files_properties(${CMAKE_BINARY_DIR}/${program}.rc PROPERTIES
                              OBJECT_DEPENDS "${ICON};${MANIFEST}")
  set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QUIMBARONE_WINDOWS_OUT})
endforeach()

# What a Windows user gets beside the programs: a README written for Windows, with Windows' line
# ends, the licence and the assets' own.
set(stage ${CMAKE_BINARY_DIR}/stage)
configure_file(data/windows/README.txt.in ${stage}/README.txt @ONLY NEWLINE_STYLE CRLF)
set(documents LICENSE:LICENSE.txt assets/README.md:ASSETS.txt)
set(staged ${stage}/README.txt)
foreach(document ${documents})
  string(REPLACE ":" ";" pair ${document})
  list(GET pair 0 from)
  list(GET pair 1 to)
  add_custom_command(OUTPUT ${stage}/${to}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/${from} ${stage}/${to}
    DEPENDS ${CMAKE_SOURCE_DIR}/${from})
  list(APPEND staged ${stage}/${to})
endforeach()

set(release quimbarone-${PROJECT_VERSION})
set(zip ${QUIMBARONE_WINDOWS_OUT}/${release}-windows-x86_64.zip)
add_custom_command(OUTPUT ${zip}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/zip
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/zip/${release}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:quimbarone> $<TARGET_FILE:quimbarone-capture>
          ${staged} ${CMAKE_BINARY_DIR}/zip/${release}
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/zip
          ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip ${release}
  DEPENDS quimbarone quimbarone-capture ${staged}
  COMMENT "Packing ${release}-windows-x86_64.zip")

find_program(MAKENSIS makensis REQUIRED)
set(installer ${QUIMBARONE_WINDOWS_OUT}/${release}-setup.exe)
add_custom_command(OUTPUT ${installer}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:quimbarone> $<TARGET_FILE:quimbarone-capture>
          ${stage}
  COMMAND ${MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DOUTFILE=${installer}
          -DICON=${CMAKE_SOURCE_DIR}/assets/icons/quimbarone.ico -DSTAGE=${stage}
          ${CMAKE_SOURCE_DIR}/data/windows/installer.nsi
  DEPENDS quimbarone quimbarone-capture ${staged} ${CMAKE_SOURCE_DIR}/data/windows/installer.nsi
  COMMENT "Making ${release}-setup.exe")
add_custom_target(quimbarone-windows-packages ALL DEPENDS ${zip} ${installer})

if(QUIMBARONE_TESTS)
  find_package(GTest CONFIG REQUIRED)
  add_executable(quimbarone-stand-in tests/support/stand_in.cpp)
  add_executable(quimbarone-ctrl-c tests/windows/ctrl_c.cpp)
  add_executable(quimbarone-no-console tests/windows/no_console.cpp)
  target_link_libraries(quimbarone-ctrl-c PRIVATE shell32)
  target_link_libraries(quimbarone-no-console PRIVATE shell32)
  add_executable(quimbarone-tests tests/support/private_directory.cpp tests/os/console_test.cpp
                 tests/os/files_test.cpp tests/os/process_test.cpp tests/os/self_check_test.cpp
                 tests/os/user_folders_windows_test.cpp)
  target_include_directories(quimbarone-tests PRIVATE tests)
  target_link_libraries(quimbarone-tests PRIVATE quimbarone_os GTest::gtest GTest::gtest_main)
  # The tests run under wine, which sees this machine's root as drive Z:.
  target_compile_definitions(quimbarone-tests PRIVATE STAND_IN_DIR="Z:${CMAKE_BINARY_DIR}")
  add_dependencies(quimbarone-tests quimbarone-stand-in)
endif()
