# Whole battles run headless through `skyfront simulate`; each check matches the JSON
# the run prints.
if(TARGET skyfront)
  set(_sim_env "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy;SKYFRONT_ASSETS=${CMAKE_SOURCE_DIR}/assets")
  function(battle_simulate_check name regex)
    add_test(NAME ${name} COMMAND skyfront simulate ${ARGN} --json)
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "${_sim_env}"
      TIMEOUT 600
      PASS_REGULAR_EXPRESSION "${regex}")
  endfunction()
  # The map scroll stops where the second picture fills the screen.
  battle_simulate_check(battle_sim_scroll_stage1 "\"mapY\":-2780,"
    --stage 1 --no-fire --invincible --frames 6000)
  # A strong plane steered by the autopilot wins stage 1, killing on the way.
  battle_simulate_check(battle_sim_win_stage1 "\"outcome\":\"won\".*\"kills\":[1-9]"
    --stage 1 --plane 1 --levels 9,5,0,5,5 --invincible --autopilot)
  foreach(p 1 2 3)
    battle_simulate_check(battle_sim_win_stage3_plane${p} "\"outcome\":\"won\".*\"kills\":[1-9]"
      --stage 3 --plane ${p} --levels 9,5,0,5,5 --invincible --autopilot)
  endforeach()
  # Without help a fresh profile's single life is honestly lost or the stage won.
  battle_simulate_check(battle_sim_unaided_stage1 "\"outcome\":\"(won|lost)\""
    --stage 1)
endif()
