# Run by the native build (cmake -P) before it embeds the page: configures the WebAssembly tree
# (build/wasm, the `wasm` preset) when it has none yet, then brings its engine up to date, so the
# embedded page never holds a missing or stale engine. Inputs: -DSOURCE_DIR, -DTESTS, -DWERROR.
set(ENV{NODE_PATH} /usr/share/nodejs)
if(NOT EXISTS ${SOURCE_DIR}/build/wasm/build.ninja)
  execute_process(COMMAND ${CMAKE_COMMAND} --preset wasm -DACH_TESTS=${TESTS} -DACH_WERROR=${WERROR}
                  WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${SOURCE_DIR}/build/wasm --target engine
                COMMAND_ERROR_IS_FATAL ANY)
