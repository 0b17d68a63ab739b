# cmake -DSITE=<site folder> -P WebManifest.cmake: writes SITE/files.json, what the page
# downloads before the first frame (with sizes, for the loading bar) and each stage's
# backgrounds (fetched later).
file(SIZE "${SITE}/skyfront.wasm" wasm_bytes)
file(SIZE "${SITE}/assets.data" data_bytes)
set(stages "")
foreach(stage RANGE 1 9)
  file(GLOB files RELATIVE "${SITE}/stages" "${SITE}/stages/bj_${stage}[0-9].jpg")
  list(SORT files)
  list(TRANSFORM files PREPEND "\"")
  list(TRANSFORM files APPEND "\"")
  list(JOIN files ", " names)
  if(stages)
    string(APPEND stages ",\n")
  endif()
  string(APPEND stages "    \"${stage}\": [${names}]")
endforeach()
file(WRITE "${SITE}/files.json.new" "{
  \"wasm\": {\"url\": \"skyfront.wasm\", \"bytes\": ${wasm_bytes}},
  \"data\": {\"url\": \"assets.data\", \"loader\": \"assets.js\", \"bytes\": ${data_bytes}},
  \"stages\": {
${stages}
  }
}
")
file(RENAME "${SITE}/files.json.new" "${SITE}/files.json")
