# The demo's sounds and music from demo/sounds.txt, each through ffmpeg's aevalsrc generator.
# Bit-exact output with no encoder tag, so two builds give the same bytes.
find_program(DEMO_FFMPEG ffmpeg REQUIRED)
file(STRINGS ${DEMO_SRC}/sounds.txt sound_lines REGEX "^[^#]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${DEMO_SRC}/sounds.txt)
foreach(line IN LISTS sound_lines)
  string(REPLACE "|" ";" fields "${line}")
  list(LENGTH fields count)
  if(count LESS 4)
    message(FATAL_ERROR "demo/sounds.txt: a line needs path|seconds|kind|expression: ${line}")
  endif()
  list(GET fields 0 path)
  list(GET fields 1 seconds)
  list(GET fields 2 kind)
  list(GET fields 3 expression)
  set(filter "")
  if(count GREATER 4)
    list(GET fields 4 filter)
  endif()
  # Commas inside the expression are escaped: in a filter graph they would part filters.
  string(REPLACE "," "\\," expression "${expression}")
  if(kind STREQUAL "mp3")
    set(source "aevalsrc=${expression}|${expression}:s=44100:d=${seconds}")
    set(encode -c:a libmp3lame -b:a 128k -id3v2_version 0 -write_xing 0)
  else()
    set(source "aevalsrc=${expression}:s=22050:d=${seconds}")
    set(encode -c:a pcm_s16le)
  endif()
  set(filters)
  if(filter)
    set(filters -af ${filter})
  endif()
  get_filename_component(dir ${DEMO_OUT}/${path} DIRECTORY)
  add_custom_command(OUTPUT ${DEMO_OUT}/${path}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${DEMO_FFMPEG} -nostdin -hide_banner -loglevel error -y -f lavfi -i ${source} ${filters}
            -fflags +bitexact -flags:a +bitexact -map_metadata -1 ${encode} ${DEMO_OUT}/${path}
    DEPENDS ${DEMO_SRC}/sounds.txt
    COMMENT "Demo: ${path}"
    VERBATIM)
  list(APPEND DEMO_OUTPUTS ${DEMO_OUT}/${path})
endforeach()
