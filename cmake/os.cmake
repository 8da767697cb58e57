# What the operating system does differently, behind the headers in src/os: one twin for each
# system, POSIX (the browser build's too) or Windows.
if(WIN32)
  add_library(quimbarone_os STATIC src/os/files.cpp src/os/windows/files.cpp
              src/os/windows/text.cpp)
else()
  add_library(quimbarone_os STATIC src/os/files.cpp src/os/posix/files.cpp)
endif()
target_include_directories(quimbarone_os PUBLIC src)
