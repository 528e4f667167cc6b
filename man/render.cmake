# Turns one scdoc page into roff, compressed with gzip -9n:
#   cmake -DSCDOC=... -DSOURCE=x.1.scd -DOUTPUT=x.1.gz -DDATE=YYYY-MM-DD -P render.cmake

cmake_policy(VERSION 3.25)

# scdoc dates the page from SOURCE_DATE_EPOCH when it is set.
execute_process(COMMAND date -u -d "${DATE}" +%s OUTPUT_VARIABLE epoch
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
get_filename_component(name "${OUTPUT}" NAME_WLE)
set(roff "${OUTPUT}.tmp/${name}")
file(MAKE_DIRECTORY "${OUTPUT}.tmp")
execute_process(COMMAND "${SCDOC}" INPUT_FILE "${SOURCE}" OUTPUT_FILE "${roff}"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "scdoc rejects ${SOURCE}")
endif()
execute_process(COMMAND gzip -9 -n -c "${roff}" OUTPUT_FILE "${OUTPUT}" COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE "${OUTPUT}.tmp")
