# The adapter list, one variant per Windows family, with the multi-monitor functions and the
# frame-buffer mapping.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AdapterList.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AdapterList9x.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AdapterListNt4.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AdapterListNt5.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FrameBufferMapping.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MultiMonitor.cpp)
