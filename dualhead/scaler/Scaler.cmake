# The two video scalers behind the VideoScaler interface.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/VideoScalerA.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VideoScalerB.cpp)
