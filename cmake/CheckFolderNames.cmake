# Fails when a source folder below engine/, gui/, ide/ or tools/ is named
# "build" or "target": ignore files, editors and code browsers skip folders
# of those names, so the code in them would go unseen.
#   cmake -DSOURCE_DIR=<top> -P CheckFolderNames.cmake
set(_bad "")
foreach(top engine gui ide tools)
  file(GLOB_RECURSE _dirs LIST_DIRECTORIES true "${SOURCE_DIR}/${top}/*")
  foreach(d IN LISTS _dirs)
    if(IS_DIRECTORY "${d}")
      get_filename_component(_name "${d}" NAME)
      if(_name STREQUAL "build" OR _name STREQUAL "target")
        file(RELATIVE_PATH _rel "${SOURCE_DIR}" "${d}")
        list(APPEND _bad "${_rel}")
      endif()
    endif()
  endforeach()
endforeach()
if(_bad)
  list(JOIN _bad "\n  " _list)
  message(FATAL_ERROR "Source folders named build or target (name them after what they hold):\n  ${_list}")
endif()
message(STATUS "No source folder is named build or target")
