# Copies the committed resources (and a user's own files among them) over the build's resources
# folder: cmake -DSOURCE=<dir> -DDESTINATION=<dir> -P CopyResources.cmake. A file whose copy has
# the same time stamp is left alone, so a build with nothing changed copies nothing (file(COPY)
# keeps whole seconds only, so it found every copy older and rewrote it); a copy that the build's
# stand-in generators wrote over has another time stamp and is copied again, so a user's own file
# always wins over a stand-in. A user's own ROM set takes no stand-in start state with it: those
# were made from the stand-in's programs, and a state the user's folder does not hold is removed
# from the copy (the board then says it is missing and starts from power-on).
if(NOT SOURCE OR NOT DESTINATION)
  message(FATAL_ERROR "CopyResources.cmake needs SOURCE and DESTINATION")
endif()
file(GLOB_RECURSE files RELATIVE "${SOURCE}" LIST_DIRECTORIES false "${SOURCE}/*")
foreach(f IN LISTS files)
  set(from "${SOURCE}/${f}")
  set(to "${DESTINATION}/${f}")
  # Each is "newer" than the other only when their time stamps are equal.
  if(EXISTS "${to}" AND "${from}" IS_NEWER_THAN "${to}" AND "${to}" IS_NEWER_THAN "${from}")
    continue()
  endif()
  get_filename_component(dir "${to}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  execute_process(COMMAND cp --preserve=mode,timestamps "${from}" "${to}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "could not copy ${from} to ${to}")
  endif()
endforeach()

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
