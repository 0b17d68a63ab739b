# JVM host integration test: a real JVM loads the optimised build's libskyfront.so,
# binds every native, drives frames, keys and touches, takes screenshots and checks that
# the main menu's Back reaches the host's lobby method.
if(TARGET skyfront_lib AND TARGET jvm_host)
  add_test(NAME host_jvm_driver
    COMMAND ${Java_JAVA_EXECUTABLE} -Djava.awt.headless=true
            -Dskyfront.library=${CMAKE_BINARY_DIR}/lib/libskyfront.so
            -cp ${CMAKE_BINARY_DIR}/jvm-classes com.Qantor.HostDriver
            ${CMAKE_SOURCE_DIR}/assets ${CMAKE_BINARY_DIR}/host-jvm)
  set_tests_properties(host_jvm_driver PROPERTIES
    LABELS host
    TIMEOUT 120
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy;LC_ALL=C.UTF-8"
    PASS_REGULAR_EXPRESSION "HostDriver: all checks passed"
    FAIL_REGULAR_EXPRESSION "FAIL ")
endif()

# The same library called from several Java threads at once: keys and touches on one,
# frames on two, stops and restarts on a fourth.
if(TARGET skyfront_lib AND TARGET jvm_host)
  add_test(NAME host_jvm_threads
    COMMAND ${Java_JAVA_EXECUTABLE} -Djava.awt.headless=true
            -Dskyfront.library=${CMAKE_BINARY_DIR}/lib/libskyfront.so
            -cp ${CMAKE_BINARY_DIR}/jvm-classes com.Qantor.ThreadDriver
            ${CMAKE_SOURCE_DIR}/assets ${CMAKE_BINARY_DIR}/host-jvm-threads 100000)
  set_tests_properties(host_jvm_threads PROPERTIES
    LABELS host
    TIMEOUT 180
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy"
    PASS_REGULAR_EXPRESSION "ThreadDriver: all checks passed"
    FAIL_REGULAR_EXPRESSION "FAIL ")
endif()
