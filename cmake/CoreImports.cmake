# Writes a .def file from a table of X(name, ordinal, argument bytes) rows whose names begin
# with PREFIX: the exports of LIBRARY by ordinal only.
#   ordinal_exports_def(<output> TABLE <header> LIBRARY <file name> PREFIX <name prefix>
#                       [EXTRA <file>])
function(ordinal_exports_def output)
    cmake_parse_arguments(ARG "" "TABLE;LIBRARY;PREFIX;EXTRA" "" ${ARGN})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARG_TABLE})
    # Every row ends in the macro's line continuation, whose backslash would escape CMake's
    # list separator; so the rows are matched out of the whole text.
    file(READ ${ARG_TABLE} content)
    string(REGEX MATCHALL "X\\(${ARG_PREFIX}[A-Za-z0-9_]*, *[0-9]+, *[0-9]+\\)" rows "${content}")
    set(text "LIBRARY ${ARG_LIBRARY}\nEXPORTS\n")
    foreach(row ${rows})
        string(REGEX MATCH "X\\(([A-Za-z0-9_]+), *([0-9]+), *([0-9]+)\\)" _ "${row}")
        string(APPEND text "    ${CMAKE_MATCH_1}@${CMAKE_MATCH_3} @${CMAKE_MATCH_2} NONAME\n")
    endforeach()
    if(ARG_EXTRA)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARG_EXTRA})
        file(READ ${ARG_EXTRA} extra)
        string(APPEND text "${extra}")
    endif()
    file(WRITE ${output}.tmp "${text}")
    configure_file(${output}.tmp ${output} COPYONLY)
endfunction()

# Writes a .def file of the core's exports from the table in command/CoreOrdinals.h.
#   core_exports_def(<output> [EXTRA <file>])  appends the lines of <file> after the table.
function(core_exports_def output)
    cmake_parse_arguments(ARG "" "EXTRA" "" ${ARGN})
    set(extra)
    if(ARG_EXTRA)
        set(extra EXTRA ${ARG_EXTRA})
    endif()
    ordinal_exports_def(${output} TABLE ${PROJECT_SOURCE_DIR}/command/CoreOrdinals.h
                        LIBRARY QOR.DLL PREFIX Core ${extra})
endfunction()
