# Extended displays: their allocation and free, and the operations on them.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystemDisplayAlloc.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystemDisplayKinds.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystemDisplayOps.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystemDisplayStates.cpp)
