# The web host and its site folder (<build>/site):
#   index.html page.js page.css   the page (hosts/web/page)
#   skyfront.js skyfront.wasm     the game
#   assets.data assets.js         every asset but the stages' backgrounds, and its loader
#   stages/bj_<stage><n>.jpg      the backgrounds, fetched when a battle is about to need them
#   files.json                    sizes for the loading bar, and each stage's files
set(site "${CMAKE_BINARY_DIR}/site")
file(MAKE_DIRECTORY "${site}/stages")

# The desktop program's shared run loop, command line, recording and SDL input, without
# its window, headless runner and simulator.
set(shared_host_sources RunLoop CommandLine Recording SdlInput SdlPointer StopSignals)
list(TRANSFORM shared_host_sources PREPEND "${CMAKE_SOURCE_DIR}/hosts/desktop/")
list(TRANSFORM shared_host_sources APPEND ".cpp")
file(GLOB web_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/hosts/web/*.cpp")
add_executable(skyfront_web ${web_sources} ${shared_host_sources})
target_link_libraries(skyfront_web PRIVATE skygame)
target_compile_definitions(skyfront_web PRIVATE SKYFRONT_VERSION="${PROJECT_VERSION}")
# The command-line parser reports errors by throwing: only its file pays for exceptions.
set_source_files_properties("${CMAKE_SOURCE_DIR}/hosts/desktop/CommandLine.cpp" PROPERTIES COMPILE_OPTIONS -fexceptions)
set_target_properties(skyfront_web PROPERTIES OUTPUT_NAME skyfront SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${site}")
target_link_options(skyfront_web PRIVATE
  -fexceptions
  -sENVIRONMENT=web
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=134217728
  -sFORCE_FILESYSTEM=1
  -sEXIT_RUNTIME=1
  "-sEXPORTED_RUNTIME_METHODS=['FS','ccall','addRunDependency','removeRunDependency','FS_createPath','FS_createDataFile']"
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/js-helpers.json")
# Emscripten helpers SDL's inline JavaScript calls by name (audio start at the first input,
# timers); their names start with '$', which a build tool's command line cannot carry.
file(WRITE "${CMAKE_BINARY_DIR}/js-helpers.json" "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")

# The assets, but the stages' backgrounds.
file(GLOB_RECURSE asset_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
set(file_packager "${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py")
if(NOT EXISTS "${file_packager}")
  set(file_packager /usr/share/emscripten/tools/file_packager.py)
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(OUTPUT "${site}/assets.data" "${site}/assets.js"
  COMMAND "${Python3_EXECUTABLE}" "${file_packager}" "${site}/assets.data"
    --preload "${CMAKE_SOURCE_DIR}/assets@/assets" --exclude "*/bj_[1-9][1-9].jpg" --exclude "*/README*"
    "--js-output=${site}/assets.js" --no-node
  DEPENDS ${asset_files} COMMENT "Packing the assets for the page" VERBATIM)
set(stage_files)
foreach(f ${asset_files})
  get_filename_component(name "${f}" NAME)
  if(name MATCHES "^bj_[1-9][1-9]\\.jpg$")
    add_custom_command(OUTPUT "${site}/stages/${name}" COMMAND ${CMAKE_COMMAND} -E copy "${f}" "${site}/stages/${name}"
      DEPENDS "${f}" VERBATIM)
    list(APPEND stage_files "${site}/stages/${name}")
  endif()
endforeach()

file(GLOB page_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/hosts/web/page/*")
set(page_outputs)
foreach(f ${page_files})
  get_filename_component(name "${f}" NAME)
  add_custom_command(OUTPUT "${site}/${name}" COMMAND ${CMAKE_COMMAND} -E copy "${f}" "${site}/${name}"
    DEPENDS "${f}" VERBATIM)
  list(APPEND page_outputs "${site}/${name}")
endforeach()

add_custom_command(OUTPUT "${site}/files.json"
  COMMAND ${CMAKE_COMMAND} -DSITE=${site} -P "${CMAKE_SOURCE_DIR}/cmake/WebManifest.cmake"
  DEPENDS skyfront_web "${site}/assets.data" ${stage_files} "${CMAKE_SOURCE_DIR}/cmake/WebManifest.cmake"
  COMMENT "Writing the page's file list" VERBATIM)
add_custom_target(web_site ALL DEPENDS "${site}/files.json" ${page_outputs})
