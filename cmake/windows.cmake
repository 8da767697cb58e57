# The Windows build: make windows configures the same CMakeLists.txt with
# tools/windows/toolchain.cmake in build/windows-obj, over the static libraries that
# tools/windows/build-deps built. Its tests run under wine in make test; mingw's compiler has no
# sanitizers, so they run without. So far it holds the operating system's layer and its tests.
include(cmake/windows_libraries.cmake)
include(cmake/os.cmake)

# Static through and through: no DLL of the compiler's beside the programs.
add_link_options(-static)

if(QUIMBARONE_TESTS)
  find_package(GTest CONFIG REQUIRED)
  add_executable(quimbarone-stand-in tests/support/stand_in.cpp)
  add_executable(quimbarone-tests tests/support/private_directory.cpp tests/os/files_test.cpp
                 tests/os/process_test.cpp)
  target_include_directories(quimbarone-tests PRIVATE tests)
  target_link_libraries(quimbarone-tests PRIVATE quimbarone_os GTest::gtest GTest::gtest_main)
  # The tests run under wine, which sees this machine's root as drive Z:.
  target_compile_definitions(quimbarone-tests PRIVATE STAND_IN_DIR="Z:${CMAKE_BINARY_DIR}")
  add_dependencies(quimbarone-tests quimbarone-stand-in)
endif()
