# The engine and game libraries, shared by the native and the browser builds.
# Before including: SKYFRONT_LIBS (SDL2 and its libraries, SQLite, pugixml, threads) and
# JNI_INCLUDE_DIRS (jni.h: the engine's host bridge and the game use its types).

# ---------------- engine ----------------
file(GLOB_RECURSE ENGINE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/*.cpp)
add_library(skyengine STATIC ${ENGINE_SOURCES})
target_include_directories(skyengine PUBLIC ${CMAKE_SOURCE_DIR})
target_include_directories(skyengine PRIVATE ${JNI_INCLUDE_DIRS})
target_link_libraries(skyengine PUBLIC ${SKYFRONT_LIBS})

# ---------------- game ----------------
file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/shell/*.cpp ${CMAKE_SOURCE_DIR}/battle/*.cpp ${CMAKE_SOURCE_DIR}/enemies/*.cpp
  ${CMAKE_SOURCE_DIR}/screens/*.cpp ${CMAKE_SOURCE_DIR}/progression/*.cpp)
# The JNI entry points live in their own files so that the static game library can be
# linked into test programs without them.
list(FILTER GAME_SOURCES EXCLUDE REGEX ".*/jni/.*")
add_library(skygame STATIC ${GAME_SOURCES} ${CMAKE_SOURCE_DIR}/engine/core/Ref.h)
target_link_libraries(skygame PUBLIC skyengine)
target_include_directories(skygame PUBLIC ${CMAKE_SOURCE_DIR} ${JNI_INCLUDE_DIRS})
