# End-to-end runs of the desktop runner, headless: a key script with a bad line stops the
# run before any frame; a good script plays logo -> menu -> stage select and writes
# screenshots that show different screens.
# Included into the project it registers the tests; run with -P it does one check.
if(CMAKE_SCRIPT_MODE_FILE)
  file(REMOVE_RECURSE "${WORK}")
  file(MAKE_DIRECTORY "${WORK}")
  if(MODE STREQUAL "bad_keys")
    file(WRITE "${WORK}/bad.keys" "# starts fine\n10 KeyEnter\n20 KeyEntr\n30 KeyBack\n")
    execute_process(COMMAND "${EXE}" --assets "${ASSETS}" --store "${WORK}/p.sqlite" --headless --frames 50
                            --keys "${WORK}/bad.keys" --shots "${WORK}/shots" --every 1
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(rc EQUAL 0)
      message(FATAL_ERROR "a bad key script was accepted:\n${out}${err}")
    endif()
    if(NOT err MATCHES "bad.keys: line 3: unknown entry 'KeyEntr'")
      message(FATAL_ERROR "the error does not name the line:\n${err}")
    endif()
    file(GLOB shots "${WORK}/shots/*.png")
    if(shots OR out MATCHES "ran ")
      message(FATAL_ERROR "frames ran despite the bad script:\n${out}")
    endif()
  elseif(MODE STREQUAL "play")
    # Logo (frame 60), main menu (180), stage select after two Enters (300).
    file(WRITE "${WORK}/play.keys" "# logo, menu, start\n150 KeyEnter\n220 KeyEnter\n")
    execute_process(COMMAND "${EXE}" --assets "${ASSETS}" --store "${WORK}/p.sqlite" --headless --frames 300
                            --keys "${WORK}/play.keys" --shots "${WORK}/shots" --every 60
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "headless run failed (${rc}):\n${out}${err}")
    endif()
    if(NOT out MATCHES "ran 300 frames, 2 of 2 script events, 5 screenshots")
      message(FATAL_ERROR "unexpected summary:\n${out}")
    endif()
    foreach(f 60 180 300)
      if(NOT EXISTS "${WORK}/shots/shot_${f}.png")
        message(FATAL_ERROR "missing shot_${f}.png")
      endif()
      file(MD5 "${WORK}/shots/shot_${f}.png" h${f})
    endforeach()
    if(h60 STREQUAL h180 OR h180 STREQUAL h300)
      message(FATAL_ERROR "the screenshots do not change from logo to menu to stage select")
    endif()
  endif()
elseif(TARGET skyfront)
  foreach(mode bad_keys play)
    add_test(NAME host_desktop_${mode}
      COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:skyfront> -DASSETS=${CMAKE_SOURCE_DIR}/assets
              -DWORK=${CMAKE_BINARY_DIR}/host-desktop-${mode} -DMODE=${mode} -P ${CMAKE_CURRENT_LIST_FILE})
    set_tests_properties(host_desktop_${mode} PROPERTIES
      LABELS host TIMEOUT 120 ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")
  endforeach()
endif()
