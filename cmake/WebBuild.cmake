# The browser build: the engine and the game from the same sources as on the desktop, linked
# with SDL2, SQLite and pugixml compiled to WebAssembly by scripts/web-deps, and the web host.
# Configure with emcmake and -DSKYFRONT_WEB_PREFIX=<the folder scripts/web-deps prints>.
# Output: <build>/site, a folder any static web server can serve (scripts/web does).

set(SKYFRONT_WEB_PREFIX "" CACHE PATH "libraries built for the browser by scripts/web-deps")
if(NOT SKYFRONT_WEB_PREFIX OR NOT EXISTS "${SKYFRONT_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "set SKYFRONT_WEB_PREFIX to the folder scripts/web-deps prints")
endif()
set(web_prefix "${SKYFRONT_WEB_PREFIX}")

# A few headers come from the build machine: jni.h (the host bridge's types; no VM runs in
# a page) and the header-only command-line parser. They go into a folder of their own, as
# the machine's include folder would bring its C library's headers along.
set(host_headers "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${host_headers}")
find_path(SKYFRONT_JNI_DIR jni.h
  PATHS "$ENV{JAVA_HOME}/include" /usr/lib/jvm/default-java/include /usr/lib/jvm/java-17-openjdk-amd64/include
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_path(SKYFRONT_CLI11_DIR CLI/CLI.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT SKYFRONT_JNI_DIR OR NOT SKYFRONT_CLI11_DIR)
  message(FATAL_ERROR "jni.h (a JDK) and CLI/CLI.hpp (libcli11-dev) are needed: scripts/deps installs them")
endif()
configure_file("${SKYFRONT_JNI_DIR}/jni.h" "${host_headers}/jni.h" COPYONLY)
configure_file("${SKYFRONT_JNI_DIR}/linux/jni_md.h" "${host_headers}/jni_md.h" COPYONLY)
file(CREATE_LINK "${SKYFRONT_CLI11_DIR}/CLI" "${host_headers}/CLI" SYMBOLIC)
set(JNI_INCLUDE_DIRS "${host_headers}")

add_library(skyfront_web_libs INTERFACE)
# Plain -I, not -isystem: emscripten's own system folder has SDL 1 headers of the same names.
target_include_directories(skyfront_web_libs INTERFACE "${web_prefix}/include/SDL2" "${web_prefix}/include")
foreach(lib SDL2_ttf SDL2_mixer SDL2_image SDL2 freetype png16 jpeg z sqlite3 pugixml)
  target_link_libraries(skyfront_web_libs INTERFACE "${web_prefix}/lib/lib${lib}.a")
endforeach()
set(SKYFRONT_LIBS skyfront_web_libs)

set(CMAKE_POSITION_INDEPENDENT_CODE OFF)
add_compile_options(-O3)
include(cmake/GameLibraries.cmake)
include(cmake/WebHost.cmake)
