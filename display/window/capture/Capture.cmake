# Copies of the desktop into the shown buffer.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CaptureHeader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowCapture.cpp)
