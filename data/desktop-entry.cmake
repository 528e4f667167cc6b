# Writes the launcher from its template, with Exec and TryExec naming the
# binary at its installed path. Run in script mode, at configure time and
# again at install time, when the prefix may have been changed with --prefix:
#   cmake -DTEMPLATE=<in> -DOUTPUT=<desktop file> -DBINARY=<path> -P desktop-entry.cmake

cmake_policy(VERSION 3.25)

foreach(var TEMPLATE OUTPUT BINARY)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "desktop-entry.cmake: ${var} is not set")
  endif()
endforeach()
# A relative prefix (cmake --install --prefix relative/path) is taken from the
# working folder, as the install of the files themselves takes it.
get_filename_component(BINARY "${BINARY}" ABSOLUTE)
foreach(control "\n" "\t" "\r")
  string(FIND "${BINARY}" "${control}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "The launcher cannot name a binary whose path holds a control character: '${BINARY}'")
  endif()
endforeach()

# Exec: an argument holding a reserved character is put in double quotes, in
# which ", `, $ and \ take a backslash; a literal % is written %%.
set(exec "${BINARY}")
if(exec MATCHES [=[[ "'\\<>~|&;$*?#()`]]=])
  string(REGEX REPLACE [=[(["`$\\])]=] [=[\\\1]=] exec "${exec}")
  set(exec "\"${exec}\"")
endif()
string(REPLACE "%" "%%" exec "${exec}")

# Both keys are strings, whose own escaping (a backslash is written \\) applies
# on top of the quoting above.
string(REPLACE "\\" "\\\\" DESKTOP_EXEC "${exec}")
string(REPLACE "\\" "\\\\" DESKTOP_TRYEXEC "${BINARY}")

configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
