# Build of the headless core (engine, calculations, tools and their tests) as
# WebAssembly with Debian's emscripten (em++), each program a single .js file
# that node runs. Tests and test discovery run under node. scripts/bootstrap
# wasm sets it all up.
#
#   cmake -S . -B build-wasm -DCMAKE_TOOLCHAIN_FILE=cmake/wasm32-emscripten.cmake -DBRACKWOOD_UI=OFF
#
# Emscripten's own platform file does the rest (compilers, sysroot, .js as
# the programs' suffix); it lies in the emscripten tree, which em-config names.
execute_process(COMMAND em-config EMSCRIPTEN_ROOT
                OUTPUT_VARIABLE brackwood_emscripten_root
                OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE brackwood_em_config_status)
if(NOT brackwood_em_config_status EQUAL 0 OR NOT brackwood_emscripten_root)
  message(FATAL_ERROR "em-config not found: install Debian's emscripten (scripts/bootstrap wasm)")
endif()
include(${brackwood_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake)

# Exceptions: every failure of the worksheet is a C++ exception, which
# emscripten otherwise compiles into an abort.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")

# The programs, for node: the WebAssembly module inside the .js (node's fetch
# cannot load a file beside it by path); files through node's own file system
# (the scripts, the tests' case tables); memory that grows as a table of
# properties needs it, on a stack of 5 MiB (emscripten's default, spelt out);
# and the C++ runtime shut down at the end of main, so that atexit handlers
# run and std::cout is flushed before node exits with main's status.
#
# The C library prints long double at its full precision, not as a double:
# the tests write extended values through long double (binary128 here).
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-fexceptions -sENVIRONMENT=node -sSINGLE_FILE=1 -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=5MB -sEXIT_RUNTIME=1 -sPRINTF_LONG_DOUBLE=1")

# Linking runs emscripten's JavaScript optimizer (acorn), which Debian
# installs in /usr/share/nodejs: Debian's node searches there, a node from
# elsewhere (NodeSource's) only with NODE_PATH.
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)

find_program(BRACKWOOD_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${BRACKWOOD_NODE})
