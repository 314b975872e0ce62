# Copies the committed resources (and a user's own files among them) over the build's resources
# folder: cmake -DSOURCE=<dir> -DDESTINATION=<dir> -P CopyResources.cmake. A file whose copy
# already has its time stamp is skipped, so a build with nothing changed copies nothing; a copy
# that the build's stand-in generators wrote over has another time stamp and is copied again,
# so a user's own file always wins over a stand-in. A user's own ROM set takes no stand-in start
# state with it: those were made from the stand-in's programs, and a state the user's folder does
# not hold is removed from the copy (the board then says it is missing and starts from power-on).
if(NOT SOURCE OR NOT DESTINATION)
  message(FATAL_ERROR "CopyResources.cmake needs SOURCE and DESTINATION")
endif()
file(COPY "${SOURCE}/" DESTINATION "${DESTINATION}")

file(GLOB user_sets LIST_DIRECTORIES true "${SOURCE}/roms/*")
foreach(user_set ${user_sets})
  if(NOT IS_DIRECTORY "${user_set}")
    continue()
  endif()
  get_filename_component(set_name "${user_set}" NAME)
  file(GLOB start_states "${DESTINATION}/roms/${set_name}/*_saveState_*" "${DESTINATION}/roms/${set_name}/*_porte_avion_*")
  foreach(state ${start_states})
    get_filename_component(state_name "${state}" NAME)
    if(NOT EXISTS "${user_set}/${state_name}")
      file(REMOVE "${state}")
    endif()
  endforeach()
endforeach()
