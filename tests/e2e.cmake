# End-to-end runs of the whole game:
#   e2e_jvm_journey      one stage, end to end, in a real JVM against libskyfront.so
#   e2e_window_journey   the same journey in a real window under Xvfb, keys from xdotool
#   e2e_window_replay    a recording played back in a window ends in the recorded state
#   e2e_every_screen     every screen and panel headless, with no warning and no error
#   e2e_replay_*         recordings: round trip, refusals, the stage-1 fixture, pinned hashes
# Included into the project it registers the tests; run with -P it does one check.
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25) # list() keeps empty fields
  set(env_run ${CMAKE_COMMAND} -E env SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy)
  file(REMOVE_RECURSE "${WORK}")
  file(MAKE_DIRECTORY "${WORK}")
  execute_process(COMMAND ${EMU} "${EXE}" --build-id OUTPUT_VARIABLE BUILD_ID OUTPUT_STRIP_TRAILING_WHITESPACE)

  # run(OUT_VAR RC_VAR args...): the runner with the repository's assets; stdout and
  # stderr together in OUT_VAR.
  function(run out_var rc_var)
    execute_process(COMMAND ${env_run} ${EMU} "${EXE}" --assets "${ASSETS}" ${ARGN}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    set(${out_var} "${out}" PARENT_SCOPE)
    set(${rc_var} "${rc}" PARENT_SCOPE)
  endfunction()
  function(store_value out_var store key)
    execute_process(COMMAND sqlite3 -batch -noheader -readonly "${store}"
                            "SELECT value FROM settings WHERE key = '${key}';"
                    OUTPUT_VARIABLE v OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "sqlite3 could not read ${store}")
    endif()
    set(${out_var} "${v}" PARENT_SCOPE)
  endfunction()
  # resign(OUT_VAR TEXT): TEXT with its '@digest' line made again over the lines before.
  function(resign out_var text)
    string(FIND "${text}" "@digest " at REVERSE)
    if(at EQUAL -1)
      string(LENGTH "${text}" at)
    endif()
    string(SUBSTRING "${text}" 0 ${at} body)
    string(SHA256 digest "${body}")
    set(${out_var} "${body}@digest ${digest}\n" PARENT_SCOPE)
  endfunction()
  function(expect_match text regex what)
    if(NOT text MATCHES "${regex}")
      message(FATAL_ERROR "${what}\n--- output ---\n${text}")
    endif()
  endfunction()
  # Lines the game logs at warning or error level (missing assets, bad data, ...).
  function(problems out_var text)
    string(REGEX MATCHALL "(^|\n)(WARN|ERROR)[^\n]*" found "${text}")
    set(${out_var} "${found}" PARENT_SCOPE)
  endfunction()

  if(MODE STREQUAL "every_screen")
    # Two runs between them show every screen id: the losing run the front end, its
    # panels and the result panel; the winning run the card flip and stage 2.
    set(want_lose "0 6 12 6 11 6 5 6 20 6 8 4 7 10 7 3 1 2 1 15 4 6")
    set(want_win "0 6 8 4 7 3 1 13 4 7 4 6")
    foreach(run_name lose win)
      run(out rc --store "${WORK}/${run_name}.sqlite" --headless --frames 7200 --draw-every 20 --trace-screens
              --keys "${SRC}/tests/e2e/every_screen_${run_name}.keys" --shots "${WORK}/${run_name}" --every 600)
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR "the ${run_name} run failed (${rc}):\n${out}")
      endif()
      expect_match("${out}" "screens in front, in turn: ${want_${run_name}}\n"
                   "the ${run_name} run did not show the screens ${want_${run_name}} in that order")
      problems(found "${out}")
      if(found)
        message(FATAL_ERROR "the ${run_name} run logged warnings or errors:${found}")
      endif()
    endforeach()
    expect_match("${out}" "DaTing: no host lobby available" "Back on the menu did not ask for the lobby")
    store_value(now "${WORK}/win.sqlite" nowIndex)
    if(NOT now STREQUAL "2")
      message(FATAL_ERROR "the winning run did not open stage 2 (nowIndex ${now})")
    endif()
    # The check can fail: the same losing run without the help panel's picture logs it.
    file(COPY "${ASSETS}/" DESTINATION "${WORK}/assets")
    file(REMOVE "${WORK}/assets/helpBJ.jpg")
    execute_process(COMMAND ${env_run} ${EMU} "${EXE}" --assets "${WORK}/assets" --store "${WORK}/missing.sqlite"
                            --headless --frames 300 --draw-every 20 --keys "${SRC}/tests/e2e/every_screen_lose.keys"
                    OUTPUT_VARIABLE out ERROR_VARIABLE out)
    problems(found "${out}")
    if(NOT found MATCHES "helpBJ.jpg")
      message(FATAL_ERROR "a missing picture of the help panel was not logged as a warning:\n${out}")
    endif()

  elseif(MODE STREQUAL "replay_roundtrip")
    # A played session (front end, upgrades, a pause, a minute of battle flown by the
    # autopilot) recorded and replayed: same frames, same final state hash.
    file(WRITE "${WORK}/play.keys" "@seed 77\n@date 2027-02-28\n@assist autopilot\n"
         "130 KeyEnter\n170 KeyEnter\n250 KeyEnter\n300 touch began 640 313\n301 touch moved 650 320\n"
         "302 touch ended 650 320\n420 KeyEnter\n480 KeyEnter\n482 KeyRight1\n483 KeyRight2\n484 KeyEnter\n"
         "600 KeyUp1\n601 KeyUp2\n602 KeyEnter\n900 KeyBack\n960 KeyEnter\n1200 KeyShouB\n1300 KeyMenu\n"
         "1400 KeyYinUp\n1500 KeyYinDown\n2000 background\n2000 foreground\n")
    run(out rc --store "${WORK}/rec.sqlite" --headless --frames 4000 --draw-every 1000000
            --keys "${WORK}/play.keys" --record "${WORK}/session.replay")
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "recording failed (${rc}):\n${out}")
    endif()
    string(REGEX MATCH "state hash ([0-9a-f]+)" _ "${out}")
    set(recorded_hash "${CMAKE_MATCH_1}")
    file(READ "${WORK}/session.replay" rec)
    expect_match("${rec}" "@build [^\n]+\n@version [0-9.]+\n@seed 77\n@date 2027-02-28\n@assist autopilot\n"
                 "header lines")
    expect_match("${rec}" "\n@check 300 [0-9a-f]+\n(.*\n)?@check 3900 [0-9a-f]+\n" "state checks every 300 frames")
    expect_match("${rec}" "300 touch began 640 313\n" "touches are recorded")
    expect_match("${rec}" "2000 background\n2000 foreground\n" "focus changes are recorded")
    expect_match("${rec}" "@end 4000 ${recorded_hash}\n@digest [0-9a-f]+\n$"
                 "the end line carries the final state hash, the digest comes last")
    run(out rc --store "${WORK}/replayed.sqlite" --headless --replay "${WORK}/session.replay")
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "replay failed (${rc}):\n${out}")
    endif()
    expect_match("${out}" "4000 frames, 22 events, state hash ${recorded_hash}, same as recorded" "replay verdict")
    # Both stores hold the same values.
    foreach(db rec replayed)
      execute_process(COMMAND sqlite3 -batch -readonly "${WORK}/${db}.sqlite" "SELECT key, value FROM settings ORDER BY key;"
                      OUTPUT_VARIABLE values_${db})
    endforeach()
    if(NOT values_rec STREQUAL values_replayed OR values_rec STREQUAL "")
      message(FATAL_ERROR "stores differ after the replay:\n${values_rec}\n---\n${values_replayed}")
    endif()
    # An edited line is refused before the first frame.
    file(READ "${WORK}/session.replay" rec)
    string(REPLACE "@seed 77\n" "@seed 78\n" rec "${rec}")
    file(WRITE "${WORK}/reseeded.replay" "${rec}")
    run(out rc --headless --replay "${WORK}/reseeded.replay")
    if(NOT rc EQUAL 1 OR NOT out MATCHES "changed after it was recorded" OR out MATCHES "frames")
      message(FATAL_ERROR "an edited recording was not refused before it played (${rc}):\n${out}")
    endif()
    # A replay that goes another way names the first check that differs: the same keys,
    # another seed, and a digest made again over the edited lines.
    resign(rec "${rec}")
    file(WRITE "${WORK}/reseeded.replay" "${rec}")
    run(out rc --headless --replay "${WORK}/reseeded.replay")
    if(NOT rc EQUAL 3 OR NOT out MATCHES "DIVERGED at frame ([0-9]+), the first check that differs")
      message(FATAL_ERROR "a replay with another seed was not reported as diverged (${rc}):\n${out}")
    endif()
    # The run stopped at that check: the first one whose recorded hash differs.
    string(REGEX MATCH "DIVERGED at frame ([0-9]+)" _ "${out}")
    set(at "${CMAKE_MATCH_1}")
    file(READ "${WORK}/session.replay" rec)
    string(REGEX MATCH "@check ${at} ([0-9a-f]+)" _ "${rec}")
    if(NOT out MATCHES "recorded ${CMAKE_MATCH_1}")
      message(FATAL_ERROR "the divergence does not quote the check of frame ${at}:\n${out}")
    endif()

  elseif(MODE STREQUAL "replay_refused")
    # Every bad recording is refused before the first frame: nothing runs, nothing is
    # written, the message says why.
    resign(good "@build ${BUILD_ID}\n@seed 1\n@date 2026-12-23\n@profile jinbi_num=5\n10 KeyEnter\n@end 20 0123456789abcdef\n")
    string(REPLACE "\n" "\\n" good_line "${good}")
    string(REPLACE "@end 20 " "@end 600000 " end_edited "${good_line}")
    string(REPLACE "10 KeyEnter" "10 KeyBack" event_edited "${good_line}")
    string(REPLACE "@end 20 " "@check 10 0123456789abcdef\\n@end 20 " check_added "${good_line}")
    string(REGEX REPLACE "@digest [0-9a-f]+" "" no_digest "${good_line}")
    set(cases
      "other_build|@build skyfront-rules-0\n@seed 1\n@date 2026-12-23\n@end 20 0123456789abcdef\n|recorded by build 'skyfront-rules-0'"
      "no_build|@seed 1\n@date 2026-12-23\n@end 20 0123456789abcdef\n|no '@build' line"
      "no_seed|@build ${BUILD_ID}\n@date 2026-12-23\n@end 20 0123456789abcdef\n|no '@seed' line"
      "no_date|@build ${BUILD_ID}\n@seed 1\n@end 20 0123456789abcdef\n|no '@date' line"
      "unfinished|@build ${BUILD_ID}\n@seed 1\n@date 2026-12-23\n10 KeyEnter\n|no '@end' line"
      "bad_key|@build ${BUILD_ID}\n@seed 1\n@date 2026-12-23\n10 KeyEnter\n15 KeyEnterr\n@end 20 0123456789abcdef\n|line 5: unknown entry 'KeyEnterr'"
      "late_event|@build ${BUILD_ID}\n@seed 1\n@date 2026-12-23\n30 KeyEnter\n@end 20 0123456789abcdef\n|line 4: event after the '@end' frame 20"
      "bad_date|@build ${BUILD_ID}\n@seed 1\n@date 2026-02-30\n@end 20 0123456789abcdef\n|line 3: expected '@date YYYY-MM-DD'"
      "bad_profile|@build ${BUILD_ID}\n@seed 1\n@date 2026-12-23\n@profile jinbi num=5\n@end 20 0123456789abcdef\n|line 4: expected '@profile KEY=VALUE'"
      "big_value|@build ${BUILD_ID}\n@seed 1\n@date 2026-12-23\n@profile jinbi_num=4294967296\n@end 20 0123456789abcdef\n|line 4: expected '@profile KEY=VALUE'"
      "twice|@build ${BUILD_ID}\n@seed 1\n@seed 2\n@date 2026-12-23\n@end 20 0123456789abcdef\n|line 3: '@seed' given twice"
      "bad_hash|@build ${BUILD_ID}\n@seed 1\n@date 2026-12-23\n@end 20 0123456789ABCDEF\n|line 4: expected '@end FRAME HASH'"
      "unknown|@build ${BUILD_ID}\n@seed 1\n@speed 2\n@date 2026-12-23\n@end 20 0123456789abcdef\n|line 3: unknown line '@speed'"
      "bad_assist|@build ${BUILD_ID}\n@seed 1\n@date 2026-12-23\n@assist godmode\n@end 20 0123456789abcdef\n|line 4: unknown assist 'godmode'"
      "empty||no '@build' line"
      "end_edited|${end_edited}|changed after it was recorded"
      "event_edited|${event_edited}|changed after it was recorded"
      "check_added|${check_added}|changed after it was recorded"
      "no_digest|${no_digest}|no '@digest' line"
      "after_digest|${good_line}30 KeyEnter\n|line 8: nothing may follow the '@digest' line"
      "bad_digest|@build ${BUILD_ID}\n@seed 1\n@date 2026-12-23\n@end 20 0123456789abcdef\n@digest 00\n|line 5: expected '@digest SHA256'"
      "check_late|@build ${BUILD_ID}\n@seed 1\n@date 2026-12-23\n@check 30 0123456789abcdef\n@end 20 0123456789abcdef\n|a '@check' after the '@end' frame 20"
      "check_order|@build ${BUILD_ID}\n@seed 1\n@date 2026-12-23\n@check 10 0123456789abcdef\n@check 5 0123456789abcdef\n@end 20 0123456789abcdef\n|line 5: '@check' lines must come in rising frame order")
    foreach(c ${cases})
      string(REPLACE "|" ";" parts "${c}")
      list(GET parts 0 name)
      list(GET parts 1 body)
      list(GET parts 2 why)
      string(REPLACE "\\n" "\n" body "${body}")
      file(WRITE "${WORK}/${name}.replay" "${body}")
      foreach(mode_args "--headless" "")
        run(out rc --store "${WORK}/${name}.sqlite" ${mode_args} --replay "${WORK}/${name}.replay")
        if(rc EQUAL 0)
          message(FATAL_ERROR "${name}: a bad recording was played:\n${out}")
        endif()
        string(FIND "${out}" "${why}" at)
        if(at EQUAL -1 OR NOT out MATCHES "replay refused: ")
          message(FATAL_ERROR "${name}: the refusal does not say \"${why}\":\n${out}")
        endif()
        if(EXISTS "${WORK}/${name}.sqlite" OR out MATCHES "frames")
          message(FATAL_ERROR "${name}: frames ran or a store was written before the refusal:\n${out}")
        endif()
      endforeach()
    endforeach()
    # A replay never touches an existing store.
    file(WRITE "${WORK}/good.replay" "${good}")
    file(WRITE "${WORK}/existing.sqlite" "not to be touched")
    run(out rc --store "${WORK}/existing.sqlite" --headless --replay "${WORK}/good.replay")
    file(READ "${WORK}/existing.sqlite" kept)
    if(rc EQUAL 0 OR NOT out MATCHES "starts from a new store" OR NOT kept STREQUAL "not to be touched")
      message(FATAL_ERROR "a replay over an existing store was not refused (${rc}):\n${out}")
    endif()
    # A recording is not a key script: --keys refuses it and points at --replay.
    run(out rc --headless --frames 10 --keys "${WORK}/good.replay")
    if(rc EQUAL 0 OR NOT out MATCHES "play it with --replay")
      message(FATAL_ERROR "--keys took a recording (${rc}):\n${out}")
    endif()
    # The well-formed one plays (and, with a made-up hash, says it diverged).
    run(out rc --headless --replay "${WORK}/good.replay")
    expect_match("${out}" "DIVERGED after 20 of 20 frames" "the good recording did not play to its end")

  elseif(MODE STREQUAL "replay_fixture")
    # The recorded stage-1 journey (tests/e2e/record_fixture.sh) plays to its end in the
    # recorded state: the stage won, stage 2 open, the card's coins credited.
    run(out rc --store "${WORK}/fixture.sqlite" --headless --replay "${SRC}/tests/fixtures/replays/stage1.replay")
    if(NOT rc EQUAL 0 OR NOT out MATCHES "same as recorded")
      message(FATAL_ERROR "the stage-1 fixture no longer replays to its recorded state (${rc}). If the game's "
              "rules were changed on purpose, record it again with tests/e2e/record_fixture.sh:\n${out}")
    endif()
    foreach(kv "nowIndex=2" "selectIndex=2" "HL_LV=9")
      string(REPLACE "=" ";" kv "${kv}")
      list(GET kv 0 k)
      list(GET kv 1 want)
      store_value(v "${WORK}/fixture.sqlite" ${k})
      if(NOT v STREQUAL want)
        message(FATAL_ERROR "after the fixture \"${k}\" is ${v}, not ${want}")
      endif()
    endforeach()

  elseif(MODE STREQUAL "replay_pins")
    # Seeded battles whose final state hashes are pinned: any change of the game's rules
    # (scripts, enemies, weapons, collisions, rewards, random draws) changes them. When
    # a change is deliberate, run this test, read the new values and pin them here.
    #    stage|plane|frames|seed|switches|hash
    set(pins
      "1|1|3000|1|--autopilot,--invincible|7119749d68f1f0d2"
      "5|2|2000|2||b01dd9771dfedea7"
      "9|3|2400|3|--autopilot|d25071a40df477b2")
    set(report "")
    set(bad "")
    foreach(p ${pins})
      string(REPLACE "|" ";" f "${p}")
      list(GET f 0 stage)
      list(GET f 1 plane)
      list(GET f 2 frames)
      list(GET f 3 seed)
      list(GET f 4 extra)
      list(GET f 5 want)
      string(REPLACE "," ";" extra "${extra}")
      run(out rc --store "${WORK}/s${stage}.sqlite" --headless --battle ${stage} --plane ${plane} --frames ${frames}
              --seed ${seed} --draw-every 1000000 ${extra})
      string(REGEX MATCH "state hash ([0-9a-f]+)" _ "${out}")
      set(got "${CMAKE_MATCH_1}")
      if(NOT rc EQUAL 0 OR got STREQUAL "")
        message(FATAL_ERROR "the stage ${stage} run failed (${rc}):\n${out}")
      endif()
      # The same run again gives the same hash (nothing outside the seed leaks in).
      file(REMOVE "${WORK}/s${stage}.sqlite")
      run(out2 rc --store "${WORK}/s${stage}.sqlite" --headless --battle ${stage} --plane ${plane} --frames ${frames}
               --seed ${seed} --draw-every 1000000 ${extra})
      string(REGEX MATCH "state hash ([0-9a-f]+)" _ "${out2}")
      if(NOT CMAKE_MATCH_1 STREQUAL got)
        message(FATAL_ERROR "stage ${stage}: two runs from seed ${seed} differ (${got}, ${CMAKE_MATCH_1})")
      endif()
      string(APPEND report "  stage ${stage} plane ${plane} seed ${seed} ${frames} frames: ${got} (pinned ${want})\n")
      if(NOT got STREQUAL want)
        string(APPEND bad " stage${stage}")
      endif()
    endforeach()
    # The battle simulator prints the same hash at the end of its JSON.
    #    stage|frames|seed|switches|hash
    set(sim_pins
      "1|3000|1|--levels,9,5,5,5,5,--autopilot,--invincible|4984dfeb160daacb"
      "7|2500|4||15f701c0d2435a75")
    foreach(p ${sim_pins})
      string(REPLACE "|" ";" f "${p}")
      list(GET f 0 stage)
      list(GET f 1 frames)
      list(GET f 2 seed)
      list(GET f 3 extra)
      list(GET f 4 want)
      string(REPLACE "," ";" extra "${extra}")
      string(REPLACE "--levels;9;5;5;5;5" "--levels;9,5,5,5,5" extra "${extra}")
      set(got "")
      foreach(attempt 1 2)
        execute_process(COMMAND ${env_run} ${EMU} "${EXE}" simulate --assets "${ASSETS}" --stage ${stage} --frames ${frames}
                                --seed ${seed} ${extra} --json
                        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
        if(NOT rc EQUAL 0 OR NOT out MATCHES "\"state_hash\":\"([0-9a-f]+)\"")
          message(FATAL_ERROR "simulate --stage ${stage} printed no state hash (${rc}):\n${out}${err}")
        endif()
        if(got AND NOT got STREQUAL CMAKE_MATCH_1)
          message(FATAL_ERROR "simulate --stage ${stage}: two runs from seed ${seed} differ (${got}, ${CMAKE_MATCH_1})")
        endif()
        set(got "${CMAKE_MATCH_1}")
      endforeach()
      string(APPEND report "  simulate stage ${stage} seed ${seed} ${frames} frames: ${got} (pinned ${want})\n")
      if(NOT got STREQUAL want)
        string(APPEND bad " simulate${stage}")
      endif()
    endforeach()
    message(STATUS "state hashes:\n${report}")
    if(bad)
      message(FATAL_ERROR "the battle state drifted from the pinned hashes (${bad}):\n${report}")
    endif()
  endif()

else()
  # ---------------- registration ----------------
  set(_e2e_src ${CMAKE_CURRENT_LIST_DIR}/e2e)
  if(TARGET skyfront)
    foreach(mode every_screen replay_roundtrip replay_refused replay_fixture replay_pins)
      add_test(NAME e2e_${mode}
        COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:skyfront> "-DEMU=${CMAKE_CROSSCOMPILING_EMULATOR}" -DASSETS=${CMAKE_SOURCE_DIR}/assets
                -DSRC=${CMAKE_SOURCE_DIR} -DWORK=${CMAKE_BINARY_DIR}/e2e/${mode} -DMODE=${mode}
                -P ${CMAKE_CURRENT_LIST_FILE})
      set_tests_properties(e2e_${mode} PROPERTIES TIMEOUT 300)
    endforeach()
  endif()

  # The JVM journey: its driver is compiled against the host classes.
  if(TARGET skyfront_lib AND TARGET jvm_host)
    set(_e2e_classes ${CMAKE_BINARY_DIR}/e2e-classes)
    file(GLOB_RECURSE _e2e_java CONFIGURE_DEPENDS ${_e2e_src}/java/*.java)
    add_custom_command(OUTPUT ${_e2e_classes}/.stamp
      COMMAND ${CMAKE_COMMAND} -E make_directory ${_e2e_classes}
      COMMAND ${Java_JAVAC_EXECUTABLE} -cp ${CMAKE_BINARY_DIR}/jvm-classes -d ${_e2e_classes} ${_e2e_java}
      COMMAND ${CMAKE_COMMAND} -E touch ${_e2e_classes}/.stamp
      DEPENDS ${_e2e_java} jvm_host COMMENT "Compiling the end-to-end JVM driver")
    add_custom_target(e2e_java ALL DEPENDS ${_e2e_classes}/.stamp)
    add_test(NAME e2e_jvm_journey
      COMMAND ${Java_JAVA_EXECUTABLE} -Djava.awt.headless=true
              -Dskyfront.library=${CMAKE_BINARY_DIR}/lib/libskyfront.so
              -cp ${CMAKE_BINARY_DIR}/jvm-classes:${_e2e_classes} e2e.Journey
              ${CMAKE_SOURCE_DIR}/assets ${CMAKE_BINARY_DIR}/e2e/jvm sqlite3)
    set_tests_properties(e2e_jvm_journey PROPERTIES
      LABELS host TIMEOUT 180
      ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy"
      PASS_REGULAR_EXPRESSION "Journey: all checks passed"
      FAIL_REGULAR_EXPRESSION "FAIL ")
  endif()

  # The window runs: Xvfb, xdotool and a small X screenshot tool of our own.
  find_package(X11 QUIET)
  if(TARGET skyfront AND X11_FOUND)
    add_executable(e2e_xshot ${_e2e_src}/xshot.c)
    target_include_directories(e2e_xshot PRIVATE ${X11_INCLUDE_DIR})
    target_link_libraries(e2e_xshot PRIVATE PkgConfig::SDL2 ${X11_LIBRARIES})
    add_test(NAME e2e_window_journey
      COMMAND bash ${_e2e_src}/window_journey.sh $<TARGET_FILE:skyfront> ${CMAKE_SOURCE_DIR}/assets
              ${CMAKE_BINARY_DIR}/e2e/window $<TARGET_FILE:e2e_xshot>)
    add_test(NAME e2e_window_replay
      COMMAND bash ${_e2e_src}/window_replay.sh $<TARGET_FILE:skyfront> ${CMAKE_SOURCE_DIR}/assets
              ${CMAKE_BINARY_DIR}/e2e/window-replay $<TARGET_FILE:e2e_xshot>)
    # Frames are paced by the wall clock: these run alone, so the pacing they check is
    # not slowed by other tests.
    set_tests_properties(e2e_window_journey e2e_window_replay PROPERTIES
      LABELS host TIMEOUT 240 RUN_SERIAL TRUE
      PASS_REGULAR_EXPRESSION "window (journey|replay): all checks passed"
      FAIL_REGULAR_EXPRESSION "FAIL ")
  endif()
endif()
