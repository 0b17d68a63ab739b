# The desktop runner driven headless by a key script through the whole front end: logo,
# menu, stage select with the daily reward, plane select, upgrades, battle, pause, give
# up, stage select, menu. Checks that every key event ran and, from the profile left
# behind, that the reward was claimed and a battle was built.
# Included into the project it registers the test; run with -P it does the check.
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_policy(SET CMP0057 NEW) # IN_LIST
  file(REMOVE_RECURSE "${WORK}")
  file(MAKE_DIRECTORY "${WORK}")
  file(WRITE "${WORK}/journey.keys"
"# menu: reveal, start
150 KeyEnter
170 KeyEnter
# daily reward: claim
200 KeyEnter
# stage select: stage 1
300 KeyEnter
# plane select: buttons, launch
330 KeyEnter
340 KeyRight1
341 KeyRight2
350 KeyEnter
# upgrades: row 1 wraps up to next
420 KeyUp1
421 KeyUp2
430 KeyEnter
# battle: pause, give up
600 KeyBack
620 KeyDown1
621 KeyDown2
630 KeyEnter
# stage select: back to the menu
660 KeyBack
")
  execute_process(COMMAND ${EMU} "${EXE}" --assets "${ASSETS}" --store "${WORK}/p.sqlite" --headless --frames 700
                          --keys "${WORK}/journey.keys" --shots "${WORK}/shots" --every 100
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "headless journey failed (${rc}):\n${out}${err}")
  endif()
  if(NOT out MATCHES "ran 700 frames, 16 of 16 script events")
    message(FATAL_ERROR "unexpected summary:\n${out}")
  endif()
  find_program(SQLITE3 sqlite3)
  if(SQLITE3)
    execute_process(COMMAND "${SQLITE3}" "${WORK}/p.sqlite"
                            "SELECT key || '=' || value FROM settings WHERE key IN ('continue','fiyici_game','nowIndex','selectIndex') ORDER BY key"
                    OUTPUT_VARIABLE rows RESULT_VARIABLE qrc)
    string(REPLACE "\n" ";" rows "${rows}")
    foreach(want "continue=1" "fiyici_game=1" "nowIndex=1" "selectIndex=1")
      if(NOT want IN_LIST rows)
        message(FATAL_ERROR "profile after the journey lacks ${want}: ${rows}")
      endif()
    endforeach()
  endif()
elseif(TARGET skyfront)
  add_test(NAME screens_journey_desktop
    COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:skyfront> "-DEMU=${CMAKE_CROSSCOMPILING_EMULATOR}" -DASSETS=${CMAKE_SOURCE_DIR}/assets
            -DWORK=${CMAKE_BINARY_DIR}/screens-journey -P ${CMAKE_CURRENT_LIST_FILE})
  set_tests_properties(screens_journey_desktop PROPERTIES
    LABELS host TIMEOUT 120 ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")
endif()
