# cmake -DSRC=file -DDST=file -P copy_if_missing.cmake: the settings the player changed stay.
if(NOT EXISTS "${DST}")
  configure_file("${SRC}" "${DST}" COPYONLY)
endif()
