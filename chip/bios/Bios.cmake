# The video BIOS's parameter block and the VGA register state.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/BiosBlockRead.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BiosParsers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaState.cpp)
