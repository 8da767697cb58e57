# Run by CPack in the staged tree: what makes the installed tree a Debian package. The manual
# pages and the changelog compressed as Debian ships them (gzip -9n), the programs stripped as
# dh_strip strips them, and the changelog written from the metainfo's releases.
set(staged "${CPACK_TEMPORARY_DIRECTORY}/usr")

foreach(program games/quimbarone bin/quimbarone-capture)
  execute_process(COMMAND "${CPACK_QUIMBARONE_STRIP}" --remove-section=.comment
                          --remove-section=.note "${staged}/${program}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "strip ${program} failed: ${status}")
  endif()
endforeach()

# quimbarone-capture is no game but a tool that renders one, and Debian keeps such tools in
# /usr/bin.
file(WRITE "${staged}/share/lintian/overrides/quimbarone"
     "quimbarone: package-section-games-but-has-usr-bin\n")

# The metainfo's semicolons are held as another character until the changelog is written, since
# CMake's lists would split at them.
string(ASCII 31 semicolon)

# XML text as plain text: its line breaks as spaces, its entities as what they stand for.
function(plain out text)
  string(REGEX REPLACE "[ \n]+" " " text "${text}")
  string(STRIP "${text}" text)
  string(REPLACE "&lt;" "<" text "${text}")
  string(REPLACE "&gt;" ">" text "${text}")
  string(REPLACE "&quot;" "\"" text "${text}")
  string(REPLACE "&apos;" "'" text "${text}")
  string(REPLACE "&amp;" "&" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# TEXT as changelog lines under 80 columns: the first after FIRST, the others after INDENT.
function(wrapped out text first indent)
  string(REPLACE " " ";" words "${text}")
  set(lines "")
  set(line "${first}")
  set(fresh TRUE)
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" length)
    if(fresh)
      string(APPEND line "${word}")
      set(fresh FALSE)
    elseif(length GREATER 79)
      string(APPEND lines "${line}\n")
      set(line "${indent}${word}")
    else()
      string(APPEND line " ${word}")
    endif()
  endforeach()
  set(${out} "${lines}${line}\n" PARENT_SCOPE)
endfunction()

# Each release's paragraphs become entries and its list items the entries' points.
file(READ "${staged}/share/metainfo/${CPACK_QUIMBARONE_ID}.metainfo.xml" metainfo)
string(REPLACE ";" "${semicolon}" metainfo "${metainfo}")
string(REGEX MATCHALL "<release [^>]*>.*</release>" releases "${metainfo}")
string(REPLACE "</release>" "</release>;" releases "${releases}")
set(changelog "")
foreach(release IN LISTS releases)
  if(NOT release MATCHES "version=\"([^\"]+)\" date=\"([0-9-]+)\"")
    continue()
  endif()
  set(version ${CMAKE_MATCH_1})
  execute_process(COMMAND env LC_ALL=C date -u -R -d ${CMAKE_MATCH_2}
                  OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the release date of ${version} is no date")
  endif()
  string(APPEND changelog "quimbarone (${version}) unstable; urgency=medium\n\n")
  string(REGEX MATCHALL "<(p|li)>[^<]*</(p|li)>" items "${release}")
  foreach(item IN LISTS items)
    string(REGEX REPLACE "^<(p|li)>([^<]*)<.*" "\\1" kind "${item}")
    string(REGEX REPLACE "^<(p|li)>([^<]*)<.*" "\\2" text "${item}")
    plain(text "${text}")
    if(kind STREQUAL "p")
      wrapped(lines "${text}" "  * " "    ")
    else()
      wrapped(lines "${text}" "    - " "      ")
    endif()
    string(APPEND changelog "${lines}")
  endforeach()
  string(APPEND changelog "\n -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${date}\n\n")
endforeach()
string(STRIP "${changelog}" changelog)
string(REPLACE "${semicolon}" ";" changelog "${changelog}")
set(doc "${staged}/share/doc/quimbarone")
file(WRITE "${doc}/changelog" "${changelog}\n")
execute_process(COMMAND dpkg-parsechangelog -l "${doc}/changelog" -S Version
                OUTPUT_VARIABLE parsed OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT parsed STREQUAL CPACK_PACKAGE_VERSION)
  message(FATAL_ERROR "the changelog's release is \"${parsed}\", the package's ${CPACK_PACKAGE_VERSION}")
endif()

file(GLOB_RECURSE pages "${staged}/share/man/*")
execute_process(COMMAND gzip -9n ${pages} "${doc}/changelog" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip of the manual pages and the changelog failed: ${status}")
endif()
