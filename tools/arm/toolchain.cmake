# Cross-building for ARM Linux with Debian 12's cross compilers over the multiarch libraries that
# tools/install-deps arm installs beside amd64's. QUIMBARONE_ARM is the GNU triple:
# aarch64-linux-gnu (arm64) or arm-linux-gnueabihf (armhf).
set(CMAKE_SYSTEM_NAME Linux)
if(QUIMBARONE_ARM STREQUAL "aarch64-linux-gnu")
  set(CMAKE_SYSTEM_PROCESSOR aarch64)
elseif(QUIMBARONE_ARM STREQUAL "arm-linux-gnueabihf")
  set(CMAKE_SYSTEM_PROCESSOR arm)
else()
  message(FATAL_ERROR "QUIMBARONE_ARM is aarch64-linux-gnu or arm-linux-gnueabihf")
endif()
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUIMBARONE_ARM)
set(CMAKE_C_COMPILER ${QUIMBARONE_ARM}-gcc)
set(CMAKE_CXX_COMPILER ${QUIMBARONE_ARM}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${QUIMBARONE_ARM})
# Debian's wrapper reads only the architecture's own .pc files.
set(PKG_CONFIG_EXECUTABLE /usr/bin/${QUIMBARONE_ARM}-pkg-config)
