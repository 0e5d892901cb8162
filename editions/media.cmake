# The media of the editions: the 100 skin photos and the track library.
#   skins     dist/skins/NAME.jpg for every name of the skin list (one custom command per photo)
#   library   dist/library/NAME.mp3 for every line of the track list, see wavorn_track_library()
find_package(JPEG REQUIRED)
find_package(Threads REQUIRED)
find_path(LAME_INCLUDE_DIR lame/lame.h REQUIRED)
find_library(LAME_LIBRARY mp3lame REQUIRED)

add_executable(skingen ${CMAKE_CURRENT_SOURCE_DIR}/skingen.cpp)
target_compile_options(skingen PRIVATE -O2 -Wall -Wextra)
target_link_libraries(skingen PRIVATE JPEG::JPEG)

add_executable(trackgen ${CMAKE_CURRENT_SOURCE_DIR}/trackgen.cpp)
target_compile_options(trackgen PRIVATE -O2 -Wall -Wextra)
target_include_directories(trackgen PRIVATE ${LAME_INCLUDE_DIR})
target_link_libraries(trackgen PRIVATE ${LAME_LIBRARY} Threads::Threads)

# decodes a track and prints its measures, for the tests
add_executable(trackgen_probe ${CMAKE_CURRENT_SOURCE_DIR}/trackgen_probe.cpp)
target_compile_options(trackgen_probe PRIVATE -O2 -Wall -Wextra)
target_include_directories(trackgen_probe PRIVATE ${LAME_INCLUDE_DIR})
target_link_libraries(trackgen_probe PRIVATE ${LAME_LIBRARY})

# The skin list: twenty materials, five photos each, in this order.
set(WAVORN_SKIN_MATERIALS cement rust wood plants vinyl stainless sand marble leather carbon
  brick granite slate copper brass denim paper glass water bark)
set(WAVORN_SKIN_NAMES "")
set(WAVORN_SKIN_FILES "")
foreach(material ${WAVORN_SKIN_MATERIALS})
  foreach(n 01 02 03 04 05)
    set(name ${material}-${n})
    set(jpg ${DIST_SKINS}/${name}.jpg)
    add_custom_command(OUTPUT ${jpg}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${DIST_SKINS}
      COMMAND skingen ${name} ${jpg}
      DEPENDS skingen
      COMMENT "Painting skin ${name}" VERBATIM)
    list(APPEND WAVORN_SKIN_NAMES ${name})
    list(APPEND WAVORN_SKIN_FILES ${jpg})
  endforeach()
endforeach()
add_custom_target(skins ALL DEPENDS ${WAVORN_SKIN_FILES})

# wavorn_track_library(<tracks.tsv>): the target `library` makes dist/library/NAME.mp3 for every line
# "name.mp3<TAB>title<TAB>credit" of the list. It runs on every build; trackgen makes only the files that
# are missing or out of date, in parallel, and removes MP3 files the list no longer names.
function(wavorn_track_library tsv)
  add_custom_target(library ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DIST_LIBRARY}
    COMMAND trackgen --prune ${tsv} ${DIST_LIBRARY}
    DEPENDS ${tsv} trackgen
    COMMENT "Making the track library" VERBATIM)
endfunction()
