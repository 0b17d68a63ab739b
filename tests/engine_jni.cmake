# The host-bridge test of engine_tests starts a real JVM (loaded at run time; nothing
# links libjvm) and calls the probe class compiled here.
if(TARGET engine_tests AND SKYFRONT_JAVA)
  set(ENGINE_PROBE_SRC ${CMAKE_SOURCE_DIR}/tests/fixtures/engine/jni/enginetest/BridgeProbe.java)
  set(ENGINE_PROBE_CLASSES ${CMAKE_BINARY_DIR}/engine-test-classes)
  add_custom_command(OUTPUT ${ENGINE_PROBE_CLASSES}/enginetest/BridgeProbe.class
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ENGINE_PROBE_CLASSES}
    COMMAND ${Java_JAVAC_EXECUTABLE} -d ${ENGINE_PROBE_CLASSES} ${ENGINE_PROBE_SRC}
    DEPENDS ${ENGINE_PROBE_SRC} COMMENT "Compiling the engine bridge probe")
  add_custom_target(engine_probe_classes DEPENDS ${ENGINE_PROBE_CLASSES}/enginetest/BridgeProbe.class)
  add_dependencies(engine_tests engine_probe_classes)
  target_include_directories(engine_tests PRIVATE ${JNI_INCLUDE_DIRS})
  target_link_libraries(engine_tests PRIVATE ${CMAKE_DL_LIBS})
  target_compile_definitions(engine_tests PRIVATE
    ENGINE_TEST_LIBJVM="${JAVA_JVM_LIBRARY}" ENGINE_TEST_CLASSES="${ENGINE_PROBE_CLASSES}")
endif()

# The in-process JVM cannot run in a sanitizer build (its gtest case skips there), so the
# optimised build runs it once more with the JVM and end-to-end tests.
if(TARGET engine_tests AND SKYFRONT_JAVA AND NOT SKYFRONT_SANITIZE)
  add_test(NAME engine_hostbridge_real_jvm
    COMMAND engine_tests --gtest_filter=HostBridgeTest.RealJvmCallsLookupFailuresAndExceptions)
  set_tests_properties(engine_hostbridge_real_jvm PROPERTIES
    LABELS host
    TIMEOUT 120
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    FAIL_REGULAR_EXPRESSION "SKIPPED \\]"
    PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] 1 test")
endif()
