# The one place where the system is chosen, by CMAKE_SYSTEM_NAME: the twin of src/os that is
# built, and what the live adapter links below SDL. The twins are POSIX (the browser build's
# too) and Windows; under the POSIX twin, what each Unix does its own way (os/posix/unix.h) is in
# a folder of that Unix's, Linux's in os/linux, which Emscripten's C library also has. A port to
# another Unix is that folder and a branch here.
if(WIN32)
  add_library(quimbarone_os STATIC src/os/windows/console.cpp
              src/os/windows/files.cpp src/os/windows/job_process.cpp src/os/windows/process.cpp
              src/os/windows/self_check.cpp src/os/windows/stop.cpp src/os/windows/text.cpp
              src/os/windows/timers.cpp src/os/windows/user_folders.cpp)
  # The wide command line and the known folders, the message box, the timers' period, the
  # known folders' names and memory, and the naps in 100 ns steps.
  target_link_libraries(quimbarone_os PRIVATE shell32 user32 winmm uuid ole32 ntdll)
  # SDL reaches Windows' sound and windows itself, and they tell stderr nothing.
  set(live_sound_library src/host/live/sound_library_quiet.cpp)
  set(live_system_libraries "")
else()
  if(CMAKE_SYSTEM_NAME STREQUAL "Linux" OR EMSCRIPTEN)
    set(unix linux)
    if(NOT EMSCRIPTEN)
      # ALSA, kept from telling stderr about every device it cannot open, and Xlib, to show the
      # window without waiting on the window manager.
      pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
      pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
      set(live_sound_library src/host/live/sound_library_alsa.cpp)
      set(live_system_libraries PkgConfig::X11 PkgConfig::ALSA)
    endif()
  else()
    message(FATAL_ERROR "no port to ${CMAKE_SYSTEM_NAME}: it needs a folder of its own beside "
                        "src/os/linux and a branch in cmake/os.cmake (HACKING.md)")
  endif()
  add_library(quimbarone_os STATIC src/os/posix/console.cpp
              src/os/posix/files.cpp src/os/posix/stop.cpp src/os/posix/user_folders.cpp
              src/os/${unix}/files.cpp)
  # The page starts no program and keeps no time of its own.
  if(NOT EMSCRIPTEN)
    target_sources(quimbarone_os PRIVATE src/os/posix/process.cpp src/os/posix/self_check.cpp
                   src/os/posix/timers.cpp src/os/${unix}/process.cpp src/os/${unix}/timers.cpp)
  endif()
endif()
# What both twins share, over their calls.
target_sources(quimbarone_os PRIVATE src/os/console.cpp src/os/files.cpp)
target_include_directories(quimbarone_os PUBLIC src)
