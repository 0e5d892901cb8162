# The catalogue tool `assemble` and one program per edition of the catalogue.
#   player-NNN-word   the program, in dist/bin
#   run-NNN           the program with the skin photos and the tracks (make run EDITION=NNN)
#   catalogue-check   every rule of the catalogue, before any edition is assembled
#   programs          every program (one target, so that they build side by side)
set(WAVORN_CATALOGUE ${CMAKE_CURRENT_SOURCE_DIR}/catalogue.json)
set(WAVORN_EDITIONS_OUT ${CMAKE_BINARY_DIR}/editions)

add_executable(assemble ${CMAKE_CURRENT_SOURCE_DIR}/assemble.cpp ${CMAKE_CURRENT_SOURCE_DIR}/catalogue.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/widgets.cpp)
target_compile_options(assemble PRIVATE -O2 -Wall -Wextra)
target_link_libraries(assemble PRIVATE utf8proc)

if(NOT EXISTS ${WAVORN_CATALOGUE})
  message(STATUS "editions: no catalogue.json, no programs")
  return()
endif()

# The page sources; a new or removed file configures again.
file(GLOB_RECURSE page_sources CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/page/*.html ${CMAKE_SOURCE_DIR}/page/*.css ${CMAKE_SOURCE_DIR}/page/*.js
  ${CMAKE_SOURCE_DIR}/skin/*.html ${CMAKE_SOURCE_DIR}/skin/*.css ${CMAKE_SOURCE_DIR}/skin/*.js
  ${CMAKE_SOURCE_DIR}/twodeck/*.html ${CMAKE_SOURCE_DIR}/twodeck/*.css ${CMAKE_SOURCE_DIR}/twodeck/*.js)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${WAVORN_CATALOGUE})

set(check_stamp ${WAVORN_EDITIONS_OUT}/catalogue.ok)
add_custom_command(OUTPUT ${check_stamp}
  COMMAND assemble --catalogue ${WAVORN_CATALOGUE} --check
  COMMAND ${CMAKE_COMMAND} -E touch ${check_stamp}
  DEPENDS assemble ${WAVORN_CATALOGUE}
  COMMENT "Checking the edition catalogue" VERBATIM)
add_custom_target(catalogue-check ALL DEPENDS ${check_stamp})

# The track list feeds the track generator.
set(tracks_tsv ${WAVORN_EDITIONS_OUT}/tracks.tsv)
add_custom_command(OUTPUT ${tracks_tsv}
  COMMAND assemble --catalogue ${WAVORN_CATALOGUE} --tracks ${tracks_tsv}
  DEPENDS assemble ${WAVORN_CATALOGUE}
  COMMENT "Listing the catalogue's tracks" VERBATIM)
if(COMMAND wavorn_track_library)
  wavorn_track_library(${tracks_tsv})
endif()

# Which editions stand: the record, its template, the skin layer and the photos.
file(READ ${WAVORN_CATALOGUE} catalogue_json)
string(JSON record_count ERROR_VARIABLE json_error LENGTH "${catalogue_json}" records)
if(json_error)
  message(WARNING "editions: catalogue.json: ${json_error}")
  set(record_count 0)
endif()
set(skin_names cement rust wood plants vinyl stainless sand marble leather carbon
  brick granite slate copper brass denim paper glass water bark)
set(programs "")
set(missing "")
if(record_count GREATER 0)
  math(EXPR last "${record_count} - 1")
  foreach(i RANGE ${last})
    string(JSON num ERROR_VARIABLE e1 GET "${catalogue_json}" records ${i} num)
    string(JSON word ERROR_VARIABLE e2 GET "${catalogue_json}" records ${i} word)
    if(e1 OR e2 OR NOT num MATCHES "^[0-9]+$" OR NOT word MATCHES "^[a-z]+$" OR num LESS 1 OR num GREATER 150)
      continue() # the catalogue check names the fault
    endif()
    if(num EQUAL 1)
      set(template twodeck/page.html)
    elseif(num LESS_EQUAL 20)
      set(template page/gen-a.html)
    elseif(num LESS_EQUAL 80)
      set(template page/gen-b.html)
    elseif(num LESS_EQUAL 130)
      set(template page/gen-c.html)
    else()
      set(template page/gen-d.html)
    endif()
    set(ready TRUE)
    foreach(f ${template} skin/style.html skin/script.html)
      if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${f})
        set(ready FALSE)
      endif()
    endforeach()
    if(NOT TARGET skins)
      set(ready FALSE)
    endif()
    string(LENGTH "00${num}" len)
    math(EXPR from "${len} - 3")
    string(SUBSTRING "00${num}" ${from} 3 nnn)
    if(NOT ready)
      list(APPEND missing ${nnn})
      continue()
    endif()
    # default skin: entry (N - 1) mod 100 of the skin list
    math(EXPR k "(${num} - 1) % 100")
    math(EXPR m "${k} / 5")
    math(EXPR s "${k} % 5 + 1")
    list(GET skin_names ${m} material)
    set(skin ${material}-0${s})

    set(target player-${nnn}-${word})
    set(dir ${WAVORN_EDITIONS_OUT}/${nnn})
    add_custom_command(OUTPUT ${dir}/edition.h ${dir}/page.html
      COMMAND assemble --catalogue ${WAVORN_CATALOGUE} --root ${CMAKE_SOURCE_DIR} --skins ${DIST_SKINS}
        --fallback ${FALLBACK_BASE} --contact ${CONTACT} --edition ${num} --out ${dir}
      DEPENDS assemble ${WAVORN_CATALOGUE} ${page_sources} ${DIST_SKINS}/${skin}.jpg ${check_stamp}
      COMMENT "Assembling edition ${nnn}" VERBATIM)
    add_player_program(${target} ${dir} ${dir}/edition.h)
    add_dependencies(${target} catalogue-check skins)
    add_custom_target(run-${nnn})
    add_dependencies(run-${nnn} ${target} skins)
    if(TARGET library)
      add_dependencies(run-${nnn} library)
    endif()
    list(APPEND programs ${target})
  endforeach()
endif()
if(missing)
  list(LENGTH missing n_missing)
  message(STATUS "editions: ${n_missing} editions wait for their page sources or photos")
endif()

add_custom_target(programs)
if(programs)
  add_dependencies(programs ${programs})
endif()

# The list of programs this tree builds, for the tests and benchmarks.
list(JOIN programs "\n" programs_text)
file(CONFIGURE OUTPUT ${WAVORN_EDITIONS_OUT}/programs.txt CONTENT "${programs_text}\n")
set_property(GLOBAL PROPERTY WAVORN_PROGRAMS ${programs})
