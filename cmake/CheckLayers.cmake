# Fails when a source file includes what its folder's targets do not link: a header of a
# layer folder whose library they do not link, or Qt when they do not link Qt; or when
# code outside platform/ includes a header of the operating system or of a window system
# (besides a folder whose targets link that window system's library, as launcher/ links
# libxcb).
#   cmake -DSOURCE_DIR=<checkout> -DLAYERS_FILE=<build>/quorvel_layers.cmake -P CheckLayers.cmake
# The layers file says what each folder's targets link. The build writes it from its
# targets (cmake/QuorvelLayers.cmake); the tests bring small ones of their own. It sets
#   layers                 the layer folders, such as `storage` or `tools/fixtures`;
#   allowed_<folder>       the layer folders that <folder> may include from besides itself;
#   libraries_<folder>     the other libraries its targets link (Qt6::Widgets, PkgConfig::XCB);
#   unbuilt_sources        sources that no target of that build compiles: they, and the
#                          headers that only they include, are left to the build that does.
# A file belongs to the longest layer folder it lies in (tools/fixtures/ is not tools/).
cmake_minimum_required(VERSION 3.25)

foreach(input IN ITEMS SOURCE_DIR LAYERS_FILE)
  if(NOT DEFINED ${input})
    message(FATAL_ERROR
      "usage: cmake -DSOURCE_DIR=<checkout> -DLAYERS_FILE=<layers file> -P CheckLayers.cmake")
  endif()
endforeach()
# Relative paths are taken from the working folder.
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)
get_filename_component(LAYERS_FILE "${LAYERS_FILE}" ABSOLUTE)
include(${LAYERS_FILE})

# The folder that talks to the operating system, with its subfolders.
set(system_folder platform)
# Headers of the window systems (X through libxcb or Xlib, Wayland) and of the operating
# system (POSIX and Linux, Windows), in lower case: Windows's names match in any case.
set(window_headers "xcb/|x11/|wayland-")
set(system_headers
    "(unistd|fcntl|dirent|poll|spawn|signal|pthread|sched|semaphore|termios|dlfcn|pwd|grp|syslog|netdb|ifaddrs|utime|utmpx?|pty|libgen|glob|fnmatch|ftw|mntent|langinfo|aio|mqueue)\\.h"
    "sys/|linux/|asm/|netinet/|arpa/|net/"
    "(windows|winbase|winuser|winreg|winnls|winnt|winternl|winerror|wincrypt|winsock2?|ws2tcpip|shellapi|shlobj|shlwapi|shobjidl|knownfolders|objbase|combaseapi|bcrypt|ntstatus|userenv|psapi|tlhelp32|processthreadsapi|fileapi|handleapi|synchapi|io|direct|conio|lmcons|versionhelpers)\\.h"
    "${window_headers}")
list(JOIN system_headers "|" system_headers)
# Headers of a window system that a folder may include when its targets link the library.
set(library_of_xcb "^(PkgConfig::XCB|xcb)$")
set(library_of_x11 "^(X11::.+|PkgConfig::X11|X11)$")
# Qt's headers (<QDialog>, <QtCore/QString>), for folders whose targets link Qt.
set(qt_headers "Q[A-Za-z]")
set(library_of_qt "^Qt6::")

# The layer folder that `path` (relative to SOURCE_DIR) lies in, the longest one; empty
# when it lies in none.
function(layer_of path out)
  set(found "")
  set(longest 0)
  foreach(layer IN LISTS layers)
    string(FIND "${path}" "${layer}/" at)
    string(LENGTH "${layer}" length)
    if(at EQUAL 0 AND length GREATER longest)
      set(found ${layer})
      set(longest ${length})
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Whether the targets of `layer` link a library whose name matches `regex`.
function(links layer regex out)
  foreach(library IN LISTS libraries_${layer})
    if(library MATCHES "${regex}")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# Every file of the layer folders, with its include lines and the files of the checkout
# that they name (beside the file, or from the checkout's top).
set(files "")
foreach(layer IN LISTS layers)
  file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${layer}/*.h
                                                 ${SOURCE_DIR}/${layer}/*.cpp)
  list(APPEND files ${found})
endforeach()
list(REMOVE_DUPLICATES files)
list(SORT files)
set(built "")
foreach(file IN LISTS files)
  file(STRINGS ${SOURCE_DIR}/${file} includes_${file} REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  get_filename_component(folder ${file} DIRECTORY)
  set(uses_${file} "")
  foreach(line IN LISTS includes_${file})
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      foreach(candidate IN ITEMS ${folder}/${CMAKE_MATCH_1} ${CMAKE_MATCH_1})
        cmake_path(NORMAL_PATH candidate)
        if(candidate IN_LIST files)
          list(APPEND uses_${file} ${candidate})
          break()
        endif()
      endforeach()
    endif()
  endforeach()
  if(file MATCHES "\\.cpp$" AND NOT file IN_LIST unbuilt_sources)
    list(APPEND built ${file})
  endif()
endforeach()

# The files that `starts` include, directly or through other files, with `starts`.
function(reached starts out)
  set(todo ${starts})
  set(seen "")
  while(todo)
    list(POP_FRONT todo file)
    if(NOT file IN_LIST seen)
      list(APPEND seen ${file})
      list(APPEND todo ${uses_${file}})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The sources this build does not compile, and the headers that only they include (the
# POSIX launcher's in the Windows build, platform/win32/'s elsewhere), are left to the
# build that compiles them, whose targets link what they need.
reached("${unbuilt_sources}" left_out)
reached("${built}" compiled)
foreach(file IN LISTS compiled)
  list(REMOVE_ITEM left_out ${file})
endforeach()

set(problems "")
foreach(shown IN LISTS files)
  if(shown IN_LIST left_out)
    continue()
  endif()
  layer_of(${shown} layer)
  set(may ${layer} ${allowed_${layer}})
  foreach(line IN LISTS includes_${shown})
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]*/[^\"]*)\"")
      # A header of the checkout: of a layer folder, or of a folder that holds no layer
      # target in this build (fuzz/ outside the fuzzing build, tests/).
      set(included ${CMAKE_MATCH_1})
      layer_of(${included} used)
      if(NOT used AND included MATCHES "^([A-Za-z0-9_][^/]*)/")
        if(IS_DIRECTORY ${SOURCE_DIR}/${CMAKE_MATCH_1})
          set(used ${CMAKE_MATCH_1})
        endif()
      endif()
      if(used AND NOT used IN_LIST may)
        string(APPEND problems "  ${shown}: ${line} (${layer}/ may not use ${used}/)\n")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]*)>")
      set(header ${CMAKE_MATCH_1})
      string(TOLOWER "${header}" lower)
      if(header MATCHES "^${qt_headers}")
        links(${layer} "${library_of_qt}" linked)
        if(NOT linked)
          string(APPEND problems "  ${shown}: ${line} (${layer}/ does not link Qt)\n")
        endif()
      elseif(lower MATCHES "^(${system_headers})" AND NOT shown MATCHES "^${system_folder}/")
        if(lower MATCHES "^(${window_headers})")
          set(linked FALSE)
          if(lower MATCHES "^(xcb|x11)/")
            links(${layer} "${library_of_${CMAKE_MATCH_1}}" linked)
          endif()
          if(NOT linked)
            string(APPEND problems "  ${shown}: ${line} (only ${system_folder}/ talks to the "
                                   "window system, besides a folder that links its library)\n")
          endif()
        else()
          string(APPEND problems
                 "  ${shown}: ${line} (only ${system_folder}/ talks to the operating system)\n")
        endif()
      endif()
    endif()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "Includes that break the layers:\n${problems}"
    "A folder may include its own headers, those of the layer folders whose targets its "
    "targets link (directly or through them), and Qt's, libxcb's or Xlib's when they link "
    "that library. What each folder links in this build: ${LAYERS_FILE}")
endif()
