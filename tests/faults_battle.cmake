# faults_battle_without_pictures: the battle's rules do not depend on whether a picture
# loaded. Stage 1 flown by the autopilot ends at the same frame with the same state hash
# when the enemies' sheet picture is cut in half and the boss picture is gone.
if(CMAKE_SCRIPT_MODE_FILE)
  file(REMOVE_RECURSE "${WORK}")
  file(COPY "${ASSETS}/" DESTINATION "${WORK}/assets")
  file(SIZE "${ASSETS}/npc/enemys.png" size)
  math(EXPR half "${size} / 2")
  execute_process(COMMAND head -c ${half} "${ASSETS}/npc/enemys.png" OUTPUT_FILE "${WORK}/assets/npc/enemys.png")
  file(REMOVE "${WORK}/assets/npc/bosspo.png")
  foreach(which intact broken)
    if(which STREQUAL "intact")
      set(dir "${ASSETS}")
    else()
      set(dir "${WORK}/assets")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E env SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy SKYFRONT_ASSETS=${dir}
                            "${EXE}" simulate --stage 1 --plane 1 --levels 9,5,0,5,5 --invincible --autopilot
                            --frames 12000 --json
                    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
    string(REGEX MATCH "\"frames\":([0-9]+),\"outcome\":\"([a-z]+)\"" _ "${out}")
    set(frames_${which} "${CMAKE_MATCH_1}")
    set(outcome_${which} "${CMAKE_MATCH_2}")
    string(REGEX MATCH "\"state_hash\":\"([0-9a-f]+)\"" _ "${out}")
    set(hash_${which} "${CMAKE_MATCH_1}")
    message(STATUS "${which}: ${outcome_${which}} at frame ${frames_${which}}, state hash ${hash_${which}}")
  endforeach()
  if(NOT outcome_intact STREQUAL "won" OR NOT outcome_broken STREQUAL "won")
    message(FATAL_ERROR "stage 1 was not won with both sets of pictures:\n${out}\n${err}")
  endif()
  if(NOT frames_intact STREQUAL frames_broken OR NOT hash_intact STREQUAL hash_broken)
    message(FATAL_ERROR "broken pictures changed the battle: ${frames_intact} ${hash_intact} vs ${frames_broken} ${hash_broken}")
  endif()
elseif(TARGET skyfront)
  add_test(NAME faults_battle_without_pictures
    COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:skyfront> -DASSETS=${CMAKE_SOURCE_DIR}/assets
            -DWORK=${CMAKE_BINARY_DIR}/faults-battle -P ${CMAKE_CURRENT_LIST_FILE})
  set_tests_properties(faults_battle_without_pictures PROPERTIES TIMEOUT 600)
endif()
