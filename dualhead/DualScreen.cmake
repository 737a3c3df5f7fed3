target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DualScreen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VideoScaler.cpp)
