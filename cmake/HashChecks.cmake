# The checks that must give the same bits on every architecture, labelled `hashes`
# (scripts/cross ARCH --test=hashes runs them under qemu): the maths golden table, the
# recorded stage-1 replay and the pinned battle and simulator hashes.
if(TARGET engine_tests)
  add_test(NAME stable_math_bits COMMAND engine_tests --gtest_filter=StableMath*)
  set_tests_properties(stable_math_bits PROPERTIES
    LABELS hashes TIMEOUT 120
    FAIL_REGULAR_EXPRESSION "SKIPPED \\]|\\[  FAILED  \\]")
endif()
foreach(_t e2e_replay_fixture e2e_replay_pins)
  if(TEST ${_t})
    set_tests_properties(${_t} PROPERTIES LABELS hashes)
  endif()
endforeach()
