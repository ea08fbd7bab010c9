# Writes SITE/sw.js from TEMPLATE: the files to keep for offline play (FILES,
# relative to SITE) and a version made from their contents, so that a new
# build replaces the cached one. cmake -DSITE= -DTEMPLATE= -DFILES=a,b -P ServiceWorker.cmake
string(REPLACE "," ";" FILES "${FILES}")
set(all "")
set(names "'./'")
foreach(f ${FILES})
  if(NOT EXISTS ${SITE}/${f})
    message(FATAL_ERROR "the site has no ${f}")
  endif()
  file(SHA256 ${SITE}/${f} h)
  string(APPEND all "${f}:${h}\n")
  string(APPEND names ", '${f}'")
endforeach()
string(SHA256 version "${all}")
string(SUBSTRING "${version}" 0 16 FLUME_WEB_VERSION)
set(FLUME_WEB_FILES "${names}")
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
