# View conversion of buffers that are not 8 bits per element into what a display shows.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CompareWithTolerance.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ViewConversion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ViewPlainConversion.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ViewRange.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ViewScaling.cpp)
