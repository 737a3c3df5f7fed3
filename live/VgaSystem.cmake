target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystem.cpp)
