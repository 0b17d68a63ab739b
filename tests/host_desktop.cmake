# End-to-end runs of the desktop runner, headless: a key script with a bad line stops the
# run before any frame; a good script plays logo -> menu -> stage select and writes
# screenshots that show different screens; bad command lines of the runner and of
# `simulate` are refused with one line and exit status 2.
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
  elseif(MODE STREQUAL "options")
    # args (space separated)|what the one error line says
    set(cases
      "simulate --stage 1 --frames 100000000000 --json|--frames: '100000000000' is not a whole number from 0 to 10000000"
      "simulate --frames -3|--frames: '-3' is not a whole number from 0 to 10000000"
      "simulate --frames 10000001|--frames: '10000001' is not a whole number"
      "simulate --frames 99999999999999999999999|--frames: '99999999999999999999999' is not"
      "simulate --stage 0|--stage: '0' is not a whole number from 1 to 9"
      "simulate --stage 10|--stage: '10' is not a whole number from 1 to 9"
      "simulate --plane 4|--plane: '4' is not a whole number from 1 to 3"
      "simulate --seed -1|--seed: '-1' is not a whole number from 0 to 2147483647"
      "simulate --seed 2147483648|--seed: '2147483648' is not a whole number from 0 to 2147483647"
      "simulate --seed 12x|--seed: '12x' is not a whole number"
      "simulate --every 0|--every: '0' is not a whole number from 1"
      "simulate --levels 1,2,3,4,5,6,7|--levels: '1,2,3,4,5,6,7' is not five levels HL,HJ,LJ,DZ,XL"
      "simulate --levels 1,2,3,4|is not five levels"
      "simulate --levels 10,0,0,0,0|--levels: HL level '10' is not in 0 to 9"
      "simulate --levels 9,6,0,0,0|--levels: HJ level '6' is not in 0 to 5"
      "simulate --levels 9,5,5,5,-1|--levels: XL level '-1' is not in 0 to 5"
      "simulate --levels 9,,5,5,5|--levels: HJ level '' is not in 0 to 5"
      "simulate --stage|--stage"
      "simulate --bogus|--bogus"
      "simulate 7|7"
      "--headless --frames 10 simulate --stage 1|--headless is an option of the runner, not of simulate"
      "--seed 2147483648|--seed: '2147483648' is not a whole number from 0 to 2147483647"
      "--headless --frames -1|--frames: '-1' is not a whole number from 0 to 2000000000"
      "--headless --frames 2000000001|--frames: '2000000001' is not"
      "--headless --frames 10 --every 0|--every: '0' is not a whole number from 1"
      "--headless --frames 10 --draw-every 0|--draw-every: '0'"
      "--battle 10|--battle: '10' is not a whole number from 1 to 9"
      "--battle 1 --plane 0|--plane: '0' is not a whole number from 1 to 3"
      "--plane 2|--plane goes with --battle"
      "--headless|--headless needs --frames N"
      "--frames 10|are for --headless runs"
      "--headless --frames 10 --battle 1 --record x.replay|--battle cannot be recorded"
      "--replay x.replay --seed 3|--replay takes no"
      "--bogus|--bogus")
    foreach(c ${cases})
      string(REPLACE "|" ";" parts "${c}")
      list(GET parts 0 args)
      list(GET parts 1 why)
      separate_arguments(args UNIX_COMMAND "${args}")
      execute_process(COMMAND "${EXE}" ${args} WORKING_DIRECTORY "${WORK}"
                      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
      string(FIND "${err}" "${why}" at)
      string(REGEX MATCHALL "\n" newlines "${err}")
      list(LENGTH newlines lines)
      if(NOT rc EQUAL 2 OR at EQUAL -1 OR NOT lines EQUAL 1 OR NOT out STREQUAL "")
        message(FATAL_ERROR "'${c}': expected exit status 2 and one line saying \"${why}\", got ${rc}:\n${out}${err}")
      endif()
    endforeach()
    # Help for each command, the version, and values at the ends of their ranges.
    foreach(c "--help|--replay FILE" "simulate --help|--levels HL,HJ,LJ,DZ,XL" "--version|^skyfront [0-9]+\\.[0-9]+\\.[0-9]+\n$")
      string(REPLACE "|" ";" parts "${c}")
      list(GET parts 0 args)
      list(GET parts 1 want)
      separate_arguments(args UNIX_COMMAND "${args}")
      execute_process(COMMAND "${EXE}" ${args} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
      if(NOT rc EQUAL 0 OR NOT out MATCHES "${want}")
        message(FATAL_ERROR "'${args}' (${rc}) did not print what was expected (${want}):\n${out}${err}")
      endif()
    endforeach()
    execute_process(COMMAND "${EXE}" simulate --assets "${ASSETS}" --stage 9 --plane 3 --levels 9,5,5,5,0
                            --frames 0 --seed 2147483647 --every 2000000000 --json
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR NOT out MATCHES "\"stage\":9,\"plane\":3,\"frames\":0,")
      message(FATAL_ERROR "simulate refused values at the ends of their ranges (${rc}):\n${out}${err}")
    endif()
    execute_process(COMMAND "${EXE}" --assets "${ASSETS}" --store "${WORK}/edge.sqlite" --headless --frames 0
                            --seed 0 --battle 9 --plane 3
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR NOT out MATCHES "ran 0 frames")
      message(FATAL_ERROR "the runner refused values at the ends of their ranges (${rc}):\n${out}${err}")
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
  foreach(mode bad_keys play options)
    add_test(NAME host_desktop_${mode}
      COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:skyfront> -DASSETS=${CMAKE_SOURCE_DIR}/assets
              -DWORK=${CMAKE_BINARY_DIR}/host-desktop-${mode} -DMODE=${mode} -P ${CMAKE_CURRENT_LIST_FILE})
    set_tests_properties(host_desktop_${mode} PROPERTIES
      LABELS host TIMEOUT 120 ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")
  endforeach()
endif()
