# The live adapter, the demo and the capture tool, and for make bench the live pacing
# measurement, as the native and the Windows builds make them.

# The frames as PNG files, for the capture tool and the live window's screenshots.
add_library(quimbarone_image STATIC src/image/png.cpp)
target_link_libraries(quimbarone_image PUBLIC quimbarone_box_scaler PRIVATE PkgConfig::PNG)

add_library(quimbarone_host_live STATIC
  src/host/live/display_probe.cpp src/host/live/first_start.cpp src/host/live/handover.cpp
  src/host/live/host_files.cpp src/host/live/host_window.cpp src/host/live/key_map.cpp
  src/host/live/live_backend.cpp src/host/live/presentation.cpp src/host/live/quit_watch.cpp
  src/host/live/scaler.cpp src/host/live/screenshot.cpp src/host/live/signs.cpp
  src/host/live/sound_gain.cpp src/host/live/sound_lock.cpp src/host/live/sound_output.cpp
  src/host/live/volume_state.cpp src/host/live/window_image.cpp src/host/live/window_show.cpp
  src/host/live/window_size.cpp src/host/live/window_state.cpp src/host/live/window_thread.cpp
  src/host/live/x_screen.cpp src/host/live/display_loss.cpp src/host/live/witness.cpp
  src/host/live/test_work.cpp)
# The window's CPU scaling loops are written to vectorise.
set_source_files_properties(src/host/live/scaler.cpp PROPERTIES COMPILE_OPTIONS -O3)
target_link_libraries(quimbarone_host_live PUBLIC quimbarone_machine quimbarone_host_actions
                      PRIVATE quimbarone_image quimbarone_box_scaler PkgConfig::SDL2)
# What the sound and window libraries below SDL need, as cmake/os.cmake chose for the system.
target_sources(quimbarone_host_live PRIVATE ${live_sound_library})
target_link_libraries(quimbarone_host_live PRIVATE ${live_system_libraries})

# The live program's own options; of the layers below they read only headers (the machine's
# seed, the live adapter's options) and the host actions' keys for --help.
add_library(quimbarone_host_options STATIC src/app/host_options.cpp)
target_link_libraries(quimbarone_host_options PUBLIC quimbarone_machine
                      PRIVATE quimbarone_host_actions)

# The records the live program reads and leaves.
add_library(quimbarone_live_records STATIC src/app/live_records.cpp)
target_link_libraries(quimbarone_live_records PUBLIC quimbarone_machine
                      PRIVATE quimbarone_host_live quimbarone_host_virtual)
target_compile_definitions(quimbarone_live_records PRIVATE QUIMBARONE_VERSION="${PROJECT_VERSION}")

add_executable(quimbarone src/app/main.cpp)
target_link_libraries(quimbarone PRIVATE quimbarone_app quimbarone_host_live
                      quimbarone_host_options quimbarone_live_records)
target_compile_definitions(quimbarone PRIVATE QUIMBARONE_VERSION="${PROJECT_VERSION}")

# The capture tool: its parts in a library of their own, for the tests.
find_package(Threads REQUIRED)
add_library(quimbarone_capture STATIC
  src/capture/capture_run.cpp src/capture/child_process.cpp src/capture/frame_images.cpp
  src/capture/frame_pipeline.cpp src/capture/options.cpp src/capture/output_file.cpp
  src/capture/progress.cpp src/capture/sound_track.cpp
  src/capture/video.cpp src/capture/video_pixels.cpp)
target_link_libraries(quimbarone_capture PUBLIC quimbarone_app quimbarone_host_virtual
                      quimbarone_box_scaler Threads::Threads PRIVATE quimbarone_image)
# The version goes into the records it writes.
target_compile_definitions(quimbarone_capture PRIVATE QUIMBARONE_VERSION="${PROJECT_VERSION}")
add_executable(quimbarone-capture src/capture/capture_main.cpp)
target_link_libraries(quimbarone-capture PRIVATE quimbarone_capture)
target_compile_definitions(quimbarone-capture PRIVATE QUIMBARONE_VERSION="${PROJECT_VERSION}")

# The live window against real time, for make bench; under wine too, and never shipped.
if(QUIMBARONE_BENCH)
  add_executable(quimbarone-pacing bench/pacing/live_pacing.cpp)
  target_link_libraries(quimbarone-pacing PRIVATE quimbarone_app quimbarone_host_live
                        quimbarone_host_virtual quimbarone_os)
endif()
