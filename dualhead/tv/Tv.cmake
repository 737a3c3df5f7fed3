# The TV encoder of the TV output, and the TV output itself.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/TvEncoder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AuxiliaryDisplay.cpp)
