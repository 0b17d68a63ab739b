# Checks the dynamic symbol table of libskyfront.so: JNI_OnLoad, the fourteen remote-key
# entries and the GameHost natives must be exported.
# Included into the project it registers the test; run with -P it does the check.
set(_skyfront_symbols
  JNI_OnLoad
  Java_com_Qantor_JniTestHelper_KeyUp1 Java_com_Qantor_JniTestHelper_KeyDown1
  Java_com_Qantor_JniTestHelper_KeyLeft1 Java_com_Qantor_JniTestHelper_KeyRight1
  Java_com_Qantor_JniTestHelper_KeyUp2 Java_com_Qantor_JniTestHelper_KeyDown2
  Java_com_Qantor_JniTestHelper_KeyLeft2 Java_com_Qantor_JniTestHelper_KeyRight2
  Java_com_Qantor_JniTestHelper_KeyEnter Java_com_Qantor_JniTestHelper_KeyBack
  Java_com_Qantor_JniTestHelper_KeyMenu Java_com_Qantor_JniTestHelper_KeyYinUp
  Java_com_Qantor_JniTestHelper_KeyYinDown Java_com_Qantor_JniTestHelper_KeyShouB
  Java_com_Qantor_GameHost_nativeStart Java_com_Qantor_GameHost_nativeFrame
  Java_com_Qantor_GameHost_nativeTouch Java_com_Qantor_GameHost_nativePause
  Java_com_Qantor_GameHost_nativeResume Java_com_Qantor_GameHost_nativeScreenshot
  Java_com_Qantor_GameHost_nativeStop Java_com_Qantor_GameHost_nativeSetReducedFlashing)

if(CMAKE_SCRIPT_MODE_FILE)
  if(NOT EXISTS "${LIB}")
    message(FATAL_ERROR "no library at ${LIB}")
  endif()
  execute_process(COMMAND ${NM} -D --defined-only "${LIB}" OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm -D failed on ${LIB}")
  endif()
  set(missing "")
  foreach(sym ${_skyfront_symbols})
    # "ADDRESS T NAME" lines; the name must be a whole exported text symbol.
    if(NOT out MATCHES "[0-9a-f]+ T ${sym}\n")
      list(APPEND missing ${sym})
    endif()
  endforeach()
  if(missing)
    message(FATAL_ERROR "missing exports in ${LIB}: ${missing}")
  endif()
  list(LENGTH _skyfront_symbols n)
  message(STATUS "all ${n} JNI exports present in ${LIB}")
elseif(TARGET skyfront_lib)
  find_program(SKYFRONT_NM NAMES nm ${CMAKE_NM})
  add_test(NAME host_jni_symbols
    COMMAND ${CMAKE_COMMAND} -DLIB=${CMAKE_BINARY_DIR}/lib/libskyfront.so -DNM=${SKYFRONT_NM}
            -P ${CMAKE_CURRENT_LIST_FILE})
  set_tests_properties(host_jni_symbols PROPERTIES LABELS host TIMEOUT 60)
endif()
