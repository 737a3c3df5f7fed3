# The controls and inquiries of extended displays, window-size tracking and the window
# thread's priority levels.
target_sources(divedu_objs PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ThreadPriority.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystemDisplayControls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystemDisplayInquiries.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VgaSystemWindowRegion.cpp)
