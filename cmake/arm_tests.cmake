# ARM Linux under qemu-user (make arm and make arm-tests, which make test runs first): each
# architecture's unit tests in shards side by side; its captures against this build's, byte for
# byte; arm64's window on an X screen; each package as the amd64 one is checked; and arm64's on a
# pristine Debian root.
set(QUIMBARONE_ARM_BUILDS ${CMAKE_SOURCE_DIR}/build CACHE PATH
    "Where make arm and make arm-tests write build/arm64, build/armhf and their -test trees")
set(arm_shards 8)
# Left out under emulation: the live program's own tests (all named Live...), which give it
# fixed seconds on an X screen to start, draw, answer and keep time, and another that bounds
# how soon a program answers in wall-clock time. With the rest of make test beside them,
# programs under qemu start and draw several times slower than those bounds allow, which says
# nothing of ARM. ARM's live window is seen in arm64.LiveWindow, with room for emulation.
string(JOIN ":" arm_timed Live* CaptureSignals.StopTheToolAndFfmpegWithoutAVideo)
foreach(arch arm64 armhf)
  set(tree ${QUIMBARONE_ARM_BUILDS}/${arch})
  math(EXPR last "${arm_shards} - 1")
  foreach(shard RANGE ${last})
    add_test(NAME ${arch}.UnitTests.${shard} COMMAND ${tree}-test/quimbarone-tests)
    # LeakSanitizer does not run under qemu; the rest of ASan does (arm64's tree has it).
    set_tests_properties(${arch}.UnitTests.${shard} PROPERTIES ENVIRONMENT
      "GTEST_TOTAL_SHARDS=${arm_shards};GTEST_SHARD_INDEX=${shard};ASAN_OPTIONS=detect_leaks=0;GTEST_FILTER=-${arm_timed}")
  endforeach()
  add_test(NAME ${arch}.Capture COMMAND ${CMAKE_SOURCE_DIR}/tests/arm/capture_test
           $<TARGET_FILE:quimbarone-capture> ${tree}/quimbarone-capture
           ${CMAKE_BINARY_DIR}/${arch}-capture-test)
  add_test(NAME ${arch}.DebianPackage
           COMMAND ${CMAKE_SOURCE_DIR}/tests/install/debian_package.sh ${CMAKE_CPACK_COMMAND}
                   ${tree} ${QUIMBARONE_ID} ${PROJECT_VERSION} ${arch})
endforeach()
add_test(NAME arm64.LiveWindow COMMAND ${CMAKE_SOURCE_DIR}/tests/arm/live_test
         ${QUIMBARONE_ARM_BUILDS}/arm64/quimbarone $<TARGET_FILE:quimbarone-capture>
         ${CMAKE_BINARY_DIR}/arm64-live-test)
add_test(NAME arm64.PristineRoot COMMAND ${CMAKE_SOURCE_DIR}/tests/arm/pristine_root_test
         ${QUIMBARONE_ARM_BUILDS}/arm64/quimbarone_${PROJECT_VERSION}_arm64.deb
         ${CMAKE_BINARY_DIR}/arm64-pristine-root)
set_tests_properties(arm64.PristineRoot PROPERTIES TIMEOUT 900)
