# The machine-readable copyright file, in Debian's format: the program under the MIT licence and
# the assets under their own. The licence texts come from LICENSE and assets/README.md, so that
# each is written down once.
set(licence_sources ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/assets/README.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${licence_sources})

# The text of FILE between BEGIN and END (or the file's end), as the body of a licence
# paragraph: each line indented by a space, an empty one written " .".
function(licence_body out file begin end)
  file(READ ${file} text)
  string(FIND "${text}" "${begin}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${file} lacks \"${begin}\"")
  endif()
  string(LENGTH "${begin}" length)
  math(EXPR at "${at} + ${length}")
  string(SUBSTRING "${text}" ${at} -1 text)
  if(NOT end STREQUAL "")
    string(FIND "${text}" "${end}" at)
    if(at LESS 0)
      message(FATAL_ERROR "${file} lacks \"${end}\" after \"${begin}\"")
    endif()
    string(SUBSTRING "${text}" 0 ${at} text)
  endif()
  string(STRIP "${text}" text)
  string(REGEX REPLACE "\n\n" "\n.\n" text "${text}")
  string(REGEX REPLACE "\n\n" "\n.\n" text "${text}")
  string(REPLACE "\n" "\n " text "${text}")
  set(${out} " ${text}" PARENT_SCOPE)
endfunction()

set(fence "\n\n```\n")
licence_body(MIT_TEXT ${CMAKE_SOURCE_DIR}/LICENSE "Copyright 2026 the Quimbarone authors\n" "")
licence_body(VERA_TEXT ${CMAKE_SOURCE_DIR}/assets/README.md
             "<summary>Bitstream Vera Fonts license</summary>${fence}" "\n```")
licence_body(OFL_TEXT ${CMAKE_SOURCE_DIR}/assets/README.md
             "<summary>SIL Open Font License 1.1</summary>${fence}" "\n```")
configure_file(data/copyright.in copyright @ONLY)
