# Run by cpack after it packs the Windows zip (CPACK_POST_BUILD_SCRIPTS).
# cpack's zip writer stores with every entry the user and group ids of
# whoever packed it (the "ux" extra field), so that two builders' zips
# differ, and Windows has no use for them. The zip is unpacked, keeping the
# dates cpack gave its entries, and packed again by Info-ZIP's zip with no
# extra fields (-X): the entries in name order, their modes set here rather
# than taken from the packer's umask, their DOS dates in UTC.
find_program(LUKURUUTU_ZIP zip)
if(NOT LUKURUUTU_ZIP)
  message(FATAL_ERROR "The Windows zip is packed by Info-ZIP's zip; install it with: apt-get install zip")
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  set(unpacked ${package}.unpacked)
  file(REMOVE_RECURSE ${unpacked})
  file(MAKE_DIRECTORY ${unpacked})
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${package} WORKING_DIRECTORY ${unpacked} COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB_RECURSE entries RELATIVE ${unpacked} LIST_DIRECTORIES true ${unpacked}/*)
  list(SORT entries)
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY ${unpacked}/${entry} OR entry MATCHES "\\.exe$")
      file(CHMOD ${unpacked}/${entry} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                  WORLD_READ WORLD_EXECUTE)
    else()
      file(CHMOD ${unpacked}/${entry} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()
  endforeach()
  file(REMOVE ${package})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0 ${LUKURUUTU_ZIP} -q -X -9 ${package} ${entries}
                  WORKING_DIRECTORY ${unpacked} COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE ${unpacked})
endforeach()
