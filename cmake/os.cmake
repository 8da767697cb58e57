# What the operating system does differently, behind the headers in src/os: one twin for each
# system, POSIX (the browser build's too) or Windows. Under the POSIX twin, what each Unix does
# its own way (os/posix/unix.h): Linux's in os/linux, which Emscripten's C library also has.
if(WIN32)
  add_library(quimbarone_os STATIC src/os/windows/console.cpp
              src/os/windows/files.cpp src/os/windows/job_process.cpp src/os/windows/process.cpp
              src/os/windows/self_check.cpp src/os/windows/stop.cpp src/os/windows/text.cpp
              src/os/windows/timers.cpp src/os/windows/user_folders.cpp)
  # The wide command line and the known folders, the message box, the timers' period, the
  # known folders' names and memory, and the naps in 100 ns steps.
  target_link_libraries(quimbarone_os PRIVATE shell32 user32 winmm uuid ole32 ntdll)
else()
  add_library(quimbarone_os STATIC src/os/posix/console.cpp
              src/os/posix/files.cpp src/os/posix/stop.cpp src/os/posix/user_folders.cpp
              src/os/linux/files.cpp)
  # The page starts no program and keeps no time of its own.
  if(NOT EMSCRIPTEN)
    target_sources(quimbarone_os PRIVATE src/os/posix/process.cpp src/os/posix/self_check.cpp
                   src/os/posix/timers.cpp src/os/linux/process.cpp src/os/linux/timers.cpp)
  endif()
endif()
# What both twins share, over their calls.
target_sources(quimbarone_os PRIVATE src/os/console.cpp src/os/files.cpp)
target_include_directories(quimbarone_os PUBLIC src)
