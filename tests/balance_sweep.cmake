# Every stage can still be won: a veteran profile on the plane that does best on each
# stage flies it with two seeds through `skyfront simulate --autopilot`, and at least one
# of the two battles must be won. A change of the scripts or the rules that makes a
# stage impossible fails here. Against the optimised build only (a sanitizer build is
# too slow for whole battles); each test is a few seconds and they run in parallel.
if(TARGET skyfront AND NOT SKYFRONT_SANITIZE)
  find_program(BALANCE_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
  #    stage|plane
  foreach(row "1|2" "2|2" "3|2" "4|2" "5|2" "6|2" "7|2" "8|2")
    string(REPLACE "|" ";" f "${row}")
    list(GET f 0 stage)
    list(GET f 1 plane)
    add_test(NAME balance_veteran_stage${stage}
      COMMAND ${BALANCE_PYTHON} ${CMAKE_SOURCE_DIR}/tools/balance/sweep.py --exe $<TARGET_FILE:skyfront>
              --assets ${CMAKE_SOURCE_DIR}/assets --stages ${stage} --planes ${plane} --profiles veteran
              --seeds 2 --jobs 2 --require-wins 1)
    set_tests_properties(balance_veteran_stage${stage} PROPERTIES LABELS "host;balance" TIMEOUT 300)
  endforeach()
endif()
