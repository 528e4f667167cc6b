# Turns one scdoc page into roff, compressed with gzip -9n:
#   cmake -DSCDOC=... -DSOURCE=x.1.scd -DOUTPUT=x.1.gz -DDATE=YYYY-MM-DD -P render.cmake
# With -DCONTRACT=FILE, SOURCE is a template whose line @CONTRACT@ stands for
# the comment block that heads FILE (as contract.awk gives it in scdoc).

cmake_policy(VERSION 3.25)

# scdoc dates the page from SOURCE_DATE_EPOCH when it is set.
execute_process(COMMAND date -u -d "${DATE}" +%s OUTPUT_VARIABLE epoch
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
get_filename_component(name "${OUTPUT}" NAME_WLE)
set(roff "${OUTPUT}.tmp/${name}")
file(MAKE_DIRECTORY "${OUTPUT}.tmp")
set(input "${SOURCE}")
if(CONTRACT)
  execute_process(COMMAND awk -f "${CMAKE_CURRENT_LIST_DIR}/contract.awk" "${CONTRACT}"
                  OUTPUT_VARIABLE contract COMMAND_ERROR_IS_FATAL ANY)
  if(contract STREQUAL "")
    message(FATAL_ERROR "${CONTRACT} opens with no comment")
  endif()
  file(READ "${SOURCE}" template)
  string(REPLACE "@CONTRACT@\n" "${contract}" text "${template}")
  if(text STREQUAL template)
    message(FATAL_ERROR "${SOURCE} has no line @CONTRACT@")
  endif()
  set(input "${OUTPUT}.tmp/${name}.scd")
  file(WRITE "${input}" "${text}")
endif()
execute_process(COMMAND "${SCDOC}" INPUT_FILE "${input}" OUTPUT_FILE "${roff}"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "scdoc rejects ${SOURCE}")
endif()
execute_process(COMMAND gzip -9 -n -c "${roff}" OUTPUT_FILE "${OUTPUT}" COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE "${OUTPUT}.tmp")
