# Runs a validator on a file and fails, saying what to install, when the
# validator is missing:
#   cmake -DTOOL=<path or ...-NOTFOUND> -DPACKAGE=<Debian package>
#         "-DARGS=<arguments>" [-DQUIET=ON] -P validate.cmake
# With QUIET, any output (a warning or a hint) fails the check as well.

cmake_policy(VERSION 3.25)

if(NOT TOOL)
  message(FATAL_ERROR "The validator is not installed: install the Debian package '${PACKAGE}' and configure again")
endif()
execute_process(COMMAND "${TOOL}" ${ARGS}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(STRIP "${out}" out)
if(out)
  message("${out}")
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${TOOL} failed (${rc})")
endif()
if(QUIET AND out)
  message(FATAL_ERROR "${TOOL} reported issues")
endif()
