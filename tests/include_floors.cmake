# Fails when a folder's code includes a folder it may not: one above it, or a sibling. Run
# as `cmake -DROOT=<source folder> -P include_floors.cmake`.
#
# The table is the target_link_libraries of each folder's CMakeLists.txt: a folder may
# include its own headers and those of the folders its library links. A new folder of code,
# or a new link, goes into the table with its CMakeLists.txt. bench/, fuzz/ and tests/ stand
# on top and may include anything; cmake/ holds build support only.
#
# Operating-system headers stay out of the portable middle (net/ to figures/): only the
# platform backends in host/, io/, app/ and tools/ include them.

cmake_minimum_required(VERSION 3.20)

set(FLOORS
  "host:"
  "io:host"
  "net:host"
  "dataset:net,io"
  "classifier:dataset,net,io"
  "classifier/training:classifier,dataset,net,io,host"
  "draw:io"
  "picture:dataset,net,io"
  "figures:classifier/training,classifier,draw,dataset,net,io"
  "app:classifier/training,classifier,figures,picture,draw,dataset,net,io,host"
  "tools:classifier/training,classifier,figures,picture,draw,dataset,net,io,host"
)
set(ON_TOP bench fuzz tests cmake)
set(PORTABLE net dataset classifier classifier/training draw picture figures)
set(SYSTEM_HEADER_PATTERN
    "^(unistd|fcntl|windows|io|signal|pthread|termios|poll|dirent|emscripten)\\.h$|^(sys|X11)/")

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source folder> -P include_floors.cmake")
endif()

set(known)
foreach(row IN LISTS FLOORS)
  string(REPLACE ":" ";" parts "${row}")
  list(GET parts 0 folder)
  list(APPEND known "${folder}")
  list(LENGTH parts count)
  set(allowed_${folder} "${folder}")
  if(count GREATER 1)
    list(GET parts 1 below)
    string(REPLACE "," ";" below "${below}")
    list(APPEND allowed_${folder} ${below})
  endif()
endforeach()

# The folder a path inside the source tree belongs to: its first component, or the first two
# when those name a folder of the table (classifier/training).
function(folder_of path out)
  string(REGEX MATCH "^[^/]+/[^/]+" two "${path}")
  if(two AND "${two}" IN_LIST known)
    set(${out} "${two}" PARENT_SCOPE)
    return()
  endif()
  string(REGEX MATCH "^[^/]+" one "${path}")
  set(${out} "${one}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${ROOT}" LIST_DIRECTORIES false
     "${ROOT}/*.cpp" "${ROOT}/*.h" "${ROOT}/*.cc" "${ROOT}/*.hpp")
set(faults)
set(checked 0)
foreach(source IN LISTS sources)
  if(NOT source MATCHES "/")
    list(APPEND faults "${source}: code at the top of the tree, in no folder")
    continue()
  endif()
  string(REGEX MATCH "^[^/]+" top "${source}")
  if(top MATCHES "^build" OR top MATCHES "^\\.")
    continue()
  endif()
  if("${top}" IN_LIST ON_TOP)
    continue()
  endif()
  folder_of("${source}" folder)
  if(NOT "${folder}" IN_LIST known)
    list(APPEND faults "${source}: folder ${folder} is not in the table of floors")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  file(STRINGS "${ROOT}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(header "${CMAKE_MATCH_1}")
      if(NOT header MATCHES "/")
        continue()  # beside the including file: its own folder
      endif()
      folder_of("${header}" target)
      if(NOT "${target}" IN_LIST known AND NOT "${target}" IN_LIST ON_TOP)
        continue()  # not a folder of this tree
      endif()
      if(NOT "${target}" IN_LIST allowed_${folder})
        list(JOIN allowed_${folder} ", " allowed)
        list(APPEND faults "${source}: includes ${header}, but ${folder}/ may include only ${allowed}")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
      set(header "${CMAKE_MATCH_1}")
      if("${folder}" IN_LIST PORTABLE AND header MATCHES "${SYSTEM_HEADER_PATTERN}")
        list(APPEND faults "${source}: includes the operating system's <${header}>, which only the backends in host/, io/, app/ and tools/ may")
      endif()
    endif()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no source file found under ${ROOT}")
endif()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "includes across the floors:\n  ${text}")
endif()
message(STATUS "${checked} files keep to their floors")
