# cmake -DSOURCE=... -DTARGET=... -P ShipLibrary.cmake: copies a shipped library into place. A
# search path it carries becomes $ORIGIN alone: the libraries it needs ship in the same folder, and
# the folder it was built against is nowhere on a user's machine.
file(COPY_FILE ${SOURCE} ${TARGET})
# A DLL finds its neighbours in its own folder without a search path.
get_filename_component(extension ${TARGET} LAST_EXT)
if(extension STREQUAL ".dll")
  return()
endif()
file(READ_ELF ${TARGET} RPATH rpath RUNPATH runpath)
if(rpath OR runpath)
  file(RPATH_SET FILE ${TARGET} NEW_RPATH "$ORIGIN")
endif()
