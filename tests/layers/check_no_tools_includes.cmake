# Fails when a file of the product (app/, host/) includes a header of a development tool (tools/):
# the product builds and runs without them.
#   cmake -DSOURCE_DIR=<repository> -P check_no_tools_includes.cmake
# An include names tools/ in its path, climbs into it (../), or names a header that only tools/
# holds (the tools' folders are on no product target's include path, so a bare name of theirs
# means one was added).

cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED SOURCE_DIR)
  message(FATAL_ERROR "check_no_tools_includes: SOURCE_DIR is not set")
endif()
file(GLOB_RECURSE tool_headers RELATIVE ${SOURCE_DIR}/tools ${SOURCE_DIR}/tools/*.h ${SOURCE_DIR}/tools/*.hpp)
set(tool_names)
foreach(header IN LISTS tool_headers)
  get_filename_component(name ${header} NAME)
  list(APPEND tool_names ${name})
endforeach()

set(found)
foreach(part app host)
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${part}/*.h ${SOURCE_DIR}/${part}/*.hpp ${SOURCE_DIR}/${part}/*.cpp)
  foreach(file IN LISTS sources)
    get_filename_component(dir ${file} DIRECTORY)
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" header "${line}")
      get_filename_component(name ${header} NAME)
      get_filename_component(beside "${dir}/${header}" ABSOLUTE)
      file(RELATIVE_PATH relative ${SOURCE_DIR} ${beside})
      set(own FALSE)
      if(EXISTS ${beside} AND NOT relative MATCHES "^tools/")
        set(own TRUE)
      endif()
      # A header of the product's own include roots shares its name with a tool's only by chance.
      foreach(root app host engine engine/api devices)
        if(EXISTS ${SOURCE_DIR}/${root}/${header})
          set(own TRUE)
        endif()
      endforeach()
      if(header MATCHES "(^|/)tools/" OR relative MATCHES "^tools/" OR (NOT own AND name IN_LIST tool_names))
        file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
        list(APPEND found "${shown}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" text)
  message(FATAL_ERROR "the product includes from tools/:\n${text}")
endif()
message(STATUS "nothing under app/ or host/ includes from tools/")
