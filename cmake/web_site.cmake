# Finishes the site after its files are written: the service worker, its cache named after a hash
# of every file, and .gz and .br copies for static servers that serve precompressed files.
# Usage: cmake -DSITE=DIR -DWORKER=TEMPLATE "-DFILES=a;b" -DBROTLI=PATH -P web_site.cmake
set(hashes "")
set(listed "\"./\"")
foreach(name IN LISTS FILES)
  file(SHA256 ${SITE}/${name} hash)
  string(APPEND hashes "${hash} ${name}\n")
  string(APPEND listed ", \"${name}\"")
endforeach()
string(SHA256 BUILD_HASH "${hashes}")
string(SUBSTRING ${BUILD_HASH} 0 16 BUILD_HASH)
set(SITE_FILES ${listed})
configure_file(${WORKER} ${SITE}/service-worker.js @ONLY)

foreach(name IN LISTS FILES ITEMS service-worker.js)
  if(name MATCHES "\\.png$")
    continue()  # already compressed
  endif()
  execute_process(COMMAND gzip -9 -n -f -k ${SITE}/${name} COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${BROTLI} -f -k -q 11 ${SITE}/${name} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
