# The dual-head objects' ways to the hardware: register fields and the register shadow, and
# the precise timer.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PreciseTimer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RegisterAccess.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RegisterShadow.cpp)
