# Copies the committed resources (and a user's own files among them) over the build's resources
# folder: cmake -DSOURCE=<dir> -DDESTINATION=<dir> -P CopyResources.cmake. A file whose copy
# already has its time stamp is skipped, so a build with nothing changed copies nothing; a copy
# that the build's stand-in generators wrote over has another time stamp and is copied again,
# so a user's own file always wins over a stand-in.
if(NOT SOURCE OR NOT DESTINATION)
  message(FATAL_ERROR "CopyResources.cmake needs SOURCE and DESTINATION")
endif()
file(COPY "${SOURCE}/" DESTINATION "${DESTINATION}")
