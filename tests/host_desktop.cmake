# End-to-end runs of the desktop runner, headless: a key script with a bad line stops the
# run before any frame; a good script plays logo -> menu -> stage select and writes
# screenshots that show different screens and counts only those written; bad command
# lines of the runner and of `simulate` are refused with one line and exit status 2;
# key scripts past the size limit and folders are refused; background frames keep the
# game still; SIGTERM and SIGINT end a run cleanly with the signal's exit status.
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
      "--replay x.replay --date 2027-01-01|--replay takes no"
      "--date 2027-02-29|--date: '2027-02-29' is not a real date YYYY-MM-DD"
      "--date 27-1-1|--date: '27-1-1' is not a real date"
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
    # --date is the day the game sees: the daily reward claimed on it stores that day.
    file(WRITE "${WORK}/claim.keys" "# menu, start, claim\n130 KeyEnter\n170 KeyEnter\n250 KeyEnter\n")
    execute_process(COMMAND "${EXE}" --assets "${ASSETS}" --store "${WORK}/date.sqlite" --headless --frames 260
                            --date 2032-02-29 --keys "${WORK}/claim.keys" RESULT_VARIABLE rc ERROR_VARIABLE err)
    execute_process(COMMAND sqlite3 -batch -noheader -readonly "${WORK}/date.sqlite"
                            "SELECT group_concat(value, '-') FROM (SELECT value FROM settings WHERE key IN ('year', 'month', 'day') ORDER BY key = 'day', key = 'month')"
                    OUTPUT_VARIABLE day OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT rc EQUAL 0 OR NOT day STREQUAL "2032-2-29")
      message(FATAL_ERROR "the reward claimed with --date 2032-02-29 stored the day '${day}' (${rc}):\n${err}")
    endif()

  elseif(MODE STREQUAL "script_limits")
    file(MAKE_DIRECTORY "${WORK}/folder.keys")
    foreach(c "/dev/zero|longer than 32 MB" "${WORK}/folder.keys|is a folder, not a script")
      string(REPLACE "|" ";" parts "${c}")
      list(GET parts 0 keys)
      list(GET parts 1 why)
      execute_process(COMMAND "${EXE}" --assets "${ASSETS}" --store "${WORK}/p.sqlite" --headless --frames 10
                              --keys "${keys}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
      if(NOT rc EQUAL 1 OR NOT err MATCHES "${why}" OR out MATCHES "ran ")
        message(FATAL_ERROR "--keys ${keys} was not refused with \"${why}\" (${rc}):\n${out}${err}")
      endif()
    endforeach()

  elseif(MODE STREQUAL "background")
    # 150 of 400 frames in the background: the battle ends where a 250-frame run ends.
    file(WRITE "${WORK}/away.keys" "100 background\n250 foreground\n")
    foreach(run "away|400|--keys|${WORK}/away.keys" "plain|250")
      string(REPLACE "|" ";" parts "${run}")
      list(POP_FRONT parts name frames)
      set(extra ${parts})
      execute_process(COMMAND "${EXE}" --assets "${ASSETS}" --store "${WORK}/${name}.sqlite" --headless
                              --battle 1 --seed 5 --autopilot --frames ${frames} --draw-every 1000000 ${extra}
                      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
      if(NOT rc EQUAL 0 OR NOT out MATCHES "ran ${frames} frames.*state hash ([0-9a-f]+)")
        message(FATAL_ERROR "the ${name} run failed (${rc}):\n${out}${err}")
      endif()
      set(hash_${name} "${CMAKE_MATCH_1}")
    endforeach()
    if(NOT hash_away STREQUAL hash_plain)
      message(FATAL_ERROR "frames in the background moved the game: ${hash_away}, 250 frames give ${hash_plain}")
    endif()

  elseif(MODE STREQUAL "stop_signals")
    # SIGTERM to a recording headless run: the frame ends, the summary is printed, the
    # recording is complete (it replays to the same state), the store is closed, and the
    # exit status is the signal's.
    execute_process(COMMAND timeout --preserve-status -s TERM 3 "${EXE}" --assets "${ASSETS}"
                            --store "${WORK}/term.sqlite" --headless --frames 2000000000 --draw-every 1000000
                            --seed 9 --record "${WORK}/term.replay"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 143 OR NOT out MATCHES "ran ([0-9]+) frames, state hash ([0-9a-f]+)")
      message(FATAL_ERROR "SIGTERM did not end the run with a summary and status 143 (${rc}):\n${out}${err}")
    endif()
    set(frames "${CMAKE_MATCH_1}")
    set(hash "${CMAKE_MATCH_2}")
    file(READ "${WORK}/term.replay" rec)
    if(NOT rec MATCHES "@end ${frames} ${hash}\n@digest [0-9a-f]+\n$")
      message(FATAL_ERROR "the recording was not finished after SIGTERM:\n${rec}")
    endif()
    execute_process(COMMAND "${EXE}" --assets "${ASSETS}" --headless --replay "${WORK}/term.replay"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR NOT out MATCHES "${frames} frames, 0 events, state hash ${hash}, same as recorded")
      message(FATAL_ERROR "the recording cut by SIGTERM does not replay (${rc}):\n${out}${err}")
    endif()
    if(EXISTS "${WORK}/term.sqlite-wal" OR NOT EXISTS "${WORK}/term.sqlite")
      message(FATAL_ERROR "the store was not closed after SIGTERM")
    endif()
    # SIGINT to simulate: the JSON summary says the run was stopped; status 130. (Drawing
    # every frame makes this battle last about twice the wait even in the optimised build.)
    execute_process(COMMAND timeout --preserve-status -s INT 2 "${EXE}" simulate --assets "${ASSETS}" --stage 1
                            --frames 10000000 --invincible --no-fire --shots "${WORK}/sim" --every 10000000 --json
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 130 OR NOT out MATCHES "\"outcome\":\"stopped\".*\"state_hash\":\"[0-9a-f]+\"")
      message(FATAL_ERROR "SIGINT did not end simulate with its summary and status 130 (${rc}):\n${out}${err}")
    endif()

  elseif(MODE STREQUAL "play")
    # Logo (frame 60), main menu (180), stage select after two Enters (300).
    file(WRITE "${WORK}/play.keys" "# logo, menu, start\n150 KeyEnter\n220 KeyEnter\n")
    # A screenshot that cannot be written (its name is taken by a folder) is not counted.
    file(MAKE_DIRECTORY "${WORK}/shots/shot_120.png")
    execute_process(COMMAND "${EXE}" --assets "${ASSETS}" --store "${WORK}/p.sqlite" --headless --frames 300
                            --keys "${WORK}/play.keys" --shots "${WORK}/shots" --every 60
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "headless run failed (${rc}):\n${out}${err}")
    endif()
    if(NOT out MATCHES "ran 300 frames, 2 of 2 script events, 4 screenshots")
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
  foreach(mode bad_keys play options script_limits background stop_signals)
    add_test(NAME host_desktop_${mode}
      COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:skyfront> -DASSETS=${CMAKE_SOURCE_DIR}/assets
              -DWORK=${CMAKE_BINARY_DIR}/host-desktop-${mode} -DMODE=${mode} -P ${CMAKE_CURRENT_LIST_FILE})
    set_tests_properties(host_desktop_${mode} PROPERTIES
      LABELS host TIMEOUT 120 ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")
  endforeach()
endif()
