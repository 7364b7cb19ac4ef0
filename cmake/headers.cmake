# zedul_headers(TARGET [PUBLIC HEADER...] [PRIVATE HEADER...]): the headers
# that TARGET owns, named from the folder of the CMakeLists.txt that calls it.
# Each is linked into a folder of the target's own in the build tree, under
# its path from the source root, so that it is included as
# "core/console.hpp": the public ones into include/TARGET, which the target
# and whatever links it see, the private ones into private/TARGET, which the
# target alone sees. No target sees the source root, so a header reaches a
# file only through the libraries that its target links, and an include that
# runs up the layers does not compile. A header belongs to one target; the
# folders are made anew at every configure, so that a header taken out of a
# list is gone from its folder as well.
function(zedul_headers target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PUBLIC;PRIVATE")
  get_target_property(type ${target} TYPE)
  foreach(scope IN ITEMS PUBLIC PRIVATE)
    if(NOT arg_${scope})
      continue()
    endif()
    if(scope STREQUAL "PUBLIC")
      set(folder ${CMAKE_BINARY_DIR}/include/${target})
      set(usage PUBLIC)
      if(type STREQUAL "INTERFACE_LIBRARY")
        set(usage INTERFACE)
      endif()
    else()
      set(folder ${CMAKE_BINARY_DIR}/private/${target})
      set(usage PRIVATE)
    endif()
    get_property(made GLOBAL PROPERTY ZEDUL_HEADER_FOLDERS)
    if(NOT folder IN_LIST made)
      set_property(GLOBAL APPEND PROPERTY ZEDUL_HEADER_FOLDERS ${folder})
      file(REMOVE_RECURSE ${folder})
      target_include_directories(${target} ${usage} ${folder})
    endif()
    foreach(header IN LISTS arg_${scope})
      cmake_path(ABSOLUTE_PATH header BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE source)
      if(NOT EXISTS ${source})
        message(FATAL_ERROR "${target}: no header ${source}")
      endif()
      get_property(owner GLOBAL PROPERTY ZEDUL_HEADER_OWNER_${source})
      if(owner)
        message(FATAL_ERROR "${source} belongs to ${owner} already, not to ${target} as well")
      endif()
      set_property(GLOBAL PROPERTY ZEDUL_HEADER_OWNER_${source} ${target})
      cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE path)
      cmake_path(GET path PARENT_PATH parent)
      file(MAKE_DIRECTORY ${folder}/${parent})
      file(CREATE_LINK ${source} ${folder}/${path} SYMBOLIC)
    endforeach()
  endforeach()
endfunction()
