# One static library per folder of src/: kelvorant_room(FOLDER SOURCES file... LINKS target...)
# makes kelvorant_<FOLDER> ('/' read as '_': src/programs/tiles gives
# kelvorant_programs_tiles) from the folder's sources, linking the libraries named.
#
# The build enforces that every #include runs down the house: a folder's headers are
# seen only by its own library and by the targets that link it, directly or through the
# libraries they link. The library's include folder, build/rooms/<library>, holds nothing
# but a symbolic link to its own folder of src/, under the path the includes write
# ("exact/exact_run.h"); src/ itself is on no include path. An #include of a folder that
# the library does not link is not found, and the build stops there.
function(kelvorant_room folder)
  cmake_parse_arguments(PARSE_ARGV 1 room "" "" "SOURCES;LINKS")
  string(REPLACE "/" "_" library "kelvorant_${folder}")
  set(root ${PROJECT_BINARY_DIR}/rooms/${library})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  add_library(${library} STATIC ${room_SOURCES})
  target_include_directories(${library} PUBLIC ${root})
  target_link_libraries(${library} PUBLIC kelvorant_flags ${room_LINKS})
  # The Python extension module links the rooms into a shared object.
  set_target_properties(${library} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()
