# The layers that the native and the web builds share: the stored assets and everything from
# the imitated PC up to the program's top, with the mixer and the virtual clock. The stored
# assets become spans compiled into the program.
set(embedded)
function(embed file symbol)
  set(input ${CMAKE_SOURCE_DIR}/assets/${file})
  set(output ${CMAKE_BINARY_DIR}/embedded/${symbol}.cpp)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUT=${output} -DSYMBOL=${symbol}
            -P ${CMAKE_SOURCE_DIR}/cmake/embed.cmake
    DEPENDS ${input} ${CMAKE_SOURCE_DIR}/cmake/embed.cmake
    COMMENT "Embedding ${file}")
  set(embedded ${embedded} ${output} PARENT_SCOPE)
endfunction()
embed(font.rle FontStream)
embed(picture.rle PictureStream)
embed(banner.rle BannerStream)
embed(walker.rle WalkerStream)
embed(picture_palette.bin PicturePaletteBytes)
embed(module.mod EmbeddedModule)
embed(textfont.bin TextFont)
embed(icon64.rgba WindowIcon)

# One library per layer; only the host adapters link the host's libraries, each privately.
# tools/check-layers keeps the includes in step with this.
add_library(quimbarone_assets STATIC ${embedded})

include(cmake/os.cmake)

add_library(quimbarone_machine STATIC
  src/machine/backend.cpp src/machine/clock.cpp src/machine/command_line.cpp
  src/machine/display.cpp src/machine/exit.cpp src/machine/heap.cpp src/machine/held_frame.cpp
  src/machine/keyboard.cpp src/machine/random.cpp src/machine/run_record.cpp
  src/machine/signals.cpp
  src/machine/text_render.cpp src/machine/timeline.cpp)
target_include_directories(quimbarone_machine PUBLIC src)
target_link_libraries(quimbarone_machine PUBLIC quimbarone_assets quimbarone_os)

add_library(quimbarone_screen STATIC
  src/screen/draw.cpp src/screen/keys.cpp src/screen/pages.cpp src/screen/palette.cpp
  src/screen/retrace.cpp)
target_link_libraries(quimbarone_screen PUBLIC quimbarone_machine)

add_library(quimbarone_setup STATIC
  src/setup/assets.cpp src/setup/end_screen.cpp src/setup/music.cpp)
target_link_libraries(quimbarone_setup PUBLIC quimbarone_screen)

add_library(quimbarone_demo STATIC
  src/demo/drawing.cpp src/demo/driver.cpp src/demo/tables.cpp
  src/demo/scenes/finale.cpp src/demo/scenes/fire_title.cpp src/demo/scenes/growth.cpp
  src/demo/scenes/picture_slide.cpp src/demo/scenes/ripple.cpp src/demo/scenes/settle.cpp
  src/demo/scenes/sweep.cpp src/demo/scenes/wipes.cpp)
target_link_libraries(quimbarone_demo PUBLIC quimbarone_setup)

add_library(quimbarone_host_audio STATIC src/host/audio/module_mixer.cpp)
target_link_libraries(quimbarone_host_audio PUBLIC quimbarone_machine PRIVATE PkgConfig::XMP)

add_library(quimbarone_host_virtual STATIC src/host/virtual/run_record_text.cpp
  src/host/virtual/seed_and_keys.cpp src/host/virtual/virtual_backend.cpp)
target_link_libraries(quimbarone_host_virtual PUBLIC quimbarone_machine)

# What the window's and the page's own keys, clicks and buttons do, for both hosts.
add_library(quimbarone_host_actions STATIC src/host/actions/host_actions.cpp)
target_link_libraries(quimbarone_host_actions PUBLIC quimbarone_machine)

# A tick's colours, which every picture of it is made from, and the capture tool's --size filter,
# which the live window's screenshot as seen shares; free of libpng, so that the browser build has
# them too.
add_library(quimbarone_box_scaler STATIC src/image/box_scaler.cpp src/image/frame_digest.cpp
  src/image/seen_picture.cpp src/image/tick_colours.cpp)
target_link_libraries(quimbarone_box_scaler PUBLIC quimbarone_machine)

# The program's top: the demo over the player, whichever backend the executable brings.
# With the reader of a record's file, which the live program and the capture tool share.
add_library(quimbarone_app STATIC src/app/program.cpp src/app/record_file.cpp)
target_link_libraries(quimbarone_app PUBLIC quimbarone_demo quimbarone_host_audio
                      PRIVATE quimbarone_host_virtual)
